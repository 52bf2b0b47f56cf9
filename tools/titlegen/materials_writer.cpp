/*
 * Turns a material description into XML text by way of a MaterialFile, which is either filled from
 * explicit JSON or generated from counts and a seed. WriteMaterialsFromJsonFile runs the whole
 * path: ParseMaterialFileJson reads the text, WriteMaterialsXml renders it, and the output is
 * written only when both are done. Optional fields carry the difference between absent and empty
 * through to the XML, so the parser has to clear the defaults of the structs it fills.
 */
#include "titlegen/materials_writer.h"

#include <array>
#include <nlohmann/json.hpp>

#include "titlegen/file_io.h"
#include "titlegen/json_text.h"
#include "titlegen/xml_text.h"

namespace tarvox::titlegen {

namespace {

void Indent(std::string& out, int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); }

// Starts at level 2, since the root and its array take levels 0 and 1. XML tags are
// case-sensitive, so each closing tag must repeat the case of its opening one.
void WriteLayout(std::string& out, const MaterialInputLayout& layout) {
    Indent(out, 2);
    out += "<Object";
    AppendAttribute(out, "class", layout.className);
    AppendAttribute(out, "Name", layout.name);
    out += ">\n";
    Indent(out, 3);
    out += "<Array";
    AppendAttribute(out, "Name", layout.entriesArrayName);
    out += ">\n";
    for (const MaterialLayoutEntry& entry : layout.entries) {
        Indent(out, 4);
        out += "<object";
        AppendAttribute(out, "Class", entry.className);
        AppendAttribute(out, "Type", entry.type);
        AppendAttribute(out, "usage", entry.usage);
        AppendAttribute(out, "Stream", entry.stream);
        AppendAttribute(out, "UsageIndex", entry.usageIndex);
        out += "/>\n";
    }
    Indent(out, 3);
    out += "</Array>\n";
    Indent(out, 2);
    out += "</Object>\n";
}

void WriteDefinition(std::string& out, const MaterialDefinitionData& definition) {
    Indent(out, 2);
    out += "<Object class=\"MaterialDefinition\"";
    AppendAttribute(out, "Name", definition.name);
    AppendAttribute(out, "type", definition.type);
    out += ">\n";
    if (definition.drawStyles) {
        Indent(out, 3);
        out += "<array Name=\"DrawStyles\">\n";
        for (const MaterialDrawStyle& style : *definition.drawStyles) {
            Indent(out, 4);
            out += "<object Class=\"DrawStyle\"";
            AppendAttribute(out, "Name", style.name);
            AppendAttribute(out, "Effect", style.effect);
            AppendAttribute(out, "InputLayout", style.inputLayout);
            out += "/>\n";
        }
        Indent(out, 3);
        out += "</array>\n";
    }
    if (definition.properties) {
        Indent(out, 3);
        out += "<array Name=\"Properties\">\n";
        for (const std::string& property : *definition.properties) {
            Indent(out, 4);
            out += "<string>" + EscapeXml(property) + "</string>\n";
        }
        Indent(out, 3);
        out += "</array>\n";
    }
    Indent(out, 2);
    out += "</Object>\n";
}

// A small deterministic generator (the file must not depend on the standard library's).
class Sequence {
  public:
    // With seed 0 the + 1 gives state 1; a state of 0 would stay 0 through all three shifts and
    // make every draw the same.
    explicit Sequence(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
    // Xorshift on 32 bits, where the order and widths of the shifts decide the sequence. From
    // state 1 the first step gives 8193, the second changes nothing and the third gives 270369.
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // n must not be 0. The result lies in 0 to n - 1: a draw of 270369 with n = 10 gives 9.
    std::uint32_t Below(std::uint32_t n) { return Next() % n; }

  private:
    std::uint32_t state_;
};

// Index 0 gives the first entry of each generated layout, here and in kUsages. Draws pick by
// position, so adding or reordering items changes what a seed produces.
constexpr std::array<const char*, 10> kTypes = {"Float3",  "Float2",  "Float4",    "D3dcolor",  "Ubyte4",
                                                "Ubyte4n", "Short2n", "Float16_2", "Float16_4", "Float1"};
constexpr std::array<const char*, 8> kUsages = {"Position", "Normal",      "Texcoord",     "Tangent",
                                                "Binormal", "BlendWeight", "BlendIndices", "Color"};
constexpr std::array<const char*, 6> kProperties = {
    "ArtistSelectable", "ArtistModelMaterialSelectable", "Skinned", "SemiTransparent", "RigidSkinned", "WaterPlane"};
// Styles are taken from the front, up to four per definition, so this list must not get shorter
// than that.
constexpr std::array<const char*, 5> kStyles = {"normal", "shadow", "depth", "glow", "reflection"};

bool ReadMaterialFileJson(const std::string& jsonText, MaterialFile& file, std::string& error) {
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so fails the next check.
    const nlohmann::json root = nlohmann::json::parse(jsonText, nullptr, false);
    if (!root.is_object()) {
        error = "the material description is not a JSON object";
        return false;
    }
    // "generate" takes precedence: explicit layouts and definitions beside it are ignored.
    if (const auto generate = root.find("generate"); generate != root.end()) {
        const std::uint32_t layouts = generate->value("layouts", 1500u);
        const std::uint32_t definitions = generate->value("definitions", 5000u);
        // The cap also catches negative counts, as -1 turns into 4294967295 in the unsigned type.
        if (layouts > 1000000 || definitions > 1000000) {
            error = "at most a million layouts and definitions can be generated";
            return false;
        }
        file = GenerateMaterialFile(layouts, definitions, generate->value("seed", 1u));
        return true;
    }
    // Starting from an empty file keeps anything the caller left in it out of the result.
    file = MaterialFile{};
    for (const nlohmann::json& layoutJson : root.value("inputLayouts", nlohmann::json::array())) {
        MaterialInputLayout layout;
        layout.name = JsonText(layoutJson, "name");
        for (const nlohmann::json& entryJson : layoutJson.value("entries", nlohmann::json::array())) {
            MaterialLayoutEntry entry;
            // These assignments replace the struct's defaults even when a key is missing: an entry
            // without "type" ends up unset, not "Float3", and the attribute is left out. A number
            // such as 0 becomes the text "0".
            entry.type = JsonText(entryJson, "type");
            entry.usage = JsonText(entryJson, "usage");
            entry.stream = JsonText(entryJson, "stream");
            entry.usageIndex = JsonText(entryJson, "usageIndex");
            layout.entries.push_back(std::move(entry));
        }
        file.inputLayouts.push_back(std::move(layout));
    }
    for (const nlohmann::json& definitionJson : root.value("definitions", nlohmann::json::array())) {
        MaterialDefinitionData definition;
        definition.name = JsonText(definitionJson, "name");
        // The field is a plain string, so a missing key keeps "Standard" instead of clearing it.
        if (auto type = JsonText(definitionJson, "type")) definition.type = *type;
        // The default is a set but empty list, so a missing key has to be cleared in the else
        // branch. A null or [] counts as present and gives an empty array.
        if (definitionJson.contains("drawStyles")) {
            std::vector<MaterialDrawStyle> styles;
            for (const nlohmann::json& styleJson : definitionJson["drawStyles"]) {
                MaterialDrawStyle style;
                style.name = JsonText(styleJson, "name");
                style.effect = JsonText(styleJson, "effect");
                style.inputLayout = JsonText(styleJson, "inputLayout");
                styles.push_back(std::move(style));
            }
            definition.drawStyles = std::move(styles);
        } else {
            definition.drawStyles = std::nullopt;
        }
        if (definitionJson.contains("properties")) {
            std::vector<std::string> properties;
            for (const nlohmann::json& property : definitionJson["properties"])
                properties.push_back(property.is_string() ? property.get<std::string>() : property.dump());
            definition.properties = std::move(properties);
        }
        file.definitions.push_back(std::move(definition));
    }
    return true;
}

}  // namespace

// The JSON library reports wrong types by exceptions; they stay inside the generator.
bool ParseMaterialFileJson(const std::string& jsonText, MaterialFile& file, std::string& error) {
    try {
        // Type errors, such as text where a count belongs, are thrown in the middle of reading, so
        // file may be partly filled when this returns false.
        return ReadMaterialFileJson(jsonText, file, error);
    } catch (const nlohmann::json::exception& e) {
        error = std::string("bad description: ") + e.what();
        return false;
    }
}

bool WriteMaterialsFromJsonFile(const std::string& jsonPath, const std::string& outPath, std::string& error) {
    // The lambda captures nothing, which lets it convert to the plain function pointer
    // RenderDescription.
    return WriteFromDescription(
        jsonPath, outPath,
        [](const std::string& jsonText, std::string& bytes, std::string& failure) {
            MaterialFile file;
            if (!ParseMaterialFileJson(jsonText, file, failure)) return false;
            bytes = WriteMaterialsXml(file);
            return true;
        },
        error);
}

std::string WriteMaterialsXml(const MaterialFile& file) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Object";
    AppendAttribute(out, "class", file.rootClass);
    out += ">\n";
    out += "  <array name=\"InputLayouts\">\n";
    for (const MaterialInputLayout& layout : file.inputLayouts) WriteLayout(out, layout);
    out += "  </array>\n";
    if (file.parameterGroups) {
        out +=
            "  <array name=\"ParameterGroups\">\n"
            "    <Object class=\"ParameterGroup\" Name=\"Lighting\">\n"
            "      <object Class=\"Parameter\" Name=\"Specular\" Type=\"Float\" Default=\"0.5\"/>\n"
            "    </Object>\n"
            "  </array>\n";
    }
    out += "  <array name=\"MaterialDefinitions\">\n";
    for (const MaterialDefinitionData& definition : file.definitions) WriteDefinition(out, definition);
    out += "  </array>\n</Object>\n";
    return out;
}

MaterialFile GenerateMaterialFile(std::uint32_t layoutCount, std::uint32_t definitionCount, std::uint32_t seed) {
    // One sequence feeds all draws, so an added, removed or moved draw changes what is generated
    // after it.
    Sequence random(seed);
    MaterialFile file;
    file.inputLayouts.reserve(layoutCount);
    for (std::uint32_t i = 0; i < layoutCount; ++i) {
        MaterialInputLayout layout;
        layout.name = "Vehicle_Layout_" + std::to_string(i) + "_PNTBW";
        const std::uint32_t entries = 3 + random.Below(10);
        for (std::uint32_t e = 0; e < entries; ++e) {
            MaterialLayoutEntry entry;
            // Entry 0 is always a Float3 Position, and entries 0 and 1 stay on stream 0; later
            // ones are drawn from streams 0 to 2. Usages may repeat within a layout.
            entry.type = kTypes[e == 0 ? 0 : random.Below(kTypes.size())];
            entry.usage = kUsages[e == 0 ? 0 : random.Below(kUsages.size())];
            entry.stream = std::to_string(e < 2 ? 0 : random.Below(3));
            entry.usageIndex = std::to_string(random.Below(4));
            layout.entries.push_back(std::move(entry));
        }
        file.inputLayouts.push_back(std::move(layout));
    }
    file.definitions.reserve(definitionCount);
    for (std::uint32_t i = 0; i < definitionCount; ++i) {
        MaterialDefinitionData definition;
        definition.name = "Material_Definition_" + std::to_string(i);
        std::vector<MaterialDrawStyle> styles;
        const std::uint32_t styleCount = 1 + random.Below(4);
        for (std::uint32_t s = 0; s < styleCount; ++s) {
            MaterialDrawStyle style;
            style.name = kStyles[s];
            style.effect = "Shaders/Materials/Effect_" + std::to_string(random.Below(400)) + "_" + kStyles[s] + ".fxo";
            // Below cannot take 0, so a fixed name stands in when there are no layouts. The
            // dereference holds because each layout above was given a name.
            style.inputLayout =
                layoutCount == 0 ? std::string("None") : *file.inputLayouts[random.Below(layoutCount)].name;
            styles.push_back(std::move(style));
        }
        definition.drawStyles = std::move(styles);
        std::vector<std::string> properties;
        // Each property has its own one-in-three draw, so a definition may end up with none.
        for (const char* property : kProperties)
            if (random.Below(3) == 0) properties.emplace_back(property);
        // An empty Properties array would rule the definition out.
        if (!properties.empty()) definition.properties = std::move(properties);
        file.definitions.push_back(std::move(definition));
    }
    return file;
}

}  // namespace tarvox::titlegen
