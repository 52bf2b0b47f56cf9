// The benchmarks' large actor: a 250,000-vertex skinned sheet on 40 bones with two UV sets and
// four 2048 x 2048 DXT1 textures, written as a title of one pack by the title generator.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/convert_command.h"
#include "gamedata/listing.h"
#include "titlegen/dds_writer.h"
#include "titlegen/model_writer.h"
#include "titlegen/network_writer.h"
#include "titlegen/pack_writer.h"
#include "titlegen/palette_writer.h"

namespace tarvox::benchtitle {

using titlegen::VertexType;
using titlegen::VertexUsage;

// Builds a large skinned actor in memory, writes it to a folder as a pack, and loads such a folder
// back into the stores a conversion reads. MakeModel and MakeNetwork produce the mesh and its
// skeleton, TextureFile the pictures, and WriteTitle joins them with the material XML and an actor
// description. Plain strings tie the pieces together: material, bone, texture and animation set
// names must match wherever they are repeated. LoadTitle needs a folder that WriteTitle has
// already filled.
constexpr int kGrid = 500;  // 500 x 500 = 250,000 vertices
constexpr int kBones = 40;
constexpr std::uint32_t kTextureEdge = 2048;
const char* const kTextureParameters[] = {"baseDiffuse", "normalMap", "specularMap", "emissiveMap"};

inline std::string TextureName(int i) { return "Bench_" + std::to_string(i) + "_D.dds"; }

// A different picture per texture, so that no two compress alike.
inline std::string TextureFile(int i) {
    // Only `left.r` and `right.g` depend on the index. For textures 0 to 3 they run 0, 40, 80, 120
    // and 0, 60, 120, 180, which fit a byte; 60 * i would wrap from index 5 on.
    const titlegen::Rgba left{static_cast<std::uint8_t>(40 * i), 120, 200, 255};
    const titlegen::Rgba right{220, static_cast<std::uint8_t>(60 * i), 30, 255};
    // The loops below halve green in a checkerboard over this gradient. Its cells are 16 rows tall
    // and 8 << i pixels wide, so 8, 16, 32 and 64 for textures 0 to 3.
    titlegen::Image image = titlegen::GradientImage(kTextureEdge, kTextureEdge, left, right);
    // Detail that block compression has to work for.
    for (std::uint32_t y = 0; y < kTextureEdge; ++y)
        for (std::uint32_t x = 0; x < kTextureEdge; ++x)
            if (((x >> (3 + i)) ^ (y >> 4)) & 1) image.At(x, y).g = static_cast<std::uint8_t>(image.At(x, y).g / 2);
    return titlegen::WriteDdsDxt1(image);
}

inline double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The layout entries mirror `mesh.layout` in MakeModel in order, type, stream and usage index, so
// change both together. "BenchSkin" is the name MakeModel gives its material.
inline const char* kMaterials = R"(<Object class="MaterialDefinitionCollection">
 <array name="InputLayouts">
  <Object class="InputLayout" Name="BenchSkinned">
   <Array Name="entries">
    <object Class="LayoutEntry" Type="Float3" usage="Position" Stream="0" UsageIndex="0"/>
    <object Class="LayoutEntry" Type="Ubyte4n" usage="Normal" Stream="0" UsageIndex="0"/>
    <object Class="LayoutEntry" Type="Float16_2" usage="Texcoord" Stream="1" UsageIndex="0"/>
    <object Class="LayoutEntry" Type="Float16_2" usage="Texcoord" Stream="1" UsageIndex="1"/>
    <object Class="LayoutEntry" Type="Ubyte4" usage="BlendIndices" Stream="2" UsageIndex="0"/>
    <object Class="LayoutEntry" Type="Ubyte4n" usage="BlendWeight" Stream="2" UsageIndex="0"/>
   </Array>
  </Object>
 </array>
 <array name="MaterialDefinitions">
  <Object class="MaterialDefinition" Name="BenchSkin">
   <array Name="DrawStyles"><object Class="DrawStyle" Effect="skin" InputLayout="BenchSkinned" Name="normal"/></array>
   <array Name="Properties"><string>Skinned</string></array>
  </Object>
 </array>
</Object>
)";

// Used for both the model's bones and the network's, so the two lists carry equal names in equal
// order.
inline std::string BoneName(int i) { return "Bone_" + std::to_string(i); }

// A rippled sheet bound to 40 bones along x, each vertex blending the two nearest.
inline titlegen::ModelData MakeModel() {
    titlegen::MeshData mesh;
    mesh.layout = {
        {0, VertexType::Float3, VertexUsage::Position, 0},     {0, VertexType::Ubyte4n, VertexUsage::Normal, 0},
        {1, VertexType::Float16_2, VertexUsage::Texcoord, 0},  {1, VertexType::Float16_2, VertexUsage::Texcoord, 1},
        {2, VertexType::Ubyte4, VertexUsage::BlendIndices, 0}, {2, VertexType::Ubyte4n, VertexUsage::BlendWeight, 0}};
    // 250,000 vertices are more than a 2-byte index can address (65,536).
    mesh.indexSize = 4;
    titlegen::MeshVertices& v = mesh.vertices;
    v.uvs.resize(2);
    for (int y = 0; y < kGrid; ++y) {
        for (int x = 0; x < kGrid; ++x) {
            // Dividing by kGrid - 1 makes the last column exactly 1, so the sheet spans the full 0
            // to 4 units.
            const float u = static_cast<float>(x) / (kGrid - 1);
            const float w = static_cast<float>(y) / (kGrid - 1);
            v.positions.push_back({u * 4.0f, w * 4.0f, 0.05f * std::sin(u * 40.0f) * std::cos(w * 30.0f)});
            v.normals.push_back({0, 0, 1});
            v.uvs[0].push_back({u, w});
            // The axes are swapped so that the second UV set differs from the first.
            v.uvs[1].push_back({w, u});
            const float along = u * (kBones - 1);
            // Capped at 38 so that `first + 1` stays a valid bone. In the last column `along` is
            // 39, which gives first 38, blend 1 and weights 0 and 1. At x = 250 `along` is about
            // 19.54, so bones 19 and 20 get about 0.46 and 0.54.
            const int first = std::min(static_cast<int>(along), kBones - 2);
            const float blend = along - static_cast<float>(first);
            v.blendIndices.push_back({static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(first + 1), 0, 0});
            v.blendWeights.push_back({1.0f - blend, blend, 0, 0});
        }
    }
    for (int y = 0; y + 1 < kGrid; ++y) {
        for (int x = 0; x + 1 < kGrid; ++x) {
            const std::uint32_t a = static_cast<std::uint32_t>(y * kGrid + x);
            const std::uint32_t b = a + 1;
            const std::uint32_t c = a + kGrid;
            const std::uint32_t d = c + 1;
            // Two triangles a cell, counter-clockwise seen from +z, which agrees with the normals.
            // Cell 0 gives 0, 1, 501 and 0, 501, 500.
            mesh.indices.insert(mesh.indices.end(), {a, b, d, a, d, c});
        }
    }
    std::vector<std::uint16_t> palette;
    // An identity palette: the blend indices written above are bone numbers as they stand.
    for (int i = 0; i < kBones; ++i) palette.push_back(static_cast<std::uint16_t>(i));
    mesh.drawCalls = {titlegen::DrawAll(static_cast<std::uint32_t>(kGrid * kGrid), palette)};

    titlegen::ModelData model;
    model.meshes.push_back(std::move(mesh));
    for (int i = 0; i < kBones; ++i) model.bones.push_back(titlegen::BoneAt(BoneName(i), 0.1f * i, 0, 0));
    titlegen::PaletteData paletteData;
    paletteData.materials = {titlegen::MaterialNamed("BenchSkin")};
    for (int i = 0; i < 4; ++i) {
        // Each name is listed as a texture and again as a material parameter; WriteTitle stores
        // the entry under the same TextureName.
        paletteData.textures.push_back(TextureName(i));
        paletteData.materials[0].parameters.push_back(
            titlegen::TextureParameter(kTextureParameters[i], TextureName(i)));
    }
    model.palette = titlegen::WritePalette(paletteData);
    return model;
}

inline std::string MakeNetwork() {
    titlegen::NetworkSkeleton skeleton;
    skeleton.id = 1;
    for (int i = 0; i < kBones; ++i) {
        titlegen::NetworkBone bone;
        bone.name = BoneName(i);
        // The bones form one chain, and bone 0 gets parent -1. Each translation is a step of 0.1
        // from the parent, which adds up to the 0.1 * i that MakeModel passes to BoneAt.
        bone.parent = i - 1;
        bone.translation = {i == 0 ? 0.0f : 0.1f, 0, 0, 0};
        skeleton.bones.push_back(bone);
    }
    titlegen::NetworkData network;
    network.skeletons = {skeleton};
    // The 1 repeats `skeleton.id`, and "Bench" is the animSetName that Bench.adr asks for.
    network.names = {{"Bench", 1}};
    return titlegen::WriteNetwork(network);
}

// `modelSize` is overwritten but `textureSize` is added to, so the caller must start it at zero.
// The DDS files also go loose into the parent of `folder`, which must already exist.
inline bool WriteTitle(const std::string& folder, std::size_t& modelSize, std::size_t& textureSize) {
    std::string modelBytes;
    std::string error;
    if (!titlegen::WriteModel(MakeModel(), modelBytes, error)) {
        std::fprintf(stderr, "bench_convert: %s\n", error.c_str());
        return false;
    }
    // Taken here because `modelBytes` is moved into the pack further down.
    modelSize = modelBytes.size();
    titlegen::PackSet set;
    set.packs.emplace_back();
    auto add = [&](const char* name, std::string data) {
        titlegen::PackEntryData entry;
        entry.name = name;
        entry.data = std::move(data);
        set.packs.back().entries.push_back(std::move(entry));
    };
    add("materials_3.xml", kMaterials);
    add("Bench.adr",
        "<ActorRuntime><Base fileName=\"Bench.dmod\"/>"
        "<AnimationNetwork fileName=\"Bench_Rig.mrn\" animSetName=\"Bench\"/></ActorRuntime>");
    add("Bench.dmod", std::move(modelBytes));
    add("Bench_Rig.mrn", MakeNetwork());
    for (int i = 0; i < 4; ++i) {
        std::string dds = TextureFile(i);
        // ImageMagick converts the same files from disk.
        std::FILE* out = std::fopen((std::filesystem::path(folder).parent_path() / TextureName(i)).c_str(), "wb");
        if (out == nullptr || std::fwrite(dds.data(), 1, dds.size(), out) != dds.size()) return false;
        std::fclose(out);
        // Counted before the move below empties `dds`.
        textureSize += dds.size();
        add(TextureName(i).c_str(), std::move(dds));
    }
    if (!titlegen::WritePackSet(set, folder, error)) {
        std::fprintf(stderr, "bench_convert: %s\n", error.c_str());
        return false;
    }
    return true;
}

// The title as a conversion child process loads it, and its one actor.
struct LoadedTitle {
    AssetStore store;
    MaterialLibrary materials;
    RigCatalog rigs;
    SortedActorList actors;
    // Points into `actors`, so it holds only while that list is unchanged.
    const ActorLine* actor = nullptr;  // Bench.adr

    // The result holds pointers to this object's members: the LoadedTitle must outlive it and stay
    // where it is.
    ConvertSources Sources() const { return ConvertSources{&store, &materials, &rigs, true}; }
};

// Opens the packs in `assets`, loads the material file and lists the actors; false when any of
// it fails or Bench.adr is not there.
inline bool LoadTitle(const char* assets, LoadedTitle& title) {
    if (!title.store.OpenPacks(assets)) return false;
    ListingContext context;
    // The packs must be open by now. The material file is read into the context's own buffer, and
    // the same context then serves the listing.
    if (!title.store.ReadEntry("materials_3.xml", context.buffer) ||
        !LoadMaterialLibrary(title.materials, context.buffer))
        return false;
    ListGameData(context, title.store, title.rigs, title.actors);
    for (const ActorLine& line : title.actors.Lines())
        if (line.name == "Bench.adr") title.actor = &line;
    return title.actor != nullptr;
}

}  // namespace tarvox::benchtitle
