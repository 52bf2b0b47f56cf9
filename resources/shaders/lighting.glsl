#version 330 core
// The one light's terms, shared by both surface techniques: x the diffuse term, never below a
// quarter so that faces turned away from the light stay readable; y the specular term.
const float Shininess = 150.0;

vec2 LightTerms(vec3 normal, vec3 light, vec3 view) {
    vec3 n = normalize(normal);
    vec3 l = normalize(light);
    vec3 v = normalize(view);
    vec3 h = normalize(v + l);
    float nl = dot(n, l);
    float nh = dot(n, h);
    float diffuse = max(nl, 0.0);
    float specular = (nl < 0.0 || nh < 0.0) ? 0.0 : pow(nh, Shininess) * diffuse;
    diffuse = clamp(diffuse - 0.25, 0.0, 1.0) + 0.25;
    return vec2(diffuse, specular);
}
