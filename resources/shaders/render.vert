#version 330 core
// The program's matrices are row-major and multiply row vectors from the left (p x M). They are
// uploaded transposed, so here they are the same matrices and `v * M` is that product.
uniform mat4 World;
uniform mat4 View;
uniform mat4 ViewInverse;
uniform mat4 Projection;

const vec3 LightPosition = vec3(0.0, 0.0, 1000.0);

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inTexCoord;

out vec3 vNormal;
out vec3 vLight;
out vec3 vView;
out vec2 vTexCoord;

void main() {
    vec4 worldPosition = vec4(inPosition, 1.0) * World;
    vec4 clip = worldPosition * View * Projection;
    // The projection maps depth to 0..w; clip space here spans -w..w.
    clip.z = 2.0 * clip.z - clip.w;
    gl_Position = clip;
    vNormal = inNormal * mat3(World);
    vLight = normalize(LightPosition - worldPosition.xyz);
    vec3 eye = vec3(ViewInverse[0][3], ViewInverse[1][3], ViewInverse[2][3]);
    vView = normalize(eye - worldPosition.xyz);
    vTexCoord = inTexCoord;
}
