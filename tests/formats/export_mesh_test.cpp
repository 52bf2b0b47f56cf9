/*
 * Checks how a model's vertex streams, index bytes, draw calls and bone map are assembled into an
 * ExportMesh. Most tests lay out a RawModel byte by byte, write it as a file, read it back and
 * build its first mesh with a layout supplied separately. The checks follow the data through:
 * which flags a layout yields, how stored types decode, and how the slots in a vertex become bone
 * numbers through a palette that draw calls fill. Other tests break one input at a time and expect
 * a failure that leaves the mesh empty. The large meshes show that the result does not depend on
 * where a vertex lies.
 */
#include "formats/export_mesh.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

#include "formats/mesh_vectors.h"
#include "foundation/allocation.h"
#include "foundation/counting_allocator.h"
#include "mesh_fixture.h"
#include "titlegen/shapes.h"

namespace tarvox {
namespace {

using testing::AddBytes;
using testing::AddF32;
using testing::AddS16;
using testing::Indices16;
using testing::LoadedModel;
using testing::MakeLayout;
using titlegen::RawModel;
using titlegen::RawStream;
using titlegen::VertexType;
using titlegen::VertexUsage;

// Elements carry no offsets: they are packed in layout order within their stream. Placed first,
// this one takes bytes 0 to 11, and the next element of stream 0 starts at 12.
constexpr titlegen::VertexElement kPosition{0, VertexType::Float3, VertexUsage::Position, 0};

// One stream of three vertices: a Float3 position followed by `extra(v)` bytes per vertex.
template <class Extra>
RawModel OneStreamModel(std::uint32_t extraStride, Extra extra, std::uint32_t bonePaletteSize = 0,
                        std::uint32_t drawCalls = 0) {
    RawModel raw;
    std::string bytes;
    for (int v = 0; v < 3; ++v) {
        // Vertex v lies at (v, 10v, -1), so a decoded number shows both the vertex and the axis it
        // came from.
        AddF32(bytes, static_cast<float>(v));
        AddF32(bytes, static_cast<float>(v * 10));
        AddF32(bytes, -1.0f);
        const std::size_t before = bytes.size();
        extra(bytes, v);
        // A wrong byte count here would shift each later vertex against the stride and make the
        // decoded values meaningless.
        EXPECT_EQ(bytes.size() - before, extraStride);
    }
    // Tests patch this mesh through its header words: word 0 is the first draw call, word 1 the
    // number of draw calls, word 2 the bone palette size and word 5 the index size.
    raw.meshes.push_back(titlegen::MakeRawMesh({RawStream{12 + extraStride, bytes}}, 3, 2, Indices16({0, 1, 2}), 0,
                                               drawCalls, bonePaletteSize));
    return raw;
}

// Sends the model through its file form before building. Without `keep` the loaded model is
// destroyed on return, so what a test then reads from `out` must belong to the mesh itself. A
// model that does not load also records a failure, because the returned false alone would satisfy
// tests that expect the build to fail.
bool Build(const RawModel& raw, const titlegen::VertexLayout& elements, ExportMesh& out, std::uint32_t properties = 0,
           LoadedModel* keep = nullptr) {
    LoadedModel local;
    LoadedModel& loaded = keep ? *keep : local;
    if (!testing::LoadModel(titlegen::WriteRawModel(raw), loaded)) {
        ADD_FAILURE() << "the test model does not read";
        return false;
    }
    InputLayout layout = MakeLayout(elements);
    return BuildExportMesh(out, loaded.model, loaded.model.meshes[0], &layout, properties);
}

TEST(BuildExportMesh, PositionOnlyLayout) {
    ExportMesh mesh;
    ASSERT_TRUE(Build(OneStreamModel(0, [](std::string&, int) {}), {kPosition}, mesh));
    EXPECT_EQ(mesh.flags, kExportPositions);
    ASSERT_EQ(mesh.vertexCount, 3u);
    ASSERT_EQ(mesh.indexCount, 3u);
    EXPECT_EQ(mesh.indices[2], 2u);
    const ExportVertex& v = mesh.VertexAt(2);
    EXPECT_EQ(v.position.x, 2.0f);
    EXPECT_EQ(v.position.y, 20.0f);
    EXPECT_EQ(v.position.z, -1.0f);
    // Attributes the layout lacks read as zero. Influences start at bone -1 instead, which keeps
    // "no influence" apart from a real bone 0.
    EXPECT_EQ(v.normal.x, 0.0f);
    EXPECT_EQ(v.uv[0].x, 0.0f);
    for (const BoneInfluence& influence : v.influences) {
        EXPECT_EQ(influence.bone, -1);
        EXPECT_EQ(influence.weight, 0.0f);
    }
}

TEST(BuildExportMesh, QuantisedAxisNormalSnapsExactly) {
    // Bytes 0 to 255 map to -1 to 1, and none of them gives exactly zero: 128 gives 2 * 128 / 255
    // - 1 = 0.0039. Vertex 0 therefore stores the nearest thing to (1, 0, 0), and the builder has
    // to turn it into the exact axis.
    const RawModel raw = OneStreamModel(4, [](std::string& b, int v) {
        if (v == 0)
            AddBytes(b, {255, 128, 128, 0});
        else if (v == 1)
            AddBytes(b, {255, 128, 129, 0});
        else
            AddBytes(b, {128, 0, 128, 0});
    });
    ExportMesh mesh;
    ASSERT_TRUE(Build(raw, {kPosition, {0, VertexType::Ubyte4n, VertexUsage::Normal, 0}}, mesh));
    EXPECT_EQ(mesh.flags, kExportPositions | kExportNormals);
    const Float3 snapped = mesh.VertexAt(0).normal;
    EXPECT_EQ(snapped.x, 1.0f);
    EXPECT_EQ(snapped.y, 0.0f);
    EXPECT_EQ(snapped.z, 0.0f);
    // The byte 129 in z is one step further out, 0.0118, so this normal counts as a real
    // direction: it is scaled to length 1 but keeps its small y and z.
    const Float3 plain = mesh.VertexAt(1).normal;
    EXPECT_LT(plain.x, 1.0f);
    EXPECT_GT(plain.y, 0.0f);
    EXPECT_NEAR(Length(plain), 1.0f, 1e-6f);
    EXPECT_EQ(mesh.VertexAt(2).normal.y, -1.0f);
}

// Binormal (0,0,1) and tangent (1,0,0) stored as Ubyte4n; the tangent's fourth byte is the sign.
TEST(BuildExportMesh, NormalFromTangentFrameFollowsTheSign) {
    const RawModel raw = OneStreamModel(8, [](std::string& b, int v) {
        AddBytes(b, {128, 128, 255, 0});                 // binormal
        AddBytes(b, {255, 128, 128, v == 0 ? 0 : 255});  // tangent, w = 0 or 1
    });
    ExportMesh mesh;
    ASSERT_TRUE(Build(raw,
                      {kPosition,
                       {0, VertexType::Ubyte4n, VertexUsage::Binormal, 0},
                       {0, VertexType::Ubyte4n, VertexUsage::Tangent, 0}},
                      mesh));
    // The layout has no normal element, yet the normals flag is set, because the binormal and
    // tangent are enough to compute one.
    EXPECT_EQ(mesh.flags, kExportPositions | kExportNormals | kExportTangentFrame);
    // T x B = (1,0,0) x (0,0,1) = (0,-1,0), up to the stored quantisation.
    EXPECT_NEAR(mesh.VertexAt(0).normal.y, 1.0f, 1e-4f);
    // A sign of 1 keeps T x B as it is, while the sign 0 of vertex 0 negates it.
    EXPECT_NEAR(mesh.VertexAt(1).normal.y, -1.0f, 1e-4f);
    EXPECT_NEAR(mesh.VertexAt(1).tangent.x, 1.0f, 1e-4f);
    EXPECT_NEAR(mesh.VertexAt(1).binormal.z, 1.0f, 1e-4f);
}

TEST(BuildExportMesh, NormalWithFrameSetsTangentFlag) {
    const RawModel raw = OneStreamModel(12, [](std::string& b, int) {
        AddBytes(b, {128, 255, 128, 0});
        AddBytes(b, {128, 128, 255, 0});
        AddBytes(b, {255, 128, 128, 255});
    });
    ExportMesh mesh;
    ASSERT_TRUE(Build(raw,
                      {kPosition,
                       {0, VertexType::Ubyte4n, VertexUsage::Normal, 0},
                       {0, VertexType::Ubyte4n, VertexUsage::Binormal, 0},
                       {0, VertexType::Ubyte4n, VertexUsage::Tangent, 0}},
                      mesh));
    EXPECT_EQ(mesh.flags, kExportPositions | kExportNormals | kExportTangentFrame);
    // A stored normal takes precedence over the frame. T x B with sign 1 would give y = -1 here,
    // so the +1 can only come from the normal element.
    EXPECT_EQ(mesh.VertexAt(0).normal.y, 1.0f);
    EXPECT_EQ(mesh.VertexAt(0).binormal.z, 1.0f);
    EXPECT_EQ(mesh.VertexAt(0).tangent.x, 1.0f);
}

TEST(BuildExportMesh, UvChannelsByUsageIndex) {
    const RawModel raw = OneStreamModel(16, [](std::string& b, int v) {
        AddF32(b, 0.25f);
        AddF32(b, static_cast<float>(v));
        AddF32(b, 0.5f);
        AddF32(b, 0.75f);
    });
    ExportMesh mesh;
    ASSERT_TRUE(Build(raw,
                      {kPosition,
                       {0, VertexType::Float2, VertexUsage::Texcoord, 0},
                       {0, VertexType::Float2, VertexUsage::Texcoord, 2}},
                      mesh));
    // The usage index picks the channel, not the order of elements: the second element has index 2
    // and fills uv[2], while channel 1 stays zero and unflagged.
    EXPECT_EQ(mesh.flags, kExportPositions | ExportUvFlag(0) | ExportUvFlag(2));
    // Literal values pin the bits themselves, so renumbering the flags fails here even if the
    // constants still agree with each other.
    EXPECT_EQ(mesh.flags, 0x1u | 0x8u | 0x20u);
    EXPECT_EQ(mesh.VertexAt(1).uv[0].y, 1.0f);
    EXPECT_EQ(mesh.VertexAt(1).uv[1].x, 0.0f);
    EXPECT_EQ(mesh.VertexAt(1).uv[2].x, 0.5f);
    EXPECT_EQ(mesh.VertexAt(1).uv[2].y, 0.75f);
}

// Alpha is flagged only for the types here that store four components. Float3 and Short2n leave it
// at 0 with the flag clear, so a reader of the mesh can tell a missing alpha from a stored one.
TEST(BuildExportMesh, ColourAlphaDependsOnTheType) {
    struct Case {
        VertexType type;
        std::uint32_t stride;
        std::uint32_t flags;
        float alpha;
    } cases[] = {
        {VertexType::Float3, 12, kExportColour, 0.0f},
        {VertexType::Ubyte4n, 4, kExportColour | kExportColourAlpha, 1.0f},
        {VertexType::D3dcolor, 4, kExportColour | kExportColourAlpha, 1.0f},
        {VertexType::Float4, 16, kExportColour | kExportColourAlpha, 1.0f},
        {VertexType::Short2n, 4, kExportColour, 0.0f},
    };
    for (const Case& c : cases) {
        const RawModel raw = OneStreamModel(c.stride, [&](std::string& b, int) {
            // Each stored component decodes to 1, so an alpha of 0 in the result means that the
            // type did not supply it.
            if (c.type == VertexType::Float3 || c.type == VertexType::Float4) {
                for (std::uint32_t k = 0; k < c.stride / 4; ++k) AddF32(b, 1.0f);
            } else if (c.type == VertexType::Short2n) {
                AddS16(b, 32767);
                AddS16(b, 32767);
            } else {
                AddBytes(b, {255, 255, 255, 255});
            }
        });
        ExportMesh mesh;
        ASSERT_TRUE(Build(raw, {kPosition, {0, c.type, VertexUsage::Color, 0}}, mesh));
        EXPECT_EQ(mesh.flags, kExportPositions | c.flags) << static_cast<int>(c.type);
        EXPECT_EQ(mesh.VertexAt(0).colour.x, 1.0f);
        EXPECT_EQ(mesh.VertexAt(0).colour.w, c.alpha) << static_cast<int>(c.type);
    }
}

// Blend indices (Ubyte4) and weights (Ubyte4n), one draw call over all three vertices.
RawModel SkinnedModel(std::uint32_t paletteSize, std::array<int, 3> firstSlots) {
    RawModel raw = OneStreamModel(
        8,
        [&](std::string& b, int v) {
            // The first slot varies by vertex and the other three are 3, 0 and 1. All the weight
            // is on the first, as 255 decodes to 1.
            AddBytes(b, {firstSlots[static_cast<std::size_t>(v)], 3, 0, 1});
            AddBytes(b, {255, 0, 0, 0});
        },
        paletteSize, 1);
    // Word 1 is the first bone-map entry, word 2 the number of entries, word 3 the palette base,
    // and words 5 and 6 the first vertex and the vertex count. This call places two entries from
    // slot 2 on and covers vertices 0 to 2.
    raw.drawCalls = {{0, 0, 2, 2, 0, 0, 3, 0, 0}};
    // The high half of an entry is a slot relative to the draw call's palette base, the low half
    // is the bone.
    raw.boneMap = {0x00000007u, 0x00010009u};  // slot 0 -> bone 7, slot 1 -> bone 9
    // Ten bones are the fewest that make bone 9 valid; with nine the mesh fails.
    raw.bones.resize(10);
    return raw;
}

// The order has to match the bytes SkinnedModel appends: indices at offset 12 and weights at 16.
const titlegen::VertexLayout kSkinnedLayout = {kPosition,
                                               {0, VertexType::Ubyte4, VertexUsage::BlendIndices, 0},
                                               {0, VertexType::Ubyte4n, VertexUsage::BlendWeight, 0}};

TEST(BuildExportMesh, SkinnedBonesResolveThroughThePalette) {
    ExportMesh mesh;
    ASSERT_TRUE(Build(SkinnedModel(4, {2, 0, 3}), kSkinnedLayout, mesh, kPropertySkinned));
    EXPECT_EQ(mesh.flags, kExportPositions | kExportInfluences);
    // Palette base 2: slot 0 lands at 2 (bone 7), slot 1 at 3 (bone 9); unfilled slots give 0.
    EXPECT_EQ(mesh.VertexAt(0).influences[0].bone, 7);
    // This vertex names slot 0, which lies below the palette base of 2 and was never filled.
    EXPECT_EQ(mesh.VertexAt(1).influences[0].bone, 0);
    EXPECT_EQ(mesh.VertexAt(2).influences[0].bone, 9);
    EXPECT_EQ(mesh.VertexAt(0).influences[1].bone, 9);
    // Zero weights are resolved like the others.
    EXPECT_EQ(mesh.VertexAt(0).influences[3].bone, 0);
    EXPECT_EQ(mesh.VertexAt(0).influences[3].weight, 0.0f);
    EXPECT_EQ(mesh.VertexAt(0).influences[0].weight, 1.0f);
}

// The palette is filled once per mesh: a later draw call without entries of its own resolves
// through what earlier ones placed.
TEST(BuildExportMesh, PaletteIsNotClearedBetweenDrawCalls) {
    RawModel raw = SkinnedModel(4, {2, 1, 3});
    raw.meshes[0].header[1] = 2;
    // The first call fills slots 2 and 3 and covers vertex 0 only. The second brings no entries
    // and covers vertex 2, whose slot 3 still holds bone 9 from the first call.
    raw.drawCalls = {{0, 0, 2, 2, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 2, 1, 0, 0}};
    ExportMesh mesh;
    ASSERT_TRUE(Build(raw, kSkinnedLayout, mesh, kPropertySkinned));
    EXPECT_EQ(mesh.VertexAt(0).influences[0].bone, 7);
    EXPECT_EQ(mesh.VertexAt(1).influences[0].bone, 1);  // covered by neither draw call: the slot stays
    EXPECT_EQ(mesh.VertexAt(2).influences[0].bone, 9);
}

// The rigid path takes its bone from the binormal, which this layout does not have. With both
// properties set, the influences must equal those of a build with the skinned property alone.
TEST(BuildExportMesh, SkinnedWinsOverRigid) {
    ExportMesh both, skinned;
    ASSERT_TRUE(Build(SkinnedModel(4, {2, 0, 3}), kSkinnedLayout, both, kPropertySkinned | kPropertyRigidSkinned));
    ASSERT_TRUE(Build(SkinnedModel(4, {2, 0, 3}), kSkinnedLayout, skinned, kPropertySkinned));
    for (std::uint32_t v = 0; v < 3; ++v)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(both.VertexAt(v).influences[j].bone, skinned.VertexAt(v).influences[j].bone);
}

// Blend elements in the layout are not enough to produce influences: the properties passed to the
// builder decide, and without a skin property neither the flag nor the values are set.
TEST(BuildExportMesh, WithoutSkinPropertyInfluencesStayInitial) {
    ExportMesh mesh;
    ASSERT_TRUE(Build(SkinnedModel(4, {2, 0, 3}), kSkinnedLayout, mesh, 0));
    EXPECT_EQ(mesh.flags, kExportPositions);
    EXPECT_EQ(mesh.VertexAt(0).influences[0].bone, -1);
}

TEST(BuildExportMesh, RigidBoneComesFromTheBinormalsFourthComponent) {
    RawModel raw = OneStreamModel(
        4,
        [](std::string& b, int v) {
            // The fourth byte is the slot as a whole number. The type is normalised and decodes 1
            // to 1/255, so the builder has to scale it back to reach slot 1.
            AddBytes(b, {128, 128, 255, v == 1 ? 1 : 0});
        },
        2, 1);
    // Two entries from palette base 0, so slots 0 and 1 hold bones 5 and 6.
    raw.drawCalls = {{0, 0, 2, 0, 0, 0, 3, 0, 0}};
    raw.boneMap = {0x00000005u, 0x00010006u};
    raw.bones.resize(7);
    ::testing::internal::CaptureStderr();
    ExportMesh mesh;
    const bool ok =
        Build(raw, {kPosition, {0, VertexType::Ubyte4n, VertexUsage::Binormal, 0}}, mesh, kPropertyRigidSkinned);
    // The capture ends before the first assertion, since an ASSERT that fails returns from the
    // test at once and would leave stderr redirected.
    const std::string diagnostics = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ok);
    // A binormal without a tangent makes no frame, so neither the normals flag nor the frame flag
    // appears.
    EXPECT_EQ(mesh.flags, kExportPositions | kExportInfluences);
    EXPECT_EQ(mesh.VertexAt(0).influences[0].bone, 5);
    EXPECT_EQ(mesh.VertexAt(0).influences[0].weight, 1.0f);
    EXPECT_EQ(mesh.VertexAt(1).influences[0].bone, 6);
    // The unused influences of a rigid vertex are bone 0 with weight 0, not the -1 that a mesh
    // without skinning keeps.
    for (int j = 1; j < 4; ++j) {
        EXPECT_EQ(mesh.VertexAt(1).influences[j].bone, 0);
        EXPECT_EQ(mesh.VertexAt(1).influences[j].weight, 0.0f);
    }
    // While it fills the palette for a rigid mesh, the builder writes each slot and its bone to
    // stderr, one pair a line.
    EXPECT_NE(diagnostics.find("0 - 5\n1 - 6\n"), std::string::npos) << diagnostics;
}

// Each case takes away one thing the builder needs: an index size of 2 or 4, or a position with
// usage index 0 that lies inside a stream the mesh has. In the stride case, the Float4 normal
// takes bytes 0 to 15, so the position would start at 16 in a vertex of 12 bytes.
TEST(BuildExportMesh, FailsWithoutUsableInput) {
    struct Case {
        const char* what;
        titlegen::VertexLayout layout;
        std::uint32_t indexSize;
    } cases[] = {
        {"index size 1", {kPosition}, 1},
        {"index size 3", {kPosition}, 3},
        {"empty layout", {}, 2},
        {"no position", {{0, VertexType::Float3, VertexUsage::Normal, 0}}, 2},
        {"position 1 only", {{0, VertexType::Float3, VertexUsage::Position, 1}}, 2},
        {"position beyond the stride",
         {{0, VertexType::Float4, VertexUsage::Normal, 0}, {0, VertexType::Float3, VertexUsage::Position, 0}},
         2},
        {"position in a missing stream", {{1, VertexType::Float3, VertexUsage::Position, 0}}, 2},
    };
    for (const Case& c : cases) {
        RawModel raw = OneStreamModel(0, [](std::string&, int) {});
        raw.meshes[0].header[5] = c.indexSize;
        // The index bytes change along with the index size, so the file still holds three whole
        // indices and loads; the refusal then comes from the builder.
        raw.meshes[0].indexBytes = std::string(c.indexSize * 3, '\0');
        ExportMesh mesh;
        EXPECT_FALSE(Build(raw, c.layout, mesh)) << c.what;
        EXPECT_EQ(mesh.vertexCount, 0u) << c.what;
        EXPECT_EQ(mesh.indexCount, 0u) << c.what;
        EXPECT_EQ(mesh.flags, 0u) << c.what;
        // Null arrays, not just zero counts, show that a failed build leaves nothing half filled
        // behind.
        EXPECT_EQ(mesh.positions.Data(), nullptr) << c.what;
        EXPECT_EQ(mesh.indices.Data(), nullptr) << c.what;
    }
    LoadedModel loaded;
    ASSERT_TRUE(testing::LoadModel(titlegen::WriteRawModel(OneStreamModel(0, [](std::string&, int) {})), loaded));
    ExportMesh mesh;
    // Called directly because Build always passes a layout, and a null one has to fail too.
    EXPECT_FALSE(BuildExportMesh(mesh, loaded.model, loaded.model.meshes[0], nullptr, 0));
}

TEST(BuildExportMesh, FourByteIndicesAreCopied) {
    RawModel raw = OneStreamModel(0, [](std::string&, int) {});
    raw.meshes[0].header[5] = 4;
    // Little-endian 2, 1 and 0x10000. The explicit length is needed because the string contains
    // zero bytes.
    raw.meshes[0].indexBytes = std::string("\x02\x00\x00\x00\x01\x00\x00\x00\x00\x00\x01\x00", 12);
    ExportMesh mesh;
    ASSERT_TRUE(Build(raw, {kPosition}, mesh));
    EXPECT_EQ(mesh.indices[0], 2u);
    // This value does not fit in 16 bits, so it would come out as 0 if the indices were narrowed
    // on the way.
    EXPECT_EQ(mesh.indices[2], 0x10000u);
}

// The data breaks a limit of the bone palette: the builder fails instead of reading or writing
// outside its arrays.
TEST(BuildExportMesh, FailsOnBonePaletteDataOutsideItsLimits) {
    struct Case {
        const char* what;
        void (*change)(RawModel&);
    } cases[] = {
        {"palette of size 0", [](RawModel& m) { m.meshes[0].header[2] = 0; }},
        {"slot not below the palette size", [](RawModel& m) { m.meshes[0].header[2] = 3; }},
        {"bone-map entries beyond the bone map", [](RawModel& m) { m.drawCalls[0][2] = 3; }},
        {"first bone-map entry far away", [](RawModel& m) { m.drawCalls[0][1] = 0xFFFFFFFF; }},
        {"draw call vertices beyond the mesh", [](RawModel& m) { m.drawCalls[0][6] = 4; }},
        {"draw call range wrapping around",
         [](RawModel& m) {
             // In 32 bits 0xFFFFFFFF + 2 is 1, so comparing the sum with the three vertices would
             // accept this range. The check has to be made without the addition wrapping.
             m.drawCalls[0][5] = 0xFFFFFFFF;
             m.drawCalls[0][6] = 2;
         }},
    };
    for (const Case& c : cases) {
        // Unchanged, this model builds, as the palette test above shows, so each failure is due to
        // the one change. With a palette of 3, for example, the second entry would land at 2 + 1 =
        // 3, just past the end, and the vertices name slot 3 as well.
        RawModel raw = SkinnedModel(4, {2, 0, 3});
        c.change(raw);
        ExportMesh mesh;
        EXPECT_FALSE(Build(raw, kSkinnedLayout, mesh, kPropertySkinned)) << c.what;
        EXPECT_EQ(mesh.vertexCount, 0u) << c.what;
    }
}

TEST(BuildExportMesh, NegativeSlotFails) {
    RawModel raw = OneStreamModel(
        12,
        [](std::string& b, int v) {
            // Short4 is signed and can hold -1, which the unsigned Ubyte4 used elsewhere cannot.
            // Only the last vertex has the negative slot.
            AddS16(b, v == 2 ? -1 : 0);
            AddS16(b, 0);
            AddS16(b, 0);
            AddS16(b, 0);
            AddBytes(b, {255, 0, 0, 0});
        },
        4, 1);
    raw.drawCalls = {{0, 0, 0, 0, 0, 0, 3, 0, 0}};
    ExportMesh mesh;
    EXPECT_FALSE(Build(raw,
                       {kPosition,
                        {0, VertexType::Short4, VertexUsage::BlendIndices, 0},
                        {0, VertexType::Ubyte4n, VertexUsage::BlendWeight, 0}},
                       mesh, kPropertySkinned));
}

TEST(BuildExportMesh, DrawCallsTheModelLacksAreSkipped) {
    RawModel raw = SkinnedModel(4, {2, 0, 3});
    raw.meshes[0].header[0] = 1;  // first draw call 1 of a model with one
    ExportMesh mesh;
    ASSERT_TRUE(Build(raw, kSkinnedLayout, mesh, kPropertySkinned));
    // With its only draw call skipped, no vertex is resolved, and the stored slots stand as bone
    // numbers. The build succeeds because the model's ten bones include them.
    EXPECT_EQ(mesh.VertexAt(0).influences[0].bone, 2);  // left as the slot number
}

// A palette larger than 65536 slots, with a vertex naming slot 70000 and an entry placed there.
TEST(BuildExportMesh, LargePalettesResolveHighSlots) {
    RawModel raw = OneStreamModel(
        20,
        [](std::string& b, int v) {
            // The slots are stored as floats because neither a byte nor a 16-bit integer can hold
            // 70000.
            AddF32(b, v == 0 ? 70000.0f : 3.0f);
            AddF32(b, 0);
            AddF32(b, 0);
            AddF32(b, 0);
            AddBytes(b, {255, 0, 0, 0});
        },
        100000, 1);
    raw.drawCalls = {{0, 0, 2, 69999, 0, 0, 3, 0, 0}};
    raw.boneMap = {0x00000004u, 0x00010002u};  // slot 0 -> 69999, slot 1 -> 70000
    raw.bones.resize(5);
    ExportMesh mesh;
    ASSERT_TRUE(Build(raw,
                      {kPosition,
                       {0, VertexType::Float4, VertexUsage::BlendIndices, 0},
                       {0, VertexType::Ubyte4n, VertexUsage::BlendWeight, 0}},
                      mesh, kPropertySkinned));
    // Slots cut to 16 bits would turn 70000 into 4464, which no entry fills, and the bone would
    // come out as 0 instead of 2.
    EXPECT_EQ(mesh.VertexAt(0).influences[0].bone, 2);
    EXPECT_EQ(mesh.VertexAt(1).influences[0].bone, 0);
}

// Influences come out naming bones of the model or the mesh fails: a bone-map entry beyond the
// bones, a slot no entry filled (bone 0) in a model without bones, or the slot of a vertex that
// no draw call covers.
TEST(BuildExportMesh, InfluencesNamingNoBoneOfTheModelFail) {
    ExportMesh mesh;
    RawModel tooFewBones = SkinnedModel(4, {2, 0, 3});
    tooFewBones.bones.resize(9);  // the entry for slot 1 names bone 9
    EXPECT_FALSE(Build(tooFewBones, kSkinnedLayout, mesh, kPropertySkinned));
    EXPECT_EQ(mesh.vertexCount, 0u);

    RawModel noBones = SkinnedModel(4, {2, 0, 3});
    noBones.boneMap.clear();
    // One draw call covers the three vertices but brings no entries, so each slot resolves to bone
    // 0. That needs a model with at least one bone, which is why a single bone added below is
    // enough.
    noBones.drawCalls = {{0, 0, 0, 0, 0, 0, 3, 0, 0}};
    noBones.bones.clear();
    EXPECT_FALSE(Build(noBones, kSkinnedLayout, mesh, kPropertySkinned));
    noBones.bones.resize(1);
    EXPECT_TRUE(Build(noBones, kSkinnedLayout, mesh, kPropertySkinned));
    EXPECT_EQ(mesh.VertexAt(1).influences[0].bone, 0);

    // Vertices no draw call covers keep their slots (2, 0 and 3 here), which name no bone of a
    // model with two.
    RawModel uncovered = SkinnedModel(4, {2, 0, 3});
    uncovered.meshes[0].header[1] = 0;  // no draw calls
    uncovered.bones.resize(2);
    EXPECT_FALSE(Build(uncovered, kSkinnedLayout, mesh, kPropertySkinned));
    // The highest slot stored in these vertices is 3, so four bones are just enough.
    uncovered.bones.resize(4);
    EXPECT_TRUE(Build(uncovered, kSkinnedLayout, mesh, kPropertySkinned));
}

// A skinned mesh of `vertices` vertices whose first draw call covers the first `covered`: vertex
// v names slot slotOf(v) first, then slots 1 and 0; slot 0 holds bone 1 and slot 1 bone 2.
template <class SlotOf>
RawModel LargeSkinnedModel(std::uint32_t vertices, std::uint32_t covered, SlotOf slotOf) {
    std::string bytes;
    for (std::uint32_t v = 0; v < vertices; ++v) {
        AddF32(bytes, static_cast<float>(v));
        AddF32(bytes, 0.0f);
        AddF32(bytes, 0.0f);
        AddBytes(bytes, {slotOf(v), 1, 0, 0});
        // 128 + 64 + 63 is 255, so the decoded weights add up to 1.
        AddBytes(bytes, {128, 64, 63, 0});
    }
    RawModel raw;
    // The stride of 20 is 12 bytes of position, 4 of slots and 4 of weights. One triangle is
    // enough, as only the vertex data matters here.
    raw.meshes.push_back(titlegen::MakeRawMesh({RawStream{20, bytes}}, vertices, 2, Indices16({0, 1, 2}), 0, 1, 4));
    raw.drawCalls = {{0, 0, 2, 0, 0, 0, covered, 0, 0}};
    raw.boneMap = {0x00000001u, 0x00010002u};
    raw.bones.resize(3);
    return raw;
}

// Large meshes resolve their influences in runs side by side: every run resolves through the
// palette, and a bad slot or an uncovered vertex naming no bone far into a later run still fails
// the whole mesh.
TEST(BuildExportMesh, LargeMeshesResolveAndFailInEveryRun) {
    constexpr std::uint32_t kVertices = 100000;
    ExportMesh mesh;
    ASSERT_TRUE(Build(LargeSkinnedModel(kVertices, kVertices, [](std::uint32_t v) { return static_cast<int>(v % 2); }),
                      kSkinnedLayout, mesh, kPropertySkinned));
    // The samples lie at the start, in the middle, just above 65536 and at the very end, so they
    // are spread over the runs. Odd vertices name slot 1 and so bone 2, even ones slot 0 and bone
    // 1.
    for (const std::uint32_t v : {0u, 1u, 40000u, 65537u, kVertices - 1}) {
        EXPECT_EQ(mesh.VertexAt(v).influences[0].bone, static_cast<std::int32_t>(1 + v % 2)) << v;
        EXPECT_EQ(mesh.VertexAt(v).influences[1].bone, 2) << v;
        EXPECT_EQ(mesh.VertexAt(v).influences[2].bone, 1) << v;
    }

    // Slot 5 is past the palette of 4, though it would name a bone of the model if left as it is.
    RawModel badSlot = LargeSkinnedModel(kVertices, kVertices, [](std::uint32_t v) { return v == 90000 ? 5 : 0; });
    badSlot.bones.resize(8);
    EXPECT_FALSE(Build(badSlot, kSkinnedLayout, mesh, kPropertySkinned));

    // Vertex 95,000 is covered by no draw call and keeps slot 3: a bone only of a model with four.
    const auto uncovered = [](std::uint32_t v) { return v == 95000 ? 3 : 0; };
    // The draw call covers vertices 0 to 49999. The model has three bones at first, 0 to 2, so the
    // slot 3 left in vertex 95000 names none of them.
    RawModel raw = LargeSkinnedModel(kVertices, 50000, uncovered);
    EXPECT_FALSE(Build(raw, kSkinnedLayout, mesh, kPropertySkinned));
    raw.bones.resize(4);
    ASSERT_TRUE(Build(raw, kSkinnedLayout, mesh, kPropertySkinned));
    EXPECT_EQ(mesh.VertexAt(95000).influences[0].bone, 3);
    // This is the last vertex covered: its slot 0 has become bone 1, where an uncovered vertex
    // would still show 0.
    EXPECT_EQ(mesh.VertexAt(49999).influences[0].bone, 1);
}

// Elements of size zero decode to zeros from no bytes at all; a layout that gives them for every
// usage must not make each byte of the streams cost a hundred times as much. What reading and
// assembling the model asks of the allocation table stays within 16 times the model's size.
TEST(BuildExportMesh, ElementsOfSizeZeroCostNoMoreThanTheStreamsHold) {
    constexpr std::uint32_t kVertices = 100000;
    titlegen::VertexLayout zeroSized;
    const VertexUsage usages[] = {VertexUsage::Position,    VertexUsage::Normal, VertexUsage::Binormal,
                                  VertexUsage::Tangent,     VertexUsage::Color,  VertexUsage::BlendWeight,
                                  VertexUsage::BlendIndices};
    // Udec3 here and Dec3n below take no bytes in the stream, so the layout can name them for each
    // usage without passing the stride of 1.
    for (VertexUsage usage : usages) zeroSized.push_back({0, VertexType::Udec3, usage, 0});
    for (std::uint32_t k = 0; k < 8; ++k) zeroSized.push_back({0, VertexType::Dec3n, VertexUsage::Texcoord, k});

    struct Case {
        const char* what;
        std::uint32_t stride;
        titlegen::VertexLayout layout;
        bool builds;
    };
    const Case cases[] = {
        {"every usage of size zero over one byte a vertex", 1, zeroSized, false},
        {"an honest position", 12, {kPosition}, true},
    };
    for (const Case& c : cases) {
        RawModel raw;
        raw.meshes.push_back(
            titlegen::MakeRawMesh({RawStream{c.stride, std::string(std::size_t{c.stride} * kVertices, '\1')}},
                                  kVertices, 2, Indices16({0, 1, 2})));
        const std::string file = titlegen::WriteRawModel(raw);
        InputLayout layout = MakeLayout(c.layout);
        ExportMesh mesh;
        std::size_t cost = 0;
        bool built = false;
        {
            // Declared before `loaded` and so destroyed after it: the model is read and released
            // while the counter exists. The cost is taken inside the scope and covers both reading
            // and building.
            test::CountingAllocator counter;
            LoadedModel loaded;
            ASSERT_TRUE(testing::LoadModel(file, loaded)) << c.what;
            built = BuildExportMesh(mesh, loaded.model, loaded.model.meshes[0], &layout, kPropertySkinned);
            cost = counter.Bytes();
        }
        EXPECT_EQ(built, c.builds) << c.what;
        // The limit grows with the file, not with the vertex count. For the one-byte stream it is
        // about 1.6 MB, while three-float arrays for position and normal alone would take 2.4 MB
        // at 100000 vertices. The honest position has 1.2 MB of data and so a limit of about 19
        // MB.
        EXPECT_LE(cost, 16 * file.size()) << c.what;
    }
}

TEST(BuildExportMesh, MeshWhoseStreamsHoldNoBytesForItsVerticesFails) {
    // A zero-sized position type in a stream of stride 0: a billion vertices from no data.
    RawModel raw;
    // The vertex count is only a number in the header, with no stream bytes behind it. Arrays
    // sized from it would need 12 GB for the positions alone, so the builder has to refuse.
    raw.meshes.push_back(titlegen::MakeRawMesh({RawStream{0, ""}}, 1000000000, 2, ""));
    ExportMesh mesh;
    EXPECT_FALSE(Build(raw, {{0, VertexType::Udec3, VertexUsage::Position, 0}}, mesh));
}

// Plays an exhausted heap: each request returns null.
void* FailingAllocate(std::size_t) { return nullptr; }

TEST(BuildExportMesh, OutOfMemoryLeavesTheMeshEmpty) {
    LoadedModel loaded;
    ASSERT_TRUE(testing::LoadModel(titlegen::WriteRawModel(OneStreamModel(0, [](std::string&, int) {})), loaded));
    InputLayout layout = MakeLayout({kPosition});
    ExportMesh mesh;
    // Installed only after the model and the layout exist, so the builder's own requests are the
    // ones that fail.
    const AllocatorPair previous = SetAllocator({FailingAllocate, nullptr});
    const bool ok = BuildExportMesh(mesh, loaded.model, loaded.model.meshes[0], &layout, 0);
    // Put back before the checks and before `loaded` and `layout` are destroyed, because the
    // failing pair has a null second entry and is meant for the one call above.
    SetAllocator(previous);
    EXPECT_FALSE(ok);
    EXPECT_EQ(mesh.vertexCount, 0u);
    EXPECT_EQ(mesh.indexCount, 0u);
}

// The generated humanoid comes back with its positions, unit normals and the bones it was
// weighted to.
TEST(BuildExportMesh, GeneratedCharacterDecodes) {
    const auto bones = titlegen::HumanoidBones();
    const titlegen::ShapeMesh shape = titlegen::HumanoidMesh(bones);
    titlegen::MeshData data;
    data.layout = {kPosition,
                   {0, VertexType::Ubyte4n, VertexUsage::Normal, 0},
                   {0, VertexType::Ubyte4n, VertexUsage::Tangent, 0},
                   {1, VertexType::Float16_2, VertexUsage::Texcoord, 0},
                   {1, VertexType::Float16_2, VertexUsage::Texcoord, 1},
                   {1, VertexType::Ubyte4, VertexUsage::BlendIndices, 0},
                   {1, VertexType::Ubyte4n, VertexUsage::BlendWeight, 0}};
    data.vertices = titlegen::ToMeshVertices(shape, 2);
    data.indices = shape.indices;
    // The palette lists the bones in reverse, so resolution is visible.
    std::vector<std::uint16_t> palette;
    // Counts down from the last bone, so slot s holds bone n - 1 - s. Testing before the decrement
    // lets the unsigned index stop after 0.
    for (std::size_t i = bones.size(); i-- > 0;) palette.push_back(static_cast<std::uint16_t>(i));
    data.drawCalls = {titlegen::DrawAll(shape.VertexCount(), palette)};
    // Mirrors the stored slots in the same way, so the two reversals cancel: with 20 bones, bone 3
    // is stored as slot 16, and slot 16 holds bone 3. Slots left unresolved would show the
    // mirrored number and fail the check below.
    for (auto& slots : data.vertices.blendIndices)
        for (auto& s : slots) s = static_cast<std::uint8_t>(bones.size() - 1 - s);
    titlegen::ModelData model;
    model.meshes = {data};
    model.bones = titlegen::ToModelBones(bones);
    std::string bytes, error;
    ASSERT_TRUE(titlegen::WriteModel(model, bytes, error)) << error;
    LoadedModel loaded;
    ASSERT_TRUE(testing::LoadModel(bytes, loaded));
    InputLayout layout = MakeLayout(data.layout);
    ExportMesh mesh;
    ASSERT_TRUE(BuildExportMesh(mesh, loaded.model, loaded.model.meshes[0], &layout, kPropertySkinned));
    // The tangent comes without a binormal and there is a stored normal, so the tangent-frame flag
    // stays clear.
    EXPECT_EQ(mesh.flags, kExportPositions | kExportNormals | ExportUvFlag(0) | ExportUvFlag(1) | kExportInfluences);
    ASSERT_EQ(mesh.vertexCount, shape.VertexCount());
    for (std::uint32_t v = 0; v < mesh.vertexCount; ++v) {
        const ExportVertex& e = mesh.VertexAt(v);
        // Positions are stored as full floats and have to match exactly. Normals are bytes with
        // steps of 2 / 255, about 0.008, and UVs are half floats, so those get a tolerance.
        ASSERT_EQ(e.position.x, shape.positions[v].x);
        ASSERT_NEAR(Length(e.normal), 1.0f, 1e-5f);
        ASSERT_NEAR(e.normal.y, shape.normals[v].y, 0.02f);
        ASSERT_NEAR(e.uv[1].x, 2 * shape.uvs[v].x, 0.01f);
        ASSERT_EQ(e.influences[0].bone, shape.bones[v][0]);
        float sum = 0;
        for (const BoneInfluence& i : e.influences) sum += i.weight;
        // Each weight is one byte with steps of 1/255, so the sum can miss 1 by a few steps; 0.02
        // is about five.
        ASSERT_NEAR(sum, 1.0f, 0.02f);
    }
}

}  // namespace
// A mesh large enough to decode on several threads: every vertex, including those on either
// side of where the work is cut, holds its own position, UV and resolved bones.
TEST(BuildExportMesh, LargeMeshDecodesEveryVertex) {
    // An odd count, so cutting the work into two or four equal runs leaves a remainder, and the
    // last vertex is checked too.
    constexpr std::uint32_t kVertices = 300001;
    titlegen::MeshData data;
    data.layout = {kPosition,
                   {0, VertexType::Float2, VertexUsage::Texcoord, 0},
                   {1, VertexType::Ubyte4, VertexUsage::BlendIndices, 0},
                   {1, VertexType::Ubyte4n, VertexUsage::BlendWeight, 0}};
    data.vertices.uvs.resize(1);
    // Each attribute follows the vertex number with its own period: x is v itself, exact in a
    // float at this size, the UV repeats after 1000 and the slot after 3. A vertex written to the
    // wrong place therefore shows.
    for (std::uint32_t v = 0; v < kVertices; ++v) {
        data.vertices.positions.push_back({static_cast<float>(v), 0, 0});
        data.vertices.uvs[0].push_back({0, static_cast<float>(v % 1000)});
        data.vertices.blendIndices.push_back({static_cast<std::uint8_t>(v % 3), 0, 0, 0});
        data.vertices.blendWeights.push_back({1, 0, 0, 0});
    }
    // The last index, 300000, does not fit in two bytes.
    data.indexSize = 4;
    data.indices = {0, 1, kVertices - 1};
    // Slots 0, 1 and 2 hold bones 4, 5 and 6, which is why the model gets seven bones below.
    data.drawCalls = {titlegen::DrawAll(kVertices, {4, 5, 6})};
    titlegen::ModelData model;
    model.meshes = {data};
    for (int b = 0; b < 7; ++b) model.bones.push_back(titlegen::BoneAt("B" + std::to_string(b), 0, 0, 0));
    std::string bytes, error;
    ASSERT_TRUE(titlegen::WriteModel(model, bytes, error)) << error;
    LoadedModel loaded;
    ASSERT_TRUE(testing::LoadModel(bytes, loaded));
    InputLayout layout = MakeLayout(data.layout);
    ExportMesh mesh;
    ASSERT_TRUE(BuildExportMesh(mesh, loaded.model, loaded.model.meshes[0], &layout, kPropertySkinned));
    ASSERT_EQ(mesh.vertexCount, kVertices);
    for (std::uint32_t v = 0; v < kVertices; ++v) {
        // ASSERT stops at the first wrong vertex, where EXPECT could print hundreds of thousands
        // of failures.
        ASSERT_EQ(mesh.positions[v].x, static_cast<float>(v)) << v;
        ASSERT_EQ(mesh.uvs[0][v].y, static_cast<float>(v % 1000)) << v;
        // Influences lie in one flat array with a fixed number per vertex, so the first one of
        // vertex v is at v times that number. Vertex 5 names slot 5 % 3 = 2 and has to show bone
        // 6.
        ASSERT_EQ(mesh.influences[v * kExportInfluencesPerVertex].bone, static_cast<std::int32_t>(4 + v % 3)) << v;
    }
    EXPECT_EQ(mesh.indices[2], kVertices - 1);
}

}  // namespace tarvox
