#version 330 core
// Row-vector matrices, uploaded transposed (see render.vert).
uniform mat4 World;

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inTexCoord;

out vec3 gWorldPosition;
out vec3 gWorldNormal;

void main() {
    vec4 worldPosition = vec4(inPosition, 1.0) * World;
    gWorldPosition = worldPosition.xyz;
    gWorldNormal = inNormal * mat3(World);
    gl_Position = worldPosition;
}
