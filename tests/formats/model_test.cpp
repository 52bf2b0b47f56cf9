#include "formats/model.h"

#include <gtest/gtest.h>
#include <string>

#include "buffer_of.h"
#include "foundation/allocation.h"
#include "titlegen/model_writer.h"
#include "titlegen/palette_writer.h"

namespace tarvox {
namespace {

using testing::BufferOf;
using titlegen::RawModel;
using titlegen::RawStream;

// Packs each index low byte first, so {0, 1, 2} becomes 00 00 01 00 02 00 and 258 would become 02
// 01. Values must fit 16 bits, since higher bits are dropped.
std::string IndexBytes16(std::initializer_list<int> indices) {
    std::string out;
    for (int i : indices) {
        out.push_back(static_cast<char>(i & 0xFF));
        out.push_back(static_cast<char>(i >> 8));
    }
    return out;
}

// A palette, a mesh of three vertices in two streams, a mesh with no streams, two draw calls,
// three bone-map entries and three bones.
RawModel SampleModel() {
    RawModel m;
    titlegen::PaletteData palette;
    palette.textures = {"crate.dds"};
    palette.materials = {titlegen::MaterialNamed("Static", "crate.dds"), titlegen::MaterialNamed("Static")};
    m.palette = titlegen::WritePalette(palette);
    m.bounds = {-1, -2, -3, 4, 5, 6};
    // Sizes must agree: 3 vertices times strides 4 and 2 give the 12 and 6 stream bytes, and 3
    // indices of 2 bytes give 6. The last three arguments are read back as first draw call 0, draw
    // call count 2 and bone palette size 8.
    m.meshes.push_back(titlegen::MakeRawMesh({RawStream{4, std::string(12, 'a')}, RawStream{2, "bbbbbb"}}, 3, 2,
                                             IndexBytes16({0, 1, 2}), 0, 2, 8));
    m.meshes[0].header[3] = 77;
    // The explicit length keeps the zero bytes; without it the string would end after its first
    // byte and the single 4-byte index would be short.
    m.meshes.push_back(titlegen::MakeRawMesh({}, 0, 4, std::string("\x01\x00\x00\x00", 4)));
    m.drawCalls = {{1, 0, 2, 0, 4, 0, 3, 7, 8}, {9, 2, 1, 2, 0, 1, 2, 0, 0}};
    // The low half of an entry is the bone and the high half the slot: 0x00010002 is slot 1, bone
    // 2. The entries name bones 2, 2 and 0, leaving bone 1 unreferenced.
    m.boneMap = {0x00000002u, 0x00010002u, 0x00000000u};
    for (int b = 0; b < 3; ++b) {
        titlegen::RawBone bone;
        bone.nameHash = 100u + b;
        bone.transform = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, static_cast<float>(7 + b)};
        bone.bounds = {0, 0, 0, 1, 1, static_cast<float>(b)};
        m.bones.push_back(bone);
    }
    return m;
}

ReadResult Read(const std::string& bytes, Model& model, MaterialPalette& palette) {
    ByteBuffer buffer = BufferOf(bytes);
    return ReadModel(model, buffer, palette);
}

// The 52 bytes are 12 ahead of the bounds, 24 for six floats and four 4-byte counts, all zero.
// With no palette bytes the palette argument must stay untouched, which the texture added
// beforehand shows.
TEST(ReadModel, SmallestModelIsFiftyTwoBytesAndLeavesThePaletteAlone) {
    RawModel raw;
    raw.bounds = {1, 2, 3, 4, 5, 6};
    const std::string bytes = titlegen::WriteRawModel(raw);
    ASSERT_EQ(bytes.size(), 52u);
    Model model;
    MaterialPalette palette;
    palette.textures.emplace_back().hash = 42;  // would be emptied by a palette read
    ASSERT_TRUE(Read(bytes, model, palette));
    EXPECT_EQ(palette.textures.size(), 1u);
    EXPECT_TRUE(model.meshes.empty());
    EXPECT_TRUE(model.bones.empty());
    EXPECT_EQ(model.bounds[0], 1.0f);
    EXPECT_EQ(model.bounds[5], 6.0f);
}

// Blocks of no bytes (a stream of a mesh without vertices, an empty palette and index list)
// read as empty; nothing is copied from or into them.
TEST(ReadModel, EmptyBlocksReadAsEmpty) {
    RawModel raw;
    raw.meshes.push_back(titlegen::MakeRawMesh({RawStream{12, std::string()}}, 0, 2, std::string()));
    Model model;
    MaterialPalette palette;
    ASSERT_TRUE(Read(titlegen::WriteRawModel(raw), model, palette).Ok());
    ASSERT_EQ(model.meshes.size(), 1u);
    ASSERT_EQ(model.meshes[0].streams.size(), 1u);
    EXPECT_EQ(model.meshes[0].streams[0].data.Size(), 0u);
    EXPECT_EQ(model.meshes[0].indices.Size(), 0u);
    DestroyModel(model);
}

TEST(ReadModel, ReadsEverySection) {
    Model model;
    MaterialPalette palette;
    ASSERT_TRUE(Read(titlegen::WriteRawModel(SampleModel()), model, palette));

    ASSERT_EQ(palette.materials.size(), 2u);
    ASSERT_EQ(palette.textures.size(), 1u);

    ASSERT_EQ(model.meshes.size(), 2u);
    const ModelMesh& mesh = model.meshes[0];
    EXPECT_EQ(mesh.meshIndex, 0u);
    EXPECT_EQ(mesh.vertexCount, 3u);
    EXPECT_EQ(mesh.firstDrawCall, 0u);
    EXPECT_EQ(mesh.drawCallCount, 2u);
    EXPECT_EQ(mesh.BonePaletteSize(), 8u);
    EXPECT_EQ(mesh.header[3], 77u);
    ASSERT_EQ(mesh.streams.size(), 2u);
    EXPECT_EQ(mesh.streams[1].streamIndex, 1u);
    EXPECT_EQ(mesh.streams[1].stride, 2u);
    EXPECT_EQ(mesh.streams[1].byteSize, 6u);
    ASSERT_EQ(mesh.streams[1].data.Size(), 6u);
    EXPECT_EQ(mesh.streams[1].data.Data()[5], 'b');
    EXPECT_EQ(mesh.indexSize, 2u);
    EXPECT_EQ(mesh.indexCount, 3u);
    EXPECT_EQ(mesh.indexDataSize, 6u);
    EXPECT_EQ(mesh.indices.Size(), 6u);
    // Each mesh is expected to carry the same six bounds as the whole model.
    for (const ModelMesh& m : model.meshes)
        for (int k = 0; k < 6; ++k) EXPECT_EQ(m.bounds[k], model.bounds[k]);

    // A mesh without streams has its index data right after its header.
    const ModelMesh& bare = model.meshes[1];
    EXPECT_EQ(bare.meshIndex, 1u);
    EXPECT_TRUE(bare.streams.empty());
    EXPECT_EQ(bare.indexCount, 1u);
    ASSERT_EQ(bare.indices.Size(), 4u);
    EXPECT_EQ(bare.indices.Data()[0], 1);

    ASSERT_EQ(model.drawCalls.size(), 2u);
    EXPECT_EQ(model.drawCalls[0].words[0], 1u);
    EXPECT_EQ(model.drawCalls[0].words[8], 8u);
    EXPECT_EQ(model.drawCalls[1].FirstBoneMapEntry(), 2u);
    EXPECT_EQ(model.drawCalls[1].BoneMapEntryCount(), 1u);
    EXPECT_EQ(model.drawCalls[1].PaletteBase(), 2u);
    EXPECT_EQ(model.drawCalls[1].FirstVertex(), 1u);
    EXPECT_EQ(model.drawCalls[1].VertexCount(), 2u);

    ASSERT_EQ(model.boneMap.size(), 3u);
    EXPECT_EQ(model.boneMap[1].Slot(), 1u);
    EXPECT_EQ(model.boneMap[1].Bone(), 2u);

    ASSERT_EQ(model.bones.size(), 3u);
    // Two entries naming bone 2 mark it once; bone 1 is named by none.
    EXPECT_TRUE(model.bones[0].referenced);
    EXPECT_FALSE(model.bones[1].referenced);
    EXPECT_TRUE(model.bones[2].referenced);
    EXPECT_EQ(model.bones[2].nameHash, 102u);
    EXPECT_EQ(model.bones[2].bounds[5], 2.0f);
    // The twelve stored floats fill four rows of three, and the fourth column is supplied as 0, 0,
    // 0, 1. The 9 is 7 + b for bone 2.
    const float identityWithTranslation[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 6, 9, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(model.bones[2].transform[r][c], identityWithTranslation[r][c]);
}

// With three bones the valid numbers are 0 to 2, so 3 is the first out of range and 0xFFFF the
// largest possible. Such entries must not fail the read.
TEST(ReadModel, BoneMapEntryBeyondTheBonesMarksNothing) {
    RawModel raw = SampleModel();
    raw.boneMap = {0x00000003u, 0x0000FFFFu};
    Model model;
    MaterialPalette palette;
    ASSERT_TRUE(Read(titlegen::WriteRawModel(raw), model, palette));
    for (const ModelBone& bone : model.bones) EXPECT_FALSE(bone.referenced);
}

TEST(ReadModel, FileMayEndRightAfterAZeroBoneCount) {
    RawModel raw = SampleModel();
    raw.bones.clear();
    const std::string bytes = titlegen::WriteRawModel(raw);
    Model model;
    MaterialPalette palette;
    EXPECT_TRUE(Read(bytes, model, palette));
    Model cut;
    MaterialPalette cutPalette;
    // Dropping one byte cuts into the four-byte bone count itself, so the read must fail even
    // though no bones follow.
    EXPECT_FALSE(Read(bytes.substr(0, bytes.size() - 1), cut, cutPalette));
    // Bytes after the last section are ignored.
    Model longer;
    MaterialPalette longerPalette;
    EXPECT_TRUE(Read(bytes + "trailing", longer, longerPalette));
}

bool Read(const std::string& bytes, Model& model, MaterialPalette& palette, std::string& why) {
    ByteBuffer buffer = BufferOf(bytes);
    const ReadResult read = ReadModel(model, buffer, palette);
    why = read.Describe();
    return read.Ok();
}

// Each failure says what was malformed and where reading stopped.
TEST(ReadModel, RejectsMalformedFiles) {
    struct Case {
        const char* what;
        void (*change)(RawModel&);
        const char* reason;
    } cases[] = {
        {"version 3", [](RawModel& m) { m.version = 3; }, "version 3, not 4 at byte 12"},
        {"palette one byte longer than its chunk", [](RawModel& m) { m.palette += '\0'; },
         "embedded palette does not end where its size"},
        {"palette size shorter than its chunk",
         [](RawModel& m) { m.paletteSize = static_cast<std::uint32_t>(m.palette.size() - 4); },
         "embedded palette does not end where its size"},
        {"palette size beyond the file", [](RawModel& m) { m.paletteSize = 0x7FFFFFFF; },
         "embedded palette does not end"},
        {"broken palette", [](RawModel& m) { m.palette[4] = 9; },
         "embedded palette: palette version 9, not 1 at byte 12"},
        {"stride times vertex count beyond 32 bits",
         [](RawModel& m) {
             m.meshes[0].header[7] = 0x40000000;
             m.meshes[0].streams[0].stride = 8;
         },
         "mesh 0: stream 0: stride times vertex count exceeds 32 bits"},
        {"stream beyond the file", [](RawModel& m) { m.meshes[0].header[7] = 0x01000000; },
         "mesh 0: stream 0 vertex data cut off"},
        {"stream count beyond the file", [](RawModel& m) { m.meshes[0].header[4] = 0xFFFFFFFF; },
         "mesh 0: more streams than the data holds"},
        {"index size times count beyond 32 bits",
         [](RawModel& m) {
             m.meshes[1].header[5] = 0x10000;
             m.meshes[1].header[6] = 0x10000;
         },
         "mesh 1: index size times index count exceeds 32 bits"},
        {"index data beyond the file", [](RawModel& m) { m.meshes[1].header[6] = 0x1000000; },
         "mesh 1: index data cut off"},
        {"bones missing", [](RawModel& m) { m.omitBoneSections = true; }, "3 bones, more than the data holds"},
    };
    for (const Case& c : cases) {
        RawModel raw = SampleModel();
        c.change(raw);
        Model model;
        MaterialPalette palette;
        std::string why;
        EXPECT_FALSE(Read(titlegen::WriteRawModel(raw), model, palette, why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}

TEST(ReadModel, CountsTheDataCannotHoldFail) {
    const std::string good = titlegen::WriteRawModel(SampleModel());
    Model probe;
    MaterialPalette probePalette;
    ASSERT_TRUE(Read(good, probe, probePalette));
    // The counts sit at fixed places: after the palette and bounds, and after each section.
    const std::size_t meshCountAt = 12 + SampleModel().palette.size() + 24;
    std::string bytes = good;
    testing::PutU32(bytes, meshCountAt, 0xFFFFFFFF);
    Model model;
    MaterialPalette palette;
    EXPECT_FALSE(Read(bytes, model, palette));

    RawModel raw = SampleModel();
    std::string text = titlegen::WriteRawModel(raw);
    const std::size_t boneCountAt = text.size() - 3 * 76 - 4;
    for (std::uint32_t count : {4u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        std::string b = text;
        testing::PutU32(b, boneCountAt, count);
        Model m;
        MaterialPalette p;
        EXPECT_FALSE(Read(b, m, p)) << count;
    }
}

TEST(ReadModel, EveryTruncationFails) {
    RawModel raw = SampleModel();
    const std::string bytes = titlegen::WriteRawModel(raw);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        Model model;
        MaterialPalette palette;
        std::string why;
        EXPECT_FALSE(Read(bytes.substr(0, cut), model, palette, why)) << "cut at " << cut;
        // Reading stops inside the bytes that are there.
        const std::size_t at = why.rfind(" at byte ");
        ASSERT_NE(at, std::string::npos) << "cut at " << cut << ": " << why;
        EXPECT_LE(std::stoul(why.substr(at + 9)), cut) << why;
    }
}

void* FailingAllocate(std::size_t) { return nullptr; }

// Stream and index blocks come from the allocation table; a block that cannot be had fails the
// read rather than leaving a mesh without its bytes.
TEST(ReadModel, BlockThatCannotBeAllocatedFails) {
    ByteBuffer buffer = BufferOf(titlegen::WriteRawModel(SampleModel()));
    Model model;
    MaterialPalette palette;
    const AllocatorPair previous = SetAllocator({FailingAllocate, nullptr});
    const bool ok = ReadModel(model, buffer, palette).Ok();
    SetAllocator(previous);
    EXPECT_FALSE(ok);
}

TEST(DestroyModel, LeavesAnEmptyModel) {
    Model model;
    MaterialPalette palette;
    ASSERT_TRUE(Read(titlegen::WriteRawModel(SampleModel()), model, palette));
    DestroyModel(model);
    EXPECT_TRUE(model.meshes.empty());
    EXPECT_TRUE(model.bones.empty());
    EXPECT_TRUE(model.drawCalls.empty());
    EXPECT_TRUE(model.boneMap.empty());
}

}  // namespace
}  // namespace tarvox
