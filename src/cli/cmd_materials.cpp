// tarvox-cli materials: the title load, then the material library it filled, as JSON.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/command.h"
#include "cli/json_output.h"
#include "cli/title_load.h"
#include "descriptors/descriptors.h"

namespace tarvox::cli {

namespace {

using Json = OrderedJson;

// Only the first streamCount strides and entryCount entries are read, so those two counts, not the
// size of the arrays, decide what is printed. Type and usage appear as names, the other fields as
// numbers.
Json LayoutJson(const InputLayout& layout) {
    Json strides = Json::array();
    for (std::uint32_t s = 0; s < layout.streamCount; ++s) strides.push_back(layout.streamStrides[s]);
    Json entries = Json::array();
    for (std::uint32_t i = 0; i < layout.entryCount; ++i) {
        const LayoutEntry& entry = layout.entries[i];
        entries.push_back(Json{{"stream", entry.stream},
                               {"type", ElementTypeName(entry.type)},
                               {"usage", ElementUsageName(entry.usage)},
                               {"usageIndex", entry.usageIndex},
                               {"offset", entry.offset}});
    }
    // The arrays are moved into the object because nothing uses them afterwards; a copy would
    // duplicate each element.
    return Json{{"name", layout.name.Text()},
                {"nameHash", layout.nameHash},
                {"streamStrides", std::move(strides)},
                {"entries", std::move(entries)}};
}

// Turns the property bits into a list of names and the draw styles into objects.
Json DefinitionJson(const MaterialDefinition& definition) {
    Json properties = Json::array();
    // Bit numbers double as the argument of MaterialPropertyName. A mask of 5 (binary 101) lists
    // the names of bits 0 and 2, lowest first. The shift needs kMaterialPropertyCount to stay at
    // 32 or below.
    for (std::uint32_t bit = 0; bit < kMaterialPropertyCount; ++bit)
        if ((definition.properties & (1u << bit)) != 0) properties.push_back(MaterialPropertyName(bit));
    Json styles = Json::array();
    for (std::uint32_t i = 0; i < definition.drawStyleCount; ++i) {
        const DrawStyle& style = definition.drawStyles[i];
        // The layout's name is printed even when the style has no layout pointer; "resolved" tells
        // the two cases apart.
        styles.push_back(Json{{"name", style.name.Text()},
                              {"effect", style.effect.Text()},
                              {"inputLayout", style.inputLayoutName.Text()},
                              {"resolved", style.inputLayout != nullptr}});
    }
    return Json{{"name", definition.name.Text()},
                {"nameHash", definition.nameHash},
                {"properties", std::move(properties)},
                {"drawStyles", std::move(styles)}};
}

int RunMaterials(const Arguments& args) {
    if (!args.positional.empty()) return UsageError("materials takes no arguments besides --assets DIR");
    // Kept for the life of the process, so the references taken below stay valid and no time goes
    // into freeing it.
    GameData& data = KeptUntilExit<GameData>();
    // LoadTitle needs an actor list to fill; nothing here reads it.
    SortedActorList actors;
    // LoadTitle has reported its own failure, so its code is passed on without a second message.
    if (const int code = LoadTitle(args, data, actors); code != kExitOk) return code;
    const MaterialLibrary& library = data.materials;
    // Both tables are walked by index, so the output follows the library's own order.
    Json layouts = Json::array();
    for (std::uint32_t i = 0; i < library.inputLayouts.Count(); ++i)
        layouts.push_back(LayoutJson(library.inputLayouts.ValueAt(i)));
    Json definitions = Json::array();
    for (std::uint32_t i = 0; i < library.definitions.Count(); ++i)
        definitions.push_back(DefinitionJson(library.definitions.ValueAt(i)));
    const Json out{{"inputLayouts", std::move(layouts)}, {"definitions", std::move(definitions)}};
    return PrintJson(out, "the material library");
}

}  // namespace

TARVOX_COMMAND("materials", "materials --assets DIR            load the title and print its material library as JSON",
               {"assets", "title", "data-dir"}, RunMaterials);

}  // namespace tarvox::cli
