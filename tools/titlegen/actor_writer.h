// Writes actor runtime descriptors (".adr"): the model, palette, animation network, usage and
// visibility elements and the two alias tables. Elements and attributes that a description
// leaves unset are not written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvox::titlegen {

struct TextureAliasData {
    std::optional<std::string> aliasName;
    std::optional<std::string> textureName;
    std::optional<std::string> semanticHash;   // written as given
    std::optional<std::string> materialIndex;  // written as given
    std::optional<std::string> isDefault;      // "defaultTextureAlias"
};

struct TintAliasData {
    std::optional<std::string> aliasName;
    std::optional<std::string> red, green, blue, alpha;
    std::optional<std::string> semanticHash;
    std::optional<std::string> materialIndex;
    std::optional<std::string> isDefault;  // "defaultTintAlias"
};

struct ActorDescriptorData {
    std::string rootName = "ActorRuntime";
    bool base = true;  // write the "Base" element
    std::optional<std::string> fileName;
    std::optional<std::string> paletteName;
    bool animationNetwork = false;
    std::optional<std::string> networkFileName;
    std::optional<std::string> animSetName;
    std::optional<std::string> invisible;  // the "Invisible" element's "Value"; unset: no element
    bool usage = false;
    std::optional<std::string> boneAttachmentName;
    std::optional<std::string> borrowSkeleton;
    std::optional<std::vector<TextureAliasData>> textureAliases;  // unset: no element
    std::optional<std::vector<TintAliasData>> tintAliases;
};

std::string WriteActorDescriptor(const ActorDescriptorData& actor);

// Reads an actor description (JSON):
//   {"fileName": "Tank.dmod", "paletteName": "Tank.dmat",
//    "animationNetwork": {"fileName": "Tank.mrn", "animSetName": "Tank"}, "invisible": false,
//    "usage": {"boneAttachmentName": "Turret", "borrowSkeleton": true},
//    "textureAliases": [{"aliasName": "Decal", "textureName": "d.dds", "semanticHash": 5,
//                        "materialIndex": 0, "isDefault": true}],
//    "tintAliases": [{"aliasName": "Paint", "red": 1, "green": 0.5, "blue": 0, "alpha": 1,
//                     "semanticHash": 7, "materialIndex": 1, "isDefault": false}]}
// Values may be strings, numbers or booleans; whatever is missing is not written.
bool ParseActorDescriptorJson(const std::string& jsonText, ActorDescriptorData& actor, std::string& error);

// Reads the description at `jsonPath` and writes the descriptor it describes to `outPath`.
bool WriteActorFromJsonFile(const std::string& jsonPath, const std::string& outPath, std::string& error);

}  // namespace tarvox::titlegen
