/*
 * Checks how a preview mesh is built from a model mesh and a vertex layout. FourVertices assembles
 * a small model in memory; Build writes it to bytes, reads it back and hands its first mesh to
 * BuildPreviewMesh. A layout with a normal, or with binormal and tangent, keeps the shared
 * vertices; otherwise each index becomes its own vertex with a triangle normal.
 */
#include "formats/preview_mesh.h"

#include <gtest/gtest.h>
#include <string>

#include "mesh_fixture.h"

namespace tarvox {
namespace {

using testing::AddBytes;
using testing::AddF32;
using testing::Indices16;
using testing::LoadedModel;
using testing::MakeLayout;
using titlegen::RawModel;
using titlegen::RawStream;
using titlegen::VertexType;
using titlegen::VertexUsage;

// An element carries no byte offset, so the layouts below must list elements in the order
// FourVertices writes them: position, UV, then the extra ones.
constexpr titlegen::VertexElement kPosition{0, VertexType::Float3, VertexUsage::Position, 0};
constexpr titlegen::VertexElement kUv{0, VertexType::Float2, VertexUsage::Texcoord, 0};

// Four vertices (0,0,0), (1,0,0), (0,1,0), (0,0,1), each with a UV (v, 2v) and the extra bytes.
RawModel FourVertices(std::string indices, std::uint32_t extraStride = 0, void (*extra)(std::string&, int) = nullptr) {
    // Five floats make the base stride of 20 bytes; extraStride has to equal the number of bytes
    // that extra appends per vertex.
    RawModel raw;
    std::string bytes;
    for (int v = 0; v < 4; ++v) {
        AddF32(bytes, v == 1 ? 1.0f : 0.0f);
        AddF32(bytes, v == 2 ? 1.0f : 0.0f);
        AddF32(bytes, v == 3 ? 1.0f : 0.0f);
        AddF32(bytes, static_cast<float>(v));
        AddF32(bytes, static_cast<float>(2 * v));
        if (extra) extra(bytes, v);
    }
    raw.meshes.push_back(titlegen::MakeRawMesh({RawStream{20 + extraStride, bytes}}, 4, 2, std::move(indices)));
    return raw;
}

// A model that does not load also returns false, which EXPECT_FALSE would accept, so it is
// reported separately. The model and layout die here, so out must not point into them.
bool Build(const RawModel& raw, const titlegen::VertexLayout& elements, PreviewMesh& out) {
    LoadedModel loaded;
    if (!testing::LoadModel(titlegen::WriteRawModel(raw), loaded)) {
        ADD_FAILURE() << "the test model does not read";
        return false;
    }
    InputLayout layout = MakeLayout(elements);
    return BuildPreviewMesh(out, loaded.model.meshes[0], &layout);
}

TEST(BuildPreviewMesh, WithoutNormalSourceGeometryIsFlat) {
    PreviewMesh mesh;
    ASSERT_TRUE(Build(FourVertices(Indices16({0, 1, 2, 0, 3, 1, 2, 3})), {kPosition, kUv}, mesh));
    ASSERT_EQ(mesh.vertexCount, 8u);
    ASSERT_EQ(mesh.indexCount, 8u);
    for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(mesh.indices[i], i);
    // Vertex i takes mesh vertex indices[i]: the fifth is mesh vertex 3.
    EXPECT_EQ(mesh.vertices[4].position.z, 1.0f);
    EXPECT_EQ(mesh.vertices[4].uv.x, 3.0f);
    EXPECT_EQ(mesh.vertices[4].uv.y, 6.0f);
    // (p1 - p0) x (p2 - p0), not normalised: (1,0,0) x (0,1,0) = (0,0,1).
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mesh.vertices[i].normal.z, 1.0f);
        EXPECT_EQ(mesh.vertices[i].normal.x, 0.0f);
    }
    // (0,0,1) x (1,0,0) = (0,1,0)
    EXPECT_EQ(mesh.vertices[3].normal.y, 1.0f);
    // The incomplete last triangle keeps zero normals.
    for (int i = 6; i < 8; ++i) {
        EXPECT_EQ(mesh.vertices[i].normal.x, 0.0f);
        EXPECT_EQ(mesh.vertices[i].normal.y, 0.0f);
        EXPECT_EQ(mesh.vertices[i].normal.z, 0.0f);
    }
}

// Index 4 is the first past vertices 0 to 3. Flat geometry looks up each index, so one bad index
// fails the build and leaves the mesh empty.
TEST(BuildPreviewMesh, FlatIndexBeyondTheVerticesFails) {
    PreviewMesh mesh;
    EXPECT_FALSE(Build(FourVertices(Indices16({0, 1, 4})), {kPosition}, mesh));
    EXPECT_EQ(mesh.vertexCount, 0u);
    EXPECT_EQ(mesh.indices.Data(), nullptr);
    EXPECT_FALSE(Build(FourVertices(Indices16({0, 1, 0xFFFF})), {kPosition}, mesh));
}

TEST(BuildPreviewMesh, NormalsMakeIndexedGeometry) {
    PreviewMesh mesh;
    // Byte 128 must give exactly 0, although 2 * 128 / 255 - 1 is about 0.004. Index 9 is past the
    // four vertices and the build still succeeds, so users of indexed geometry cannot assume
    // indices in range.
    const RawModel raw = FourVertices(Indices16({0, 1, 2, 9}), 4, [](std::string& b, int) {
        AddBytes(b, {128, 255, 128, 0});
    });
    ASSERT_TRUE(Build(raw, {kPosition, kUv, {0, VertexType::Ubyte4n, VertexUsage::Normal, 0}}, mesh));
    ASSERT_EQ(mesh.vertexCount, 4u);
    ASSERT_EQ(mesh.indexCount, 4u);
    EXPECT_EQ(mesh.indices[3], 9u);  // indexed geometry keeps the indices as read
    EXPECT_EQ(mesh.vertices[2].position.y, 1.0f);
    EXPECT_EQ(mesh.vertices[2].normal.y, 1.0f);
    EXPECT_EQ(mesh.vertices[2].normal.x, 0.0f);
    EXPECT_EQ(mesh.vertices[3].uv.y, 6.0f);
}

TEST(BuildPreviewMesh, NormalFromTangentFrame) {
    PreviewMesh mesh;
    // The binormal is about +z and the tangent about +x, and z cross x is +y. The tangent's fourth
    // byte picks the sign: 0 at vertex 0 gives +y, 255 at vertex 1 gives -y.
    const RawModel raw = FourVertices(Indices16({0, 1, 2}), 8, [](std::string& b, int v) {
        AddBytes(b, {128, 128, 255, 0});
        AddBytes(b, {255, 128, 128, v % 2 ? 255 : 0});
    });
    ASSERT_TRUE(Build(raw,
                      {kPosition,
                       kUv,
                       {0, VertexType::Ubyte4n, VertexUsage::Binormal, 0},
                       {0, VertexType::Ubyte4n, VertexUsage::Tangent, 0}},
                      mesh));
    ASSERT_EQ(mesh.vertexCount, 4u);
    EXPECT_NEAR(mesh.vertices[0].normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(mesh.vertices[1].normal.y, -1.0f, 1e-4f);
}

TEST(BuildPreviewMesh, FailsWithoutUsableInput) {
    PreviewMesh mesh;
    RawModel oneByte = FourVertices(Indices16({0, 1, 2}));
    // Switches the mesh to one byte per index; it is refused even though 0, 1 and 2 are in range.
    oneByte.meshes[0].header[5] = 1;
    oneByte.meshes[0].indexBytes = std::string("\x00\x01\x02", 3);
    EXPECT_FALSE(Build(oneByte, {kPosition}, mesh));
    EXPECT_FALSE(Build(FourVertices(Indices16({0, 1, 2})), {}, mesh));
    EXPECT_FALSE(Build(FourVertices(Indices16({0, 1, 2})), {kUv}, mesh));
    LoadedModel loaded;
    ASSERT_TRUE(testing::LoadModel(titlegen::WriteRawModel(FourVertices(Indices16({0}))), loaded));
    // Calls the builder directly, because Build always passes a layout.
    EXPECT_FALSE(BuildPreviewMesh(mesh, loaded.model.meshes[0], nullptr));
    EXPECT_EQ(mesh.vertexCount, 0u);
}

}  // namespace
}  // namespace tarvox
