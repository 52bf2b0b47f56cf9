// The generator's model writer against the model reader and the decoders: what the writer
// stores is what the readers see.
#include "titlegen/model_writer.h"

#include <cmath>
#include <gtest/gtest.h>

#include "buffer_of.h"
#include "formats/mesh_vectors.h"
#include "formats/model.h"
#include "formats/vertex_decode.h"
#include "titlegen/palette_writer.h"
#include "titlegen/shapes.h"

namespace tarvox {
namespace {

using namespace titlegen;

const std::uint8_t* ElementOf(const ModelMesh& mesh, const VertexLayout& layout, std::size_t element, std::uint32_t v) {
    const VertexStream& stream = mesh.streams[layout[element].stream];
    return stream.data.Data() + static_cast<std::size_t>(v) * stream.stride + ElementOffset(layout, element);
}

TEST(ModelWriter, HumanoidRoundTripsThroughTheReader) {
    const std::vector<ShapeBone> bones = HumanoidBones();
    ASSERT_GE(bones.size(), 20u);
    const ShapeMesh shape = HumanoidMesh(bones);
    ASSERT_GT(shape.VertexCount(), 500u);

    MeshData mesh;
    mesh.layout = {
        {0, VertexType::Float3, VertexUsage::Position, 0},     {0, VertexType::Ubyte4n, VertexUsage::Normal, 0},
        {0, VertexType::Ubyte4n, VertexUsage::Tangent, 0},     {1, VertexType::Float16_2, VertexUsage::Texcoord, 0},
        {1, VertexType::Ubyte4, VertexUsage::BlendIndices, 0}, {1, VertexType::Ubyte4n, VertexUsage::BlendWeight, 0}};
    mesh.vertices = ToMeshVertices(shape);
    mesh.indices = shape.indices;
    std::vector<std::uint16_t> palette(bones.size());
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint16_t>(i);
    mesh.drawCalls = {DrawAll(shape.VertexCount(), palette)};

    ModelData data;
    PaletteData materials;
    materials.materials = {MaterialNamed("Skin")};
    data.palette = WritePalette(materials);
    data.meshes = {mesh};
    data.bones = ToModelBones(bones);
    std::string bytes, error;
    ASSERT_TRUE(WriteModel(data, bytes, error)) << error;

    ByteBuffer buffer = testing::BufferOf(bytes);
    Model model;
    MaterialPalette readPalette;
    ASSERT_TRUE(ReadModel(model, buffer, readPalette));
    ASSERT_EQ(model.meshes.size(), 1u);
    const ModelMesh& m = model.meshes[0];
    EXPECT_EQ(m.vertexCount, shape.VertexCount());
    EXPECT_EQ(m.indexCount, shape.indices.size());
    ASSERT_EQ(m.streams.size(), 2u);
    EXPECT_EQ(m.streams[0].stride, 20u);
    EXPECT_EQ(m.streams[1].stride, 12u);
    EXPECT_EQ(m.BonePaletteSize(), bones.size());
    ASSERT_EQ(model.drawCalls.size(), 1u);
    EXPECT_EQ(model.drawCalls[0].VertexCount(), shape.VertexCount());
    EXPECT_EQ(model.boneMap.size(), bones.size());
    EXPECT_EQ(model.boneMap[5].Slot(), 5u);
    EXPECT_EQ(model.boneMap[5].Bone(), 5u);
    ASSERT_EQ(model.bones.size(), bones.size());
    EXPECT_EQ(model.bones[3].nameHash, PaletteNameHash("NECK"));
    EXPECT_EQ(model.bones[3].transform[3][1], bones[3].joint.y);
    EXPECT_LE(model.bounds[1], 0.0f);
    EXPECT_GE(model.bounds[4], 1.8f);

    for (std::uint32_t v = 0; v < m.vertexCount; v += 37) {
        const Float3 p = DecodeFloat3(ElementOf(m, mesh.layout, 0, v), 2);
        EXPECT_EQ(p.x, shape.positions[v].x);
        EXPECT_EQ(p.y, shape.positions[v].y);
        const Float3 n = Expand(DecodeFloat3(ElementOf(m, mesh.layout, 1, v), 8));
        EXPECT_NEAR(n.x, shape.normals[v].x, 0.01f);
        EXPECT_NEAR(n.z, shape.normals[v].z, 0.01f);
        EXPECT_EQ(Expand(DecodeFloat4(ElementOf(m, mesh.layout, 2, v), 8).w), 1.0f);
        const Float2 uv = DecodeFloat2(ElementOf(m, mesh.layout, 3, v), 15);
        EXPECT_NEAR(uv.x, shape.uvs[v].x, 0.001f);
        const Int4 slots = DecodeInt4(ElementOf(m, mesh.layout, 4, v), 5);
        EXPECT_EQ(slots.x, shape.bones[v][0]);
        EXPECT_EQ(slots.y, shape.bones[v][1]);
        const Float4 w = DecodeFloat4(ElementOf(m, mesh.layout, 5, v), 8);
        EXPECT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 0.02f);
    }
}

TEST(ModelWriter, RejectsInconsistentMeshes) {
    MeshData base;
    base.layout = {{0, VertexType::Float3, VertexUsage::Position, 0}, {0, VertexType::Ubyte4n, VertexUsage::Normal, 0}};
    base.vertices.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    base.vertices.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    base.indices = {0, 1, 2};
    struct Case {
        const char* what;
        void (*change)(MeshData&);
    } cases[] = {
        {"missing normals", [](MeshData& m) { m.vertices.normals.pop_back(); }},
        {"index too big for 16 bits", [](MeshData& m) { m.indices.push_back(70000); }},
        {"index size 1", [](MeshData& m) { m.indexSize = 1; }},
        {"draw call past the vertices", [](MeshData& m) { m.drawCalls = {DrawAll(4)}; }},
        {"UV set missing",
         [](MeshData& m) {
             m.layout.push_back({0, VertexType::Float2, VertexUsage::Texcoord, 1});
         }},
    };
    for (const Case& c : cases) {
        ModelData data;
        data.meshes = {base};
        c.change(data.meshes[0]);
        std::string bytes, error;
        EXPECT_FALSE(WriteModel(data, bytes, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(ModelWriter, HalfConversionRoundsToNearest) {
    struct Case {
        float value;
        std::uint16_t half;
    } cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {1e6f, 0x7C00},
        {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.0f, -26), 0x0000},
        {0.333333f, 0x3555},
        {INFINITY, 0x7C00},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;
    EXPECT_EQ(FloatToHalf(NAN) & 0x7C00, 0x7C00);
    EXPECT_NE(FloatToHalf(NAN) & 0x3FF, 0);
}

}  // namespace
}  // namespace tarvox
