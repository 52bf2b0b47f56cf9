/*
 * Builds DDS files byte by byte in memory and checks which levels ReadDds takes from them and
 * which files it refuses. DdsFile lays out the header with PutWord and adds patterned pixel data;
 * the tests then overwrite single header words or cut the string short to get the damaged
 * variants. Read passes the bytes to ReadDds and splits its result into success and a reason.
 * Pictures from the title generator's writers cover files that were not built by hand here.
 */
#include "textures/dds_reader.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "titlegen/dds_writer.h"

namespace tarvox {
namespace {

// Writes the value with its lowest byte first, as DDS headers store it: 124 becomes 7C 00 00 00.
// The four bytes must already exist in the string.
void PutWord(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A header for a texture of the given four-character code (or, with code 0, uncompressed pixels
// of `bits` with the given masks), followed by `data` bytes of pattern.
std::string DdsFile(std::uint32_t width, std::uint32_t height, std::uint32_t mips, const char* code, std::size_t data,
                    std::uint32_t bits = 32, std::uint32_t masks[4] = nullptr) {
    // Four bytes of magic and a header of 124 bytes; pixel data starts at offset 128. Fields that
    // are not set below stay zero.
    std::string bytes(128, '\0');
    std::memcpy(bytes.data(), "DDS ", 4);
    PutWord(bytes, 4, 124);
    // The flag 0x20000 says that the mip count is valid, so with mips = 0 both the flag and the
    // count are missing.
    PutWord(bytes, 8, 0x1007 | (mips != 0 ? 0x20000 : 0));
    PutWord(bytes, 12, height);
    PutWord(bytes, 16, width);
    PutWord(bytes, 28, mips);
    PutWord(bytes, 76, 32);
    if (code != nullptr) {
        PutWord(bytes, 80, 0x4);
        // Copies exactly four characters without a terminator, so the code must have at least
        // four.
        std::memcpy(bytes.data() + 84, code, 4);
    } else {
        // 0x40 marks plain RGB pixels; 0x1 is added when there is an alpha mask, which is the
        // fourth one.
        PutWord(bytes, 80, 0x40 | (masks != nullptr && masks[3] != 0 ? 0x1 : 0));
        PutWord(bytes, 88, bits);
        for (int i = 0; i < 4 && masks != nullptr; ++i) PutWord(bytes, 92 + 4 * i, masks[i]);
    }
    PutWord(bytes, 108, 0x1000);
    // Because 7 is odd, the first 256 bytes all differ, so a byte's value tells at which offset it
    // was read.
    for (std::size_t i = 0; i < data; ++i) bytes.push_back(static_cast<char>(i * 7));
    return bytes;
}

bool Read(const std::string& bytes, DdsImage& image, std::string& why) {
    const ReadResult read = ReadDds(image, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    why = read.Describe();
    return read.Ok();
}

TEST(DdsReaderTest, CompressedLevelsKeepTheirBlocksAndChainDownToOnePixel) {
    struct Case {
        const char* code;
        DdsFormat format;
        std::uint32_t blockBytes;
    } cases[] = {
        {"DXT1", DdsFormat::kDxt1, 8},
        {"DXT3", DdsFormat::kDxt3, 16},
        {"DXT5", DdsFormat::kDxt5, 16},
    };
    for (const Case& c : cases) {
        // 8x4: levels 8x4 (2 blocks), 4x2, 2x1, 1x1 (a block each).
        const std::size_t size = (2 + 1 + 1 + 1) * c.blockBytes;
        DdsImage image;
        std::string why;
        ASSERT_TRUE(Read(DdsFile(8, 4, 4, c.code, size), image, why)) << c.code << ": " << why;
        EXPECT_EQ(image.format, c.format);
        ASSERT_EQ(image.levels.size(), 4u) << c.code;
        // Each side is halved and stops at 1, so the height reaches 1 a level before the width
        // does.
        const std::uint32_t widths[] = {8, 4, 2, 1}, heights[] = {4, 2, 1, 1};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(image.levels[i].width, widths[i]);
            EXPECT_EQ(image.levels[i].height, heights[i]);
            EXPECT_EQ(image.levels[i].bytes.size(), (i == 0 ? 2u : 1u) * c.blockBytes) << c.code << " level " << i;
        }
        // Level 1 must start right behind the two blocks of level 0: offset 16 for DXT1, where the
        // pattern holds 16 * 7 = 112, and offset 32 with 224 for the others.
        EXPECT_EQ(image.levels[1].bytes[0], static_cast<std::uint8_t>(2 * c.blockBytes * 7));
    }
}

TEST(DdsReaderTest, LevelsThatAreNotInTheFileOrBelowOnePixelAreDropped) {
    struct Case {
        const char* what;
        std::uint32_t mips;
        std::size_t data;
        std::size_t levels;
    } cases[] = {
        {"promises ten, holds two", 10, 2 * 8 + 8, 2},
        {"promises ten, holds all", 10, 5 * 8, 4},
        {"last level one byte short", 4, 5 * 8 - 1, 3},
        {"no mip count", 0, 5 * 8, 1},
    };
    for (const Case& c : cases) {
        DdsImage image;
        std::string why;
        // A chain that is cut short is still a success as long as level 0 is whole. With 39 bytes,
        // levels of 16, 8 and 8 bytes fit, and the last one has 7 of its 8.
        ASSERT_TRUE(Read(DdsFile(8, 4, c.mips, "DXT1", c.data), image, why)) << c.what << ": " << why;
        EXPECT_EQ(image.levels.size(), c.levels) << c.what;
    }
}

TEST(DdsReaderTest, RefusesMalformedFiles) {
    std::string badSize = DdsFile(4, 4, 1, "DXT1", 8);
    PutWord(badSize, 4, 100);
    std::string badPixelFormatSize = DdsFile(4, 4, 1, "DXT1", 8);
    PutWord(badPixelFormatSize, 76, 0);
    // The data is long enough for six faces, so the file cannot be refused for being too short;
    // the same holds for the four slices of the volume below.
    std::string cube = DdsFile(4, 4, 1, "DXT1", 8 * 6);
    PutWord(cube, 112, 0x200 | 0xFC00);
    std::string volume = DdsFile(4, 4, 1, "DXT1", 8 * 4);
    // Sets the depth flag, and the next line a depth of 4. The header's other capability words
    // stay as they are.
    PutWord(volume, 8, 0x1007 | 0x800000);
    PutWord(volume, 24, 4);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"wrong magic", "DDX " + std::string(124, '\0')},
        {"header cut off", DdsFile(4, 4, 1, "DXT1", 8).substr(0, 100)},
        {"first level cut off", DdsFile(4, 4, 1, "DXT1", 7)},
        {"no pixel data", DdsFile(4, 4, 1, "DXT5", 0)},
        {"zero width", DdsFile(0, 4, 1, "DXT1", 8)},
        {"zero height", DdsFile(4, 0, 1, "DXT1", 8)},
        {"huge", DdsFile(1u << 20, 4, 1, "DXT1", 8)},
        {"unknown code", DdsFile(4, 4, 1, "ATI2", 16)},
        {"16-bit pixels", DdsFile(4, 4, 1, nullptr, 32, 16)},
        {"bad header size", badSize},
        {"bad pixel format size", badPixelFormatSize},
        {"cube map", cube},
        {"volume", volume},
        {"extended header cut off", DdsFile(4, 4, 1, "DX10", 10)},
    };
    // A refusal must come with a reason and must not leave half-read levels in the image.
    for (const Case& c : cases) {
        DdsImage image;
        std::string why;
        EXPECT_FALSE(Read(c.bytes, image, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_TRUE(image.levels.empty()) << c.what;
    }
}

TEST(DdsReaderTest, EveryCutOfAFileIsRefusedOrReadWithinItsBytes) {
    // The levels take 8, 2, 1, 1 and 1 blocks of 16 bytes, 208 in all, so the file has 336 bytes.
    const std::string whole = DdsFile(16, 8, 5, "DXT5", (8 + 2 + 1 + 1 + 1) * 16);
    for (std::size_t size = 0; size <= whole.size(); ++size) {
        DdsImage image;
        std::string why;
        const bool read = Read(whole.substr(0, size), image, why);
        std::size_t used = 128;
        for (const DdsLevel& level : image.levels) used += level.bytes.size();
        // The header and the levels together must fit in the cut file. At 287 bytes, level 0 ends
        // at 256 and level 1 would need 288, so 256 are used. Below 128 bytes there are no levels
        // and the header alone counts, hence the maximum.
        EXPECT_LE(used, std::max<std::size_t>(size, 128)) << size;
        // Reading succeeds from 256 bytes on, which is the header and the whole of level 0.
        EXPECT_EQ(read, size >= 128 + 8 * 16) << size;
    }
}

TEST(DdsReaderTest, UncompressedPixelsBecomeRgbaWhateverTheirMasks) {
    // The four channels have different values, so a swap of red and blue would show. The one
    // differing pixel is the last, at index 1 * 3 + 2 = 5.
    titlegen::Image picture = titlegen::SolidImage(3, 2, {10, 20, 30, 40});
    picture.At(2, 1) = {200, 150, 100, 255};
    DdsImage image;
    std::string why;
    const std::string bgra = titlegen::WriteDdsBgra(picture);
    ASSERT_TRUE(Read(bgra, image, why)) << why;
    EXPECT_EQ(image.format, DdsFormat::kRgba8);
    ASSERT_EQ(image.levels.size(), 1u);
    ASSERT_EQ(image.levels[0].bytes.size(), 3u * 2 * 4);
    const std::uint8_t* first = image.levels[0].bytes.data();
    const std::uint8_t* last = first + 5 * 4;
    EXPECT_EQ(std::vector<int>(first, first + 4), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(std::vector<int>(last, last + 4), (std::vector<int>{200, 150, 100, 255}));

    // 24-bit pixels without alpha, red in the low byte: alpha becomes opaque.
    std::uint32_t masks[4] = {0xFF, 0xFF00, 0xFF0000, 0};
    std::string rgb = DdsFile(1, 1, 1, nullptr, 0, 24, masks);
    rgb += std::string("\x11\x22\x33", 3);
    // The image still holds the 3 x 2 picture from above, so ReadDds also has to replace old
    // levels, not add to them.
    ASSERT_TRUE(Read(rgb, image, why)) << why;
    EXPECT_EQ(std::vector<int>(image.levels[0].bytes.begin(), image.levels[0].bytes.end()),
              (std::vector<int>{0x11, 0x22, 0x33, 255}));
}

TEST(DdsReaderTest, ReadsWhatTheDemoTexturesAreWrittenAs) {
    const titlegen::Image picture = titlegen::CheckerImage(10, 6, 2, {255, 0, 0, 255}, {0, 0, 255, 255});
    DdsImage image;
    std::string why;
    ASSERT_TRUE(Read(titlegen::WriteDdsDxt1(picture), image, why)) << why;
    EXPECT_EQ(image.format, DdsFormat::kDxt1);
    ASSERT_GE(image.levels.size(), 1u);
    EXPECT_EQ(image.levels[0].width, 10u);
    EXPECT_EQ(image.levels[0].bytes.size(), DdsLevelSize(DdsFormat::kDxt1, 10, 6));
    // Partly filled blocks count as whole: 10 pixels need 3 blocks and 6 need 2, so the level
    // takes 48 bytes. The count written out here keeps the check from resting on DdsLevelSize
    // alone.
    EXPECT_EQ(DdsLevelSize(DdsFormat::kDxt1, 10, 6), 3u * 2 * 8);
}

}  // namespace
}  // namespace tarvox
