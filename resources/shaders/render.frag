#version 330 core
in vec3 vNormal;
in vec3 vLight;
in vec3 vView;
in vec2 vTexCoord;

out vec4 outColour;

vec2 LightTerms(vec3 normal, vec3 light, vec3 view);

const vec3 MaterialAmbient = vec3(0.0, 0.0, 0.0);
const vec3 MaterialDiffuse = vec3(0.5, 0.5, 0.5);
const vec3 LightColour = vec3(1.0, 1.0, 1.0);

void main() {
    vec2 terms = LightTerms(vNormal, vLight, vView);
    vec3 colour = terms.y * LightColour + MaterialDiffuse * (terms.x + MaterialAmbient);
    outColour = vec4(colour, 1.0);
}
