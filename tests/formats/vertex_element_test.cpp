/*
 * Checks the steps from a vertex layout to the bytes of an element. FindElement picks an entry by
 * usage and usage index, IsElementAvailable tests whether it fits the stride of its stream, and
 * MakeAccessor turns it into a pointer that steps through the vertices. HasNormalSource combines
 * lookup and fit to tell whether normals can be had, and the last test covers the vector
 * normalisation.
 */
#include <gtest/gtest.h>

#include "formats/element_accessor.h"
#include "formats/mesh_elements.h"
#include "formats/mesh_vectors.h"
#include "mesh_fixture.h"

namespace tarvox {
namespace {

using titlegen::VertexType;
using titlegen::VertexUsage;

// A mesh with the given strides and `vertexCount` vertices of zero bytes.
ModelMesh MeshWithStrides(std::initializer_list<std::uint32_t> strides, std::uint32_t vertexCount = 2) {
    // Streams are numbered in the order of the strides, and byteSize always equals the size of the
    // data, so each stream holds exactly vertexCount whole vertices.
    ModelMesh mesh;
    mesh.vertexCount = vertexCount;
    std::uint32_t index = 0;
    for (std::uint32_t stride : strides) {
        VertexStream& s = mesh.streams.emplace_back();
        s.stride = stride;
        s.byteSize = stride * vertexCount;
        s.data.Resize(s.byteSize);
        s.streamIndex = index++;
    }
    return mesh;
}

// Sets only where the element lies and its type. The usage is not filled in, so such an entry
// suits the fit and accessor tests but not FindElement.
LayoutEntry Entry(std::uint32_t stream, VertexType type, std::uint32_t offset) {
    LayoutEntry e;
    e.stream = stream;
    e.type = static_cast<std::uint32_t>(type);
    e.offset = offset;
    return e;
}

TEST(FindElement, FirstMatchInLayoutOrder) {
    InputLayout layout = testing::MakeLayout({{0, VertexType::Float3, VertexUsage::Position, 0},
                                              {0, VertexType::Float2, VertexUsage::Texcoord, 0},
                                              {1, VertexType::Float2, VertexUsage::Texcoord, 0},
                                              {0, VertexType::Float2, VertexUsage::Texcoord, 1}});
    // Entries 1 and 2 both match Texcoord 0, on different streams, and the earlier one wins. The
    // result points into the layout, so it is valid only as long as the layout's entries are.
    const LayoutEntry* uv0 = FindElement(&layout, kUsageTexcoord, 0);
    ASSERT_NE(uv0, nullptr);
    EXPECT_EQ(uv0, &layout.entries[1]);
    EXPECT_EQ(FindElement(&layout, kUsageTexcoord, 1), &layout.entries[3]);
    EXPECT_EQ(FindElement(&layout, kUsageTexcoord, 2), nullptr);
    EXPECT_EQ(FindElement(&layout, kUsageNormal, 0), nullptr);
    EXPECT_EQ(FindElement(nullptr, kUsagePosition, 0), nullptr);
    InputLayout empty;
    EXPECT_EQ(FindElement(&empty, kUsagePosition, 0), nullptr);
}

TEST(IsElementAvailable, ElementMustFitItsStreamsStride) {
    const ModelMesh mesh = MeshWithStrides({16, 4});
    // The rule is offset + size <= stride. Float3 at 4 ends at 16 and fits, while at 8 it ends at
    // 20. In 32 bits, 0xFFFFFFFE + 4 would wrap to 2 and seem to fit.
    struct Case {
        LayoutEntry entry;
        bool available;
    } cases[] = {
        {Entry(0, VertexType::Float4, 0), true},  // offset + size == stride
        {Entry(0, VertexType::Float3, 4), true},
        {Entry(0, VertexType::Float3, 8), false},  // one float past the stride
        {Entry(1, VertexType::D3dcolor, 0), true},
        {Entry(2, VertexType::Float1, 0), false},  // no stream 2
        {Entry(0, VertexType::Udec3, 16), true},   // zero-sized: only the offset counts
        {Entry(0, VertexType::Dec3n, 17), false},
        {Entry(0, VertexType::Float1, 0xFFFFFFFE), false},  // must not wrap into a fit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsElementAvailable(mesh, c.entry), c.available) << c.entry.stream << "/" << c.entry.offset;
        // The accessor must agree with the check: its first pointer is null exactly when the
        // element is unavailable, so callers can test either.
        const ElementAccessor a = MakeAccessor(mesh, c.entry);
        EXPECT_EQ(a.first != nullptr, c.available);
    }
}

TEST(MakeAccessor, LocatesVertexElements) {
    ModelMesh mesh = MeshWithStrides({12, 8}, 3);
    const LayoutEntry entry = Entry(1, VertexType::Float1, 4);
    // The accessor keeps pointers to the entry and the stream, not copies, so both must outlive
    // it. Vertex 2 lies at 2 * 8 + 4 = 20 in stream 1.
    const ElementAccessor a = MakeAccessor(mesh, entry);
    EXPECT_EQ(a.entry, &entry);
    EXPECT_EQ(a.vertexStream, &mesh.streams[1]);
    EXPECT_EQ(a.stream, 1u);
    EXPECT_EQ(a.offset, 4u);
    EXPECT_EQ(a.first, mesh.streams[1].data.Data() + 4);
    EXPECT_EQ(a.At(2), mesh.streams[1].data.Data() + 20);
}

TEST(HasNormalSource, NormalOrBothFrameVectors) {
    // Elements of a stream are packed in layout order. In the case that does not fit, two Float4
    // take 32 bytes and the Float3 normal would end at 44, past the stride of 40. The last case
    // fails because only usage index 0 counts.
    const ModelMesh mesh = MeshWithStrides({40});
    struct Case {
        titlegen::VertexLayout layout;
        bool expected;
    } cases[] = {
        {{{0, VertexType::Float3, VertexUsage::Position, 0}}, false},
        {{{0, VertexType::Float3, VertexUsage::Position, 0}, {0, VertexType::Ubyte4n, VertexUsage::Normal, 0}}, true},
        {{{0, VertexType::Float3, VertexUsage::Position, 0}, {0, VertexType::Ubyte4n, VertexUsage::Binormal, 0}},
         false},
        {{{0, VertexType::Float3, VertexUsage::Position, 0},
          {0, VertexType::Ubyte4n, VertexUsage::Binormal, 0},
          {0, VertexType::Ubyte4n, VertexUsage::Tangent, 0}},
         true},
        // A normal that does not fit the stride is no source.
        {{{0, VertexType::Float4, VertexUsage::Position, 0},
          {0, VertexType::Float4, VertexUsage::Psize, 0},
          {0, VertexType::Float3, VertexUsage::Normal, 0}},
         false},
        {{{0, VertexType::Float3, VertexUsage::Position, 0}, {0, VertexType::Ubyte4n, VertexUsage::Normal, 1}}, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        InputLayout layout = testing::MakeLayout(cases[i].layout);
        EXPECT_EQ(HasNormalSource(&layout, mesh), cases[i].expected) << "case " << i;
    }
}

TEST(Normalize, SnapsOnlyExactAxesWithEqualOtherComponents) {
    // A vector snaps to an axis when one component is exactly 1 or -1 and the other two have equal
    // magnitude, so (-1, -0.5, 0.5) gives (-1, 0, 0). The others are divided by their length: (3,
    // 0, 4) / 5. A zero vector stays zero.
    struct Case {
        Float3 in;
        Float3 out;
    } cases[] = {
        {{1, 0.25f, 0.25f}, {1, 0, 0}}, {{-1, -0.5f, 0.5f}, {-1, 0, 0}}, {{0.3f, -1, 0.3f}, {0, -1, 0}},
        {{0.1f, 0.1f, 1}, {0, 0, 1}},   {{0, 0, 0}, {0, 0, 0}},          {{3, 0, 4}, {0.6f, 0, 0.8f}},
    };
    for (const Case& c : cases) {
        const Float3 r = NormalizeSnapped(c.in);
        EXPECT_FLOAT_EQ(r.x, c.out.x);
        EXPECT_FLOAT_EQ(r.y, c.out.y);
        EXPECT_FLOAT_EQ(r.z, c.out.z);
    }
    // Not snapped: |y| != |z|, so it is normalised the plain way.
    const Float3 plain = NormalizeSnapped({1, 0.25f, 0.5f});
    EXPECT_LT(plain.x, 1.0f);
    EXPECT_NEAR(Length(plain), 1.0f, 1e-6f);
    // A length of zero must not be divided by, since 0 / 0 would give NaN and fail the comparison.
    // Either sign of zero passes, because -0.0f equals 0.0f.
    const Float3 negativeZero = NormalizePlain({-0.0f, 0, -0.0f});
    EXPECT_EQ(negativeZero.x, 0.0f);
}

}  // namespace
}  // namespace tarvox
