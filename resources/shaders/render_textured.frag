#version 330 core
uniform sampler2D TxDiffuse;

in vec3 vNormal;
in vec3 vLight;
in vec3 vView;
in vec2 vTexCoord;

out vec4 outColour;

vec2 LightTerms(vec3 normal, vec3 light, vec3 view);

const vec3 MaterialAmbient = vec3(0.0, 0.0, 0.0);

void main() {
    vec2 terms = LightTerms(vNormal, vLight, vView);
    vec3 colour = texture(TxDiffuse, vTexCoord).rgb * (terms.x + MaterialAmbient);
    outColour = vec4(colour, 1.0);
}
