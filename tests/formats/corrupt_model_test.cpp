// Damaged models: words of a valid skinned model replaced by values that counts, offsets and
// slots go wrong with. Whatever the reader accepts, both builders must handle without reading
// or writing outside the data (the sanitizer build checks this); nothing may hang.
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

#include "formats/export_mesh.h"
#include "formats/preview_mesh.h"
#include "mesh_fixture.h"
#include "titlegen/palette_writer.h"
#include "titlegen/shapes.h"

namespace tarvox {
namespace {

using namespace titlegen;

const VertexLayout kLayout = {
    {0, VertexType::Float3, VertexUsage::Position, 0},     {0, VertexType::Ubyte4n, VertexUsage::Binormal, 0},
    {0, VertexType::Ubyte4n, VertexUsage::Tangent, 0},     {1, VertexType::Float16_2, VertexUsage::Texcoord, 0},
    {1, VertexType::Ubyte4, VertexUsage::BlendIndices, 0}, {1, VertexType::Ubyte4n, VertexUsage::BlendWeight, 0}};

// A small two-bone tube, skinned, with a palette of its own and two draw calls.
std::string SmallModel() {
    ShapeMesh shape;
    AddTube(shape, {0, 0, 0}, {0, 1, 0}, 0.1f, 3, 2, 0, 1);
    MeshData mesh;
    mesh.layout = kLayout;
    mesh.vertices = ToMeshVertices(shape);
    mesh.indices = shape.indices;
    const std::uint32_t half = shape.VertexCount() / 2;
    mesh.drawCalls = {DrawAll(half, {0, 1}), DrawAll(shape.VertexCount() - half, {1, 0})};
    mesh.drawCalls[1].firstVertex = half;
    mesh.drawCalls[1].paletteBase = 0;
    ModelData model;
    PaletteData palette;
    palette.textures = {"tube.dds"};
    palette.materials = {MaterialNamed("Skin", "tube.dds")};
    model.palette = WritePalette(palette);
    model.meshes = {mesh};
    model.bones = {BoneAt("A", 0, 0, 0), BoneAt("B", 0, 1, 0)};
    std::string bytes, error;
    EXPECT_TRUE(WriteModel(model, bytes, error)) << error;
    return bytes;
}

void BuildEverything(const std::string& bytes, const InputLayout& layout, int& built) {
    testing::LoadedModel loaded;
    if (!testing::LoadModel(bytes, loaded)) return;
    for (const ModelMesh& mesh : loaded.model.meshes) {
        for (std::uint32_t properties : {0u, std::uint32_t{kPropertySkinned}, std::uint32_t{kPropertyRigidSkinned}}) {
            ExportMesh exportMesh;
            if (BuildExportMesh(exportMesh, loaded.model, mesh, &layout, properties)) {
                ++built;
                for (std::uint32_t i = 0; i < exportMesh.indexCount; ++i) (void)exportMesh.indices[i];
            } else {
                EXPECT_EQ(exportMesh.vertexCount, 0u);
            }
        }
        PreviewMesh preview;
        if (BuildPreviewMesh(preview, mesh, &layout)) ++built;
    }
}

TEST(CorruptModel, DamagedWordsNeverReachOutsideTheData) {
    const std::string good = SmallModel();
    InputLayout layout = testing::MakeLayout(kLayout);
    int built = 0;
    BuildEverything(good, layout, built);
    ASSERT_EQ(built, 4);  // the undamaged model builds every way

    const std::uint32_t values[] = {0,       1,       2,          3,          0xFF,       0xFFFF,
                                    0x10000, 0x10001, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
    for (std::size_t at = 0; at + 4 <= good.size(); at += 4) {
        for (std::uint32_t value : values) {
            std::string bytes = good;
            testing::PutU32(bytes, at, value);
            BuildEverything(bytes, layout, built);
        }
    }
    // Single damaged bytes inside the vertex data change slots and halves, not the layout.
    for (std::size_t at = 0; at < good.size(); ++at) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(~bytes[at]);
        BuildEverything(bytes, layout, built);
    }
    EXPECT_GT(built, 4);
}

}  // namespace
}  // namespace tarvox
