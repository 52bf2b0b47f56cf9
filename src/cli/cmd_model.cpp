// tarvox-cli model: a model entry's structure as JSON.
#include <cstdio>
#include <string>

#include "cli/assets_option.h"
#include "cli/command.h"
#include "cli/json_output.h"
#include "formats/formats.h"
#include "foundation/byte_cursor.h"
#include "gamedata/gamedata.h"

namespace tarvox::cli {

namespace {

// Keys stay in the order written, so the description reads top-down.
using json = OrderedJson;

// The text is two characters of prefix, eight digits and the terminator, 11 in all, so 16 is
// enough. The zero padding keeps hashes equally wide: 255 becomes 0x000000FF.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Lists the palette's textures, then its materials with their parameters. In these nested braces,
// a list made up of pairs that each start with a string becomes a JSON object.
json PaletteJson(const MaterialPalette& palette) {
    json textures = json::array();
    for (const PaletteTexture& t : palette.textures)
        textures.push_back({{"name", t.name.Text()}, {"hash", Hex(t.hash)}});
    json materials = json::array();
    for (const PaletteMaterial& m : palette.materials) {
        json parameters = json::array();
        for (const MaterialParameter& p : m.parameters) {
            json parameter = {{"nameHash", Hex(p.nameHash)},
                              {"class", p.parameterClass},
                              {"type", p.parameterType},
                              {"valueSize", p.valueSize}};
            // Only a texture parameter gets a "texture" key. Its hash is looked up among the
            // textures of its own material m, and a null value means that lookup found nothing,
            // which differs from the key being absent.
            if (IsTextureParameter(p)) {
                const PaletteTexture* texture = FindPaletteTexture(m, TextureParameterHash(p));
                parameter["texture"] = texture ? json(texture->name.Text()) : json(nullptr);
            }
            parameters.push_back(parameter);
        }
        materials.push_back(
            {{"tag", Hex(m.tag)}, {"definitionHash", Hex(m.definitionHash)}, {"parameters", parameters}});
    }
    return {{"textures", textures}, {"materials", materials}};
}

// Describes one mesh without its vertex or index data: only counts, sizes and strides are printed.
// The header words are shown raw beside the named fields so the two can be compared.
json MeshJson(const ModelMesh& mesh) {
    json streams = json::array();
    for (const VertexStream& s : mesh.streams)
        streams.push_back({{"index", s.streamIndex}, {"stride", s.stride}, {"byteSize", s.byteSize}});
    json header = json::array();
    for (std::uint32_t word : mesh.header) header.push_back(word);
    return {{"index", mesh.meshIndex},
            {"header", header},
            {"firstDrawCall", mesh.firstDrawCall},
            {"drawCallCount", mesh.drawCallCount},
            {"bonePaletteSize", mesh.BonePaletteSize()},
            {"vertexCount", mesh.vertexCount},
            {"indexSize", mesh.indexSize},
            {"indexCount", mesh.indexCount},
            {"streams", streams}};
}

// Builds the whole description. A null palette is allowed and is printed as null, so the "palette"
// key is there for every model.
json ModelJson(const std::string& name, const Model& model, const MaterialPalette* palette) {
    json meshes = json::array();
    for (const ModelMesh& mesh : model.meshes) meshes.push_back(MeshJson(mesh));
    json drawCalls = json::array();
    for (const DrawCall& d : model.drawCalls) {
        json words = json::array();
        for (std::uint32_t w : d.words) words.push_back(w);
        // Each draw call shows its raw words first and then what its own methods make of it, which
        // helps when checking how the words are read.
        drawCalls.push_back({{"words", words},
                             {"firstBoneMapEntry", d.FirstBoneMapEntry()},
                             {"boneMapEntryCount", d.BoneMapEntryCount()},
                             {"paletteBase", d.PaletteBase()},
                             {"firstVertex", d.FirstVertex()},
                             {"vertexCount", d.VertexCount()}});
    }
    json boneMap = json::array();
    for (const BoneMapEntry& e : model.boneMap) boneMap.push_back({{"slot", e.Slot()}, {"bone", e.Bone()}});
    json bones = json::array();
    for (const ModelBone& b : model.bones) {
        // Of the bone's transform only the first three floats of row 3 are printed, as its
        // translation; the other rows are left out.
        bones.push_back({{"nameHash", Hex(b.nameHash)},
                         {"referenced", b.referenced},
                         {"translation", ShortestFloats(b.transform[3], 3)},
                         {"bounds", ShortestFloats(b.bounds, 6)}});
    }
    // The model's bounds are six floats in a row: 0 to 2 are printed as the minimum, 3 to 5 as the
    // maximum.
    return {{"name", name},
            {"bounds", {{"min", ShortestFloats(model.bounds, 3)}, {"max", ShortestFloats(model.bounds + 3, 3)}}},
            {"palette", palette ? PaletteJson(*palette) : json(nullptr)},
            {"meshes", meshes},
            {"drawCalls", drawCalls},
            {"boneMap", boneMap},
            {"bones", bones}};
}

// Finds the entry, reads its bytes, parses them and prints the result. Each step needs the one
// before, so the first failure ends the command with its own message, and stdout stays empty
// unless the parse succeeded.
int RunModel(const Arguments& args) {
    if (args.positional.size() != 1) return UsageError("model takes one NAME (a model entry)");
    const std::string& name = args.positional[0];
    AssetStore store;
    if (const int code = OpenTitleAssets(args, store); code != kExitOk) return code;

    ByteBuffer bytes(8192);
    const PackEntry* entry = store.FindEntry(name.c_str());
    // A name that is absent and an entry whose bytes cannot be read get different messages; the
    // second gives the length, offset and pack number to look at.
    if (!entry) return Failure("cannot read \"" + name + "\": no such entry in the packs");
    if (!AssetStore::ReadPackEntry(entry, bytes))
        return Failure("cannot read \"" + name + "\": its " + std::to_string(entry->length) + " bytes at offset " +
                       std::to_string(entry->offset) + " of pack " + std::to_string(entry->packNumber) +
                       " are not there");
    Model model;
    MaterialPalette palette;
    // ReadModel takes a palette object in any case, so whether it is worth printing is decided
    // separately below.
    if (const ReadResult read = ReadModel(model, bytes, palette); !read)
        return Failure("error parsing \"" + name + "\": " + read.Describe());
    // The header's palette size says whether the model carries a palette of its own.
    const bool embedded = bytes.Size() >= 12 && LoadLE32(bytes.Data() + 8) != 0;

    return PrintJson(ModelJson(name, model, embedded ? &palette : nullptr), "the model description");
}

}  // namespace

TARVOX_COMMAND("model", "model --assets DIR NAME          a model entry's structure as JSON",
               {"assets", "title", "data-dir"}, RunModel);

}  // namespace tarvox::cli
