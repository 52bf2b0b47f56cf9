#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "buffer_of.h"
#include "formats/material_palette.h"
#include "foundation/allocation.h"
#include "foundation/name_hashes.h"
#include "titlegen/palette_writer.h"

namespace tarvox {
namespace {

using testing::BufferOf;
using titlegen::PaletteData;
using titlegen::PaletteMaterialData;
using titlegen::PaletteParameter;

PaletteParameter Parameter(std::uint32_t hash, std::uint32_t cls, std::uint32_t type, std::size_t size) {
    PaletteParameter p;
    p.nameHash = hash;
    p.parameterClass = cls;
    p.parameterType = type;
    for (std::size_t i = 0; i < size; ++i) p.value.push_back(static_cast<char>(i + 1));
    return p;
}

// Two textures, two materials: one with a texture parameter and values of 0, 16 and 17 bytes.
PaletteData SamplePalette() {
    PaletteData d;
    d.textures = {"body_d.dds", "Skin_Detail_Long_Name.dds"};
    // Naming a texture here gives the material its first parameter, which is why the three added
    // below are found at indices 1 to 3.
    PaletteMaterialData first = titlegen::MaterialNamed("SkinnedCharacter", "body_d.dds");
    first.tag = 0x11223344;
    first.skipped = 0xDEADBEEF;
    first.parameters.push_back(Parameter(7, 1, 3, 0));
    first.parameters.push_back(Parameter(8, 1, 3, 16));
    // 17 bytes is one more than fits inline, so this value takes the other storage path.
    first.parameters.push_back(Parameter(9, 2, 6, 17));
    PaletteMaterialData second;
    second.definitionHash = 0xCAFEF00D;
    d.materials = {first, second};
    return d;
}

bool Read(const std::string& bytes, MaterialPalette& palette, std::uint32_t* end = nullptr) {
    ByteBuffer buffer = BufferOf(bytes);
    ByteCursor reader(buffer);
    const bool ok = ReadPalette(palette, reader).Ok();
    if (end) *end = reader.Position();
    return ok;
}

// The smallest chunk is four words: magic, version, name block length 0 and material count 0.
TEST(ReadPalette, EmptyPaletteIsSixteenBytes) {
    const std::string bytes = titlegen::WritePalette({});
    ASSERT_EQ(bytes.size(), 16u);
    MaterialPalette palette;
    std::uint32_t end = 0;
    ASSERT_TRUE(Read(bytes, palette, &end));
    EXPECT_EQ(end, 16u);
    EXPECT_TRUE(palette.textures.empty());
    EXPECT_TRUE(palette.materials.empty());
}

TEST(ReadPalette, ReadsTexturesMaterialsAndParameters) {
    const std::string bytes = titlegen::WritePalette(SamplePalette());
    MaterialPalette palette;
    std::uint32_t end = 0;
    ASSERT_TRUE(Read(bytes, palette, &end));
    EXPECT_EQ(end, bytes.size());

    ASSERT_EQ(palette.textures.size(), 2u);
    EXPECT_STREQ(palette.textures[1].name.Text(), "Skin_Detail_Long_Name.dds");
    EXPECT_EQ(palette.textures[1].hash, UpperNameHash("SKIN_DETAIL_LONG_NAME.DDS"));

    ASSERT_EQ(palette.materials.size(), 2u);
    const PaletteMaterial& first = palette.materials[0];
    EXPECT_EQ(first.palette, &palette);
    EXPECT_EQ(first.tag, 0x11223344u);
    EXPECT_EQ(first.definitionHash, titlegen::DefinitionHash("SkinnedCharacter"));
    ASSERT_EQ(first.parameters.size(), 4u);

    const MaterialParameter& texture = first.parameters[0];
    EXPECT_TRUE(IsTextureParameter(texture));
    EXPECT_EQ(texture.nameHash, ParameterNameHash("baseDiffuse"));
    const PaletteTexture* found = FindPaletteTexture(first, TextureParameterHash(texture));
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->name.Text(), "body_d.dds");

    EXPECT_EQ(first.parameters[1].valueSize, 0u);
    EXPECT_TRUE(first.parameters[2].ValueIsInline());
    EXPECT_EQ(first.parameters[2].valueSize, 16u);
    EXPECT_EQ(first.parameters[2].Value()[15], 16);
    EXPECT_FALSE(first.parameters[3].ValueIsInline());
    EXPECT_EQ(first.parameters[3].valueSize, 17u);
    EXPECT_EQ(first.parameters[3].parameterClass, 2u);
    EXPECT_EQ(first.parameters[3].parameterType, 6u);
    EXPECT_EQ(std::memcmp(first.parameters[3].Value(),
                          "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11", 17),
              0);

    EXPECT_EQ(palette.materials[1].definitionHash, 0xCAFEF00Du);
    EXPECT_TRUE(palette.materials[1].parameters.empty());
    EXPECT_EQ(PaletteMaterialAt(palette, 1), &palette.materials[1]);
    EXPECT_EQ(PaletteMaterialAt(palette, 2), nullptr);
}

TEST(ReadPalette, NameBlockSplitsAtEveryZeroByte) {
    std::string bytes = "DMAT";
    titlegen::AppendU32(bytes, 1);
    titlegen::AppendU32(bytes, 5);
    // The length 5 has to be given, or the string would end at the first zero byte. The block
    // splits into "a", an empty name and "b"; the empty one keeps its place in the list and hashes
    // to 0.
    bytes += std::string("a\0\0b\0", 5);
    titlegen::AppendU32(bytes, 0);
    MaterialPalette palette;
    ASSERT_TRUE(Read(bytes, palette));
    ASSERT_EQ(palette.textures.size(), 3u);
    EXPECT_STREQ(palette.textures[0].name.Text(), "a");
    EXPECT_STREQ(palette.textures[1].name.Text(), "");
    EXPECT_EQ(palette.textures[1].hash, 0u);
    EXPECT_STREQ(palette.textures[2].name.Text(), "b");
}

TEST(ReadPalette, RejectsMalformedChunks) {
    const std::string good = titlegen::WritePalette(SamplePalette());
    const std::size_t names =
        std::string("body_d.dds").size() + 1 + std::string("Skin_Detail_Long_Name.dds").size() + 1;
    const std::size_t materialCount = 12 + names;
    const std::size_t firstParameter = materialCount + 4 + 16;
    // Each failure says what was malformed and the byte where reading stopped.
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        std::string reason;
    } cases[] = {
        {"magic", 0, 0x54414D45, "no DMAT magic at byte 0"},
        {"version 2", 4, 2, "palette version 2, not 1 at byte 0"},
        {"version 0", 4, 0, "palette version 0, not 1 at byte 0"},
        {"name block longer than the data", 8, 0x7FFFFFF0, "texture name block of 2147483632 bytes cut off at byte 12"},
        {"material count beyond the data", materialCount, 0xFFFFFFFF,
         "4294967295 materials, more than the data holds at byte " + std::to_string(materialCount + 4)},
        {"material count one too many", materialCount, 3, "material 2 header cut off"},
        {"parameter count beyond the data", firstParameter - 4, 0x10000000,
         "material 0: 268435456 parameters, more than the data holds at byte " + std::to_string(firstParameter)},
        {"parameter value beyond the data", firstParameter + 12, 0x7FFFFFFF,
         "material 0: parameter 0 value of 2147483647 bytes cut off at byte " + std::to_string(firstParameter + 16)},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        testing::PutU32(bytes, c.at, c.value);
        MaterialPalette palette;
        ByteBuffer buffer = BufferOf(bytes);
        ByteCursor reader(buffer);
        const ReadResult read = ReadPalette(palette, reader);
        EXPECT_FALSE(read) << c.what;
        EXPECT_NE(read.Describe().find(c.reason), std::string::npos) << c.what << ": " << read.Describe();
    }
}

TEST(ReadPalette, NameWithoutZeroByteFails) {
    std::string bytes = "DMAT";
    titlegen::AppendU32(bytes, 1);
    titlegen::AppendU32(bytes, 3);
    bytes += "a\0b";
    bytes.resize(15);
    bytes[14] = 'b';
    titlegen::AppendU32(bytes, 0);
    MaterialPalette palette;
    ByteBuffer buffer = BufferOf(bytes);
    ByteCursor reader(buffer);
    const ReadResult read = ReadPalette(palette, reader);
    EXPECT_FALSE(read);
    EXPECT_EQ(read.Describe(), "texture name without its terminating zero byte at byte 14");
}

// Reads the same palette with the skipped word all zeros and then all ones; nothing compared here
// may depend on it.
TEST(ReadPalette, SecondHeaderWordIsNotInterpreted) {
    PaletteData d = SamplePalette();
    d.materials[0].skipped = 0;
    MaterialPalette a, b;
    ASSERT_TRUE(Read(titlegen::WritePalette(d), a));
    d.materials[0].skipped = 0xFFFFFFFF;
    ASSERT_TRUE(Read(titlegen::WritePalette(d), b));
    EXPECT_EQ(a.materials[0].definitionHash, b.materials[0].definitionHash);
    EXPECT_EQ(a.materials[0].parameters.size(), b.materials[0].parameters.size());
}

TEST(ReadPalette, ReadingAgainReplacesTheOldContent) {
    MaterialPalette palette;
    ASSERT_TRUE(Read(titlegen::WritePalette(SamplePalette()), palette));
    ASSERT_TRUE(Read(titlegen::WritePalette({}), palette));
    EXPECT_TRUE(palette.materials.empty());
    EXPECT_TRUE(palette.textures.empty());

    // A header that fails its checks empties the materials but leaves the texture names.
    ASSERT_TRUE(Read(titlegen::WritePalette(SamplePalette()), palette));
    std::string bad = titlegen::WritePalette({});
    // Offset 4 is the version word, and 2 is not accepted.
    testing::PutU32(bad, 4, 2);
    EXPECT_FALSE(Read(bad, palette));
    EXPECT_TRUE(palette.materials.empty());
    EXPECT_EQ(palette.textures.size(), 2u);
}

TEST(ReadPalette, ReadsFromTheReadersPosition) {
    const std::string chunk = titlegen::WritePalette(SamplePalette());
    ByteBuffer buffer = BufferOf("xyz" + chunk + "tail");
    ByteCursor reader(buffer, 3);
    MaterialPalette palette;
    ASSERT_TRUE(ReadPalette(palette, reader));
    EXPECT_EQ(reader.Position(), 3 + chunk.size());
    EXPECT_EQ(palette.materials.size(), 2u);
}

TEST(ReadPalette, EveryTruncationFails) {
    const std::string bytes = titlegen::WritePalette(SamplePalette());
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        MaterialPalette palette;
        EXPECT_FALSE(Read(bytes.substr(0, cut), palette)) << "cut at " << cut;
    }
}

TEST(MaterialPalette, MovePointsMaterialsAtTheNewPalette) {
    MaterialPalette palette;
    ASSERT_TRUE(Read(titlegen::WritePalette(SamplePalette()), palette));
    MaterialPalette moved(std::move(palette));
    EXPECT_EQ(moved.materials[0].palette, &moved);
    ASSERT_NE(FindPaletteTexture(moved.materials[0], TextureParameterHash(moved.materials[0].parameters[0])), nullptr);
}

void* FailingAllocate(std::size_t) { return nullptr; }

// Values up to 16 bytes need no memory of their own; a longer one that cannot get its block
// fails the read.
TEST(ReadPalette, ValueBlockThatCannotBeAllocatedFails) {
    for (std::size_t size : {16u, 17u}) {
        PaletteData d;
        d.textures = {"a.dds"};
        d.materials.resize(1);
        d.materials[0].parameters.push_back(Parameter(1, 1, 1, size));
        ByteBuffer buffer = BufferOf(titlegen::WritePalette(d));
        ByteCursor reader(buffer);
        MaterialPalette palette;
        const AllocatorPair previous = SetAllocator({FailingAllocate, nullptr});
        const bool ok = ReadPalette(palette, reader).Ok();
        SetAllocator(previous);
        EXPECT_EQ(ok, size == 16) << size;
    }
}

}  // namespace
}  // namespace tarvox
