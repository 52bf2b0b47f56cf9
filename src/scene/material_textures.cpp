/*
 * Turns a palette material's parameters into texture names and roles. A parameter counts only if
 * it is a texture parameter whose nonzero hash finds a texture in the same material. Names are
 * matched through their hashes, so the readable name comes back only for spellings in the table,
 * and the role in turn depends on that name. At most one texture per material ends up with the
 * diffuse role.
 */
#include "scene/material_textures.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace tarvox {

namespace {

// Parameter names are hashed with their case, so each spelling in use is listed.
constexpr const char* kKnownNames[] = {
    "baseDiffuse",  "BaseDiffuse",  "diffuse",     "Diffuse",     "diffuseMap",  "DiffuseMap",    "normalMap",
    "NormalMap",    "normal",       "Normal",      "baseNormal",  "BaseNormal",  "normalTexture", "bumpMap",
    "BumpMap",      "bump",         "Bump",        "specularMap", "SpecularMap", "specular",      "Specular",
    "baseSpecular", "BaseSpecular", "emissiveMap", "EmissiveMap", "emissive",    "Emissive",      "baseEmissive",
    "BaseEmissive", "detailMap",    "DetailMap",   "maskMap",     "MaskMap",     "lightMap",      "LightMap",
    "envMap",       "EnvMap",
};

bool Says(const std::string& lowerName, const char* word) { return lowerName.find(word) != std::string::npos; }

// Shared by the single lookup and the full list, so both agree on which parameters have a texture.
const PaletteTexture* ResolveTexture(const PaletteMaterial& material, const MaterialParameter& parameter) {
    if (!IsTextureParameter(parameter)) return nullptr;
    const std::uint32_t textureHash = TextureParameterHash(parameter);
    if (textureHash == 0) return nullptr;
    return FindPaletteTexture(material, textureHash);
}

}  // namespace

const char* FindTextureName(const PaletteMaterial& material, const char* parameterName) {
    const std::uint32_t hash = ParameterNameHash(parameterName);
    for (const MaterialParameter& parameter : material.parameters) {
        if (parameter.nameHash != hash) continue;
        const PaletteTexture* texture = ResolveTexture(material, parameter);
        // Returns at the first parameter of that name even when it resolves to nothing; a later
        // duplicate is not consulted.
        return texture != nullptr ? texture->name.Text() : nullptr;
    }
    return nullptr;
}

const char* FindDiffuseTextureName(const PaletteMaterial& material) {
    const char* name = FindTextureName(material, "baseDiffuse");
    return name != nullptr ? name : FindTextureName(material, "BaseDiffuse");
}

const char* KnownTextureParameterName(std::uint32_t parameterHash) {
    for (const char* name : kKnownNames)
        if (ParameterNameHash(name) == parameterHash) return name;
    return nullptr;
}

TextureRole TextureRoleOf(const char* parameterName) {
    if (parameterName == nullptr) return TextureRole::kOther;
    if (std::strcmp(parameterName, "baseDiffuse") == 0 || std::strcmp(parameterName, "BaseDiffuse") == 0)
        return TextureRole::kDiffuse;
    // The diffuse names were compared with their case above; from here case no longer matters. The
    // order of the tests decides mixed names: "normalSpecular" would be a normal map. A plain
    // "diffuse" or "diffuseMap" matches none of them and becomes kOther.
    std::string lower = parameterName;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (Says(lower, "normal") || Says(lower, "bump")) return TextureRole::kNormal;
    if (Says(lower, "specular")) return TextureRole::kSpecular;
    if (Says(lower, "emissive")) return TextureRole::kEmissive;
    return TextureRole::kOther;
}

std::vector<SceneTexture> MaterialTextures(const PaletteMaterial& material) {
    std::vector<SceneTexture> textures;
    // The parameter FindDiffuseTextureName resolves: the first of that name decides.
    const std::uint32_t lower = ParameterNameHash("baseDiffuse");
    const std::uint32_t upper = ParameterNameHash("BaseDiffuse");
    const MaterialParameter* diffuse = nullptr;
    // The lowercase spelling is tried first. If its first parameter resolves to no texture, the
    // inner break skips any duplicates and the search moves on to "BaseDiffuse", just as
    // FindDiffuseTextureName does.
    for (const std::uint32_t wanted : {lower, upper}) {
        for (const MaterialParameter& parameter : material.parameters) {
            if (parameter.nameHash != wanted) continue;
            if (ResolveTexture(material, parameter) != nullptr) diffuse = &parameter;
            break;
        }
        if (diffuse != nullptr) break;
    }
    for (const MaterialParameter& parameter : material.parameters) {
        const PaletteTexture* texture = ResolveTexture(material, parameter);
        if (texture == nullptr) continue;
        SceneTexture t;
        const char* known = KnownTextureParameterName(parameter.nameHash);
        if (known != nullptr) {
            t.parameterName = known;
        } else {
            char hex[16];
            // Padded to eight digits, so hash 0x1A2B becomes "0x00001A2B"; that is ten characters
            // and the terminator, which fits the buffer.
            std::snprintf(hex, sizeof hex, "0x%08X", parameter.nameHash);
            t.parameterName = hex;
        }
        t.parameterHash = parameter.nameHash;
        // For an unlisted hash known is null, which gives kOther.
        t.role = TextureRoleOf(known);
        // Compares addresses, not hashes, so a second parameter with the same name hash also loses
        // the diffuse role. This relies on both loops walking the same unchanged parameter list.
        if (t.role == TextureRole::kDiffuse && &parameter != diffuse) t.role = TextureRole::kOther;
        t.entryName = texture->name.Text();
        textures.push_back(std::move(t));
    }
    return textures;
}

}  // namespace tarvox
