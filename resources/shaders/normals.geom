#version 330 core
// One line per vertex, from the vertex along its normal.
layout(triangles) in;
layout(line_strip, max_vertices = 6) out;

uniform mat4 View;
uniform mat4 Projection;

in vec3 gWorldPosition[];
in vec3 gWorldNormal[];

const float NormalLength = 0.1;

vec4 ToClip(vec3 worldPosition) {
    vec4 clip = vec4(worldPosition, 1.0) * View * Projection;
    clip.z = 2.0 * clip.z - clip.w;
    return clip;
}

void main() {
    for (int i = 0; i < 3; ++i) {
        gl_Position = ToClip(gWorldPosition[i]);
        EmitVertex();
        gl_Position = ToClip(gWorldPosition[i] + NormalLength * gWorldNormal[i]);
        EmitVertex();
        EndPrimitive();
    }
}
