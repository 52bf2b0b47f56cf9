// Writes material files ("materials_3.xml"): the input layouts with their entries and the
// material definitions with their draw styles and properties, in the element structure the
// program reads. Attributes that a description leaves unset are not written, so tests can make
// files that lack them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "titlegen/xml_text.h"

namespace tarvox::titlegen {

struct MaterialLayoutEntry {
    std::optional<std::string> type = "Float3";
    std::optional<std::string> usage = "Position";
    std::optional<std::string> stream = "0";  // written as given, so any text can be tried
    std::optional<std::string> usageIndex = "0";
    std::string className = "LayoutEntry";
};

struct MaterialInputLayout {
    std::optional<std::string> name;
    std::vector<MaterialLayoutEntry> entries;
    std::string className = "InputLayout";
    std::string entriesArrayName = "entries";
};

struct MaterialDrawStyle {
    std::optional<std::string> name = "normal";
    std::optional<std::string> effect = "Shaders/Default.fx";
    std::optional<std::string> inputLayout;
};

struct MaterialDefinitionData {
    std::optional<std::string> name;
    std::string type = "Standard";  // written as the definition's "type" attribute
    // Unset: no "DrawStyles" array; set (even empty): the array with these styles.
    std::optional<std::vector<MaterialDrawStyle>> drawStyles = std::vector<MaterialDrawStyle>{};
    // Unset: no "Properties" array.
    std::optional<std::vector<std::string>> properties;
};

struct MaterialFile {
    std::vector<MaterialInputLayout> inputLayouts;
    std::vector<MaterialDefinitionData> definitions;
    // Writes a "ParameterGroups" section as well, which the program skips.
    bool parameterGroups = true;
    std::string rootClass = "MaterialDefinitionCollection";
};

// The file's text (UTF-8, with an XML declaration), indented by two spaces per level.
std::string WriteMaterialsXml(const MaterialFile& file);

// A real-sized file: `layoutCount` layouts of 3 to 12 entries over up to three streams and
// `definitionCount` definitions of 1 to 4 draw styles naming those layouts and 0 to 6
// properties; the same seed gives the same file.
MaterialFile GenerateMaterialFile(std::uint32_t layoutCount, std::uint32_t definitionCount, std::uint32_t seed);

// Reads a material file description (JSON): either
//   {"generate": {"layouts": 1500, "definitions": 5000, "seed": 1}}
// or
//   {"inputLayouts": [{"name": "Skinned_PNT", "entries": [{"type": "Float3", "usage": "Position",
//                      "stream": 0, "usageIndex": 0}]}],
//    "definitions": [{"name": "Tank_Body", "drawStyles": [{"name": "normal", "effect": "a.fx",
//                     "inputLayout": "Skinned_PNT"}], "properties": ["Skinned"]}]}
// Attribute values may be strings, numbers or booleans; a missing one is not written.
bool ParseMaterialFileJson(const std::string& jsonText, MaterialFile& file, std::string& error);

// Reads the description at `jsonPath` and writes the material file it describes to `outPath`.
bool WriteMaterialsFromJsonFile(const std::string& jsonPath, const std::string& outPath, std::string& error);

}  // namespace tarvox::titlegen
