// Texture pictures decoded to RGBA: DDS levels against the pixels they were made from, or against
// ImageMagick's decoding of the same file for block-compressed ones; picture files of the common
// formats; PNG encoding read back by ImageMagick.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <squish.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "textures/compressed_dds.h"
#include "textures/texture_image.h"
#include "titlegen/dds_writer.h"

namespace tarvox {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes RgbaOf(const titlegen::Image& image) {
    Bytes rgba;
    for (const titlegen::Rgba& p : image.pixels) rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
    return rgba;
}

// Colours and alpha that vary across every block, so that each block's end points and indices
// (and DXT3/DXT5 alpha) matter.
titlegen::Image Pattern(std::uint32_t width, std::uint32_t height) {
    // The gradient is opaque; the loop below replaces its alpha. Pixel (1, 0) gets 37, and (7, 0)
    // gets 259 % 256 = 3.
    titlegen::Image image = titlegen::GradientImage(width, height, {200, 40, 30, 255}, {20, 180, 240, 255});
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) image.At(x, y).a = static_cast<std::uint8_t>((x * 37 + y * 11) % 256);
    return image;
}

using testing::CompressedDds;

// The test program's own folder, removed when it ends.
struct TempFolder {
    // The process id keeps test programs that run at the same time out of each other's files.
    fs::path path = fs::temp_directory_path() / ("tarvox_texture_decode_" + std::to_string(::getpid()));
    TempFolder() { fs::create_directories(path); }
    ~TempFolder() {
        // With an error code, a folder that cannot be removed does not throw out of the
        // destructor.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
} tempFolder;

std::string TempFile(const std::string& name) { return (tempFolder.path / name).string(); }

void WriteFile(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before anyone reads it.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened gives an empty string, which the callers then notice as a wrong
    // size or wrong pixels.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ImageMagick's convert from the test packages; the comparisons need an independent decoder.
int RunConvert(const std::string& arguments) {
    // The line goes through a shell, which is why callers put paths in single quotes. Error output
    // joins standard output and so appears in the test log.
    const std::string command = "convert " + arguments + " 2>&1";
    const int status = std::system(command.c_str());
    // A shell that did not exit normally gives -1. A missing convert gives the shell's own nonzero
    // status, so both differ from the 0 the callers expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ImageMagick's RGBA bytes of a file.
Bytes MagickPixels(const std::string& path, const char* format) {
    const std::string out = path + ".rgba";
    // The format prefix tells convert how to read the file, whatever its name. The output is raw
    // RGBA with one byte per channel and no header, so it can be compared with decoded pixels
    // directly.
    EXPECT_EQ(RunConvert(std::string(format) + ":'" + path + "' -depth 8 rgba:'" + out + "'"), 0)
        << "ImageMagick's convert (package imagemagick) cannot read " << path;
    return BytesOf(ReadFile(out));
}

RgbaImage Decode(const std::string& bytes) {
    RgbaImage image;
    std::string why;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. After a failure the caller still gets the image and goes on.
    EXPECT_TRUE(DecodeTexture(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image, why)) << why;
    return image;
}

int LargestDifference(const Bytes& a, const Bytes& b) {
    int largest = 0;
    // Compares just the length both have, so callers must check the sizes first. The subtraction
    // is done in int, so 10 - 12 gives a difference of 2 and does not wrap.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

TEST(TextureDecode, BlockCompressedLevelsMatchAnIndependentDecoderWithinOne) {
    struct Case {
        const char* code;
        int flags;
    };
    for (const Case& c : {Case{"DXT1", squish::kDxt1}, Case{"DXT3", squish::kDxt3}, Case{"DXT5", squish::kDxt5}}) {
        // 22 x 14: the last column and row of blocks are cut, as edge blocks of small mip levels are.
        const titlegen::Image source = Pattern(22, 14);
        const std::string dds = CompressedDds(source, c.flags, c.code);
        const std::string path = TempFile(std::string(c.code) + ".dds");
        WriteFile(path, dds);
        const RgbaImage image = Decode(dds);
        ASSERT_EQ(image.width, 22u) << c.code;
        ASSERT_EQ(image.height, 14u) << c.code;
        const Bytes reference = MagickPixels(path, "DDS");
        ASSERT_EQ(reference.size(), image.pixels.size()) << c.code;
        // A difference of one leaves room for decoders that round the interpolated colours
        // differently.
        EXPECT_LE(LargestDifference(image.pixels, reference), 1) << c.code;
    }
}

TEST(TextureDecode, ThePngOfATextureHoldsItsDecodedPixels) {
    struct Case {
        const char* code;
        int flags;
        std::uint32_t width, height;
    };
    // The sizes cover whole blocks, cut blocks, a picture smaller than one block and a single row
    // of blocks. A null code selects an uncompressed file.
    const Case cases[] = {
        {"DXT1", squish::kDxt1, 20, 12},
        {"DXT3", squish::kDxt3, 13, 7},
        {"DXT5", squish::kDxt5, 3, 2},
        {"DXT5", squish::kDxt5, 64, 4},
        {nullptr, 0, 9, 5},
    };
    for (const Case& c : cases) {
        const titlegen::Image source = Pattern(c.width, c.height);
        const std::string file = c.code ? CompressedDds(source, c.flags, c.code) : titlegen::WriteDdsBgra(source);
        // The same file is decoded directly, and the PNG must hold exactly these pixels. Comparing
        // with the source would fail, as block compression loses detail.
        const RgbaImage decoded = Decode(file);
        Bytes png;
        std::uint32_t width = 0, height = 0;
        std::string why;
        ASSERT_TRUE(
            TextureToPng(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), png, width, height, why))
            << why;
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        RgbaImage back;
        ASSERT_TRUE(DecodePng(png.data(), png.size(), back, why)) << why;
        EXPECT_EQ(back.width, c.width);
        EXPECT_EQ(back.pixels, decoded.pixels) << (c.code ? c.code : "uncompressed") << " " << c.width;
    }
    Bytes png;
    std::uint32_t width = 0, height = 0;
    std::string why;
    // 8 x 8 pixels of DXT1 need 4 blocks of 8 bytes; 20 of these 32 bytes are left, so level 0 is
    // incomplete.
    const std::string cut = CompressedDds(Pattern(8, 8), squish::kDxt1, "DXT1").substr(0, 128 + 20);
    EXPECT_FALSE(TextureToPng(reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size(), png, width, height, why));
    EXPECT_FALSE(why.empty());
}

TEST(TextureDecode, UncompressedLevelsAreExactAndFurtherLevelsIgnored) {
    const titlegen::Image source = Pattern(9, 5);
    const RgbaImage bgra = Decode(titlegen::WriteDdsBgra(source));
    EXPECT_EQ(bgra.width, 9u);
    EXPECT_EQ(bgra.height, 5u);
    // Nothing is lost without compression, so the result is compared with the source itself,
    // varying alpha included.
    EXPECT_EQ(bgra.pixels, RgbaOf(source));

    // An opaque DXT1 texture of one colour per block decodes exactly.
    const titlegen::Image solid = titlegen::SolidImage(8, 8, {255, 0, 0, 255});
    const RgbaImage dxt1 = Decode(titlegen::WriteDdsDxt1(solid));
    EXPECT_EQ(dxt1.pixels, RgbaOf(solid));
}

// An uncompressed 32-bit TGA file stored from the top row down.
std::string TopDownTga(const titlegen::Image& image) {
    // The header has 18 bytes. Its first two stay zero, for no identification text and no colour
    // map, so the pixels follow directly.
    std::string bytes(18, '\0');
    // Type 2 is an uncompressed true-colour picture.
    bytes[2] = 2;
    // Width and height are 16-bit values with the low byte first.
    bytes[12] = static_cast<char>(image.width & 0xFF);
    bytes[13] = static_cast<char>(image.width >> 8);
    bytes[14] = static_cast<char>(image.height & 0xFF);
    bytes[15] = static_cast<char>(image.height >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28;  // eight alpha bits, origin at the top left
    // TGA stores blue first, so red and blue change places here and the decoder has to swap them
    // back.
    for (const titlegen::Rgba& p : image.pixels)
        bytes += {static_cast<char>(p.b), static_cast<char>(p.g), static_cast<char>(p.r), static_cast<char>(p.a)};
    return bytes;
}

TEST(TextureDecode, PictureFilesDecodeExactly) {
    const titlegen::Image source = Pattern(7, 6);
    const std::string raw = TempFile("source.rgba");
    const Bytes rgba = RgbaOf(source);
    // The raw file has no header, so convert must be told the size and depth below; 7x6 there has
    // to match the pattern's size.
    WriteFile(raw, std::string(rgba.begin(), rgba.end()));
    // The TGA is written by hand, so this check does not depend on convert.
    const RgbaImage tga = Decode(TopDownTga(source));
    EXPECT_EQ(tga.pixels, rgba);
    for (const char* format : {"png", "bmp"}) {
        const std::string path = TempFile(std::string("picture.") + format);
        // BMP keeps alpha as 32-bit pixels.
        ASSERT_EQ(RunConvert("-size 7x6 -depth 8 rgba:'" + raw + "' -define bmp:format=bmp4 '" + path + "'"), 0)
            << format;
        const RgbaImage image = Decode(ReadFile(path));
        EXPECT_EQ(image.width, 7u) << format;
        EXPECT_EQ(image.height, 6u) << format;
        EXPECT_EQ(image.pixels, rgba) << format;
    }
}

TEST(TextureDecode, EncodedPngsReadBackAsTheSamePixels) {
    RgbaImage image;
    image.width = 33;
    image.height = 17;
    image.pixels = RgbaOf(Pattern(33, 17));
    Bytes png;
    std::string why;
    ASSERT_TRUE(EncodePng(image, png, why)) << why;
    RgbaImage back;
    ASSERT_TRUE(DecodePng(png.data(), png.size(), back, why)) << why;
    EXPECT_EQ(back.width, 33u);
    EXPECT_EQ(back.pixels, image.pixels);
    const std::string path = TempFile("encoded.png");
    WriteFile(path, std::string(png.begin(), png.end()));
    // A second, independent reader: a mistake that EncodePng and DecodePng share would cancel out
    // in the round trip above but shows here.
    EXPECT_EQ(MagickPixels(path, "PNG"), image.pixels);

    RgbaImage inconsistent;
    inconsistent.width = 2;
    inconsistent.height = 2;
    // 2 x 2 pixels need 16 bytes, and there are 3. EncodePng must refuse that, as well as the
    // empty image below.
    inconsistent.pixels.assign(3, 0);
    EXPECT_FALSE(EncodePng(inconsistent, png, why));
    EXPECT_FALSE(EncodePng(RgbaImage(), png, why));
}

TEST(TextureDecode, MalformedOrOversizedFilesAreRefusedWithAReason) {
    const std::string dds = titlegen::WriteDdsBgra(Pattern(4, 4));
    std::string oversizedPng;
    {
        // A PNG header claiming 20000 x 20000 pixels.
        RgbaImage one;
        one.width = one.height = 1;
        one.pixels = {1, 2, 3, 4};
        Bytes png;
        std::string why;
        ASSERT_TRUE(EncodePng(one, png, why));
        oversizedPng.assign(png.begin(), png.end());
        // The width is at offset 16 and the height at 20, behind the 8-byte signature and the
        // first chunk's length and type. PNG stores the high byte first, so 00 00 4E 20 is 20000.
        for (std::size_t at : {16u, 20u}) {
            oversizedPng[at] = 0;
            oversizedPng[at + 1] = 0;
            oversizedPng[at + 2] = static_cast<char>(0x4E);
            oversizedPng[at + 3] = static_cast<char>(0x20);
        }
    }
    // An uncompressed TGA header claiming 4096 x 4096 pixels over the bytes of one.
    std::string claimingTga = TopDownTga(Pattern(1, 1));
    // These are the high bytes of width and height. The low bytes stay 1 from the one-pixel
    // picture, so each side reads 0x1001, or 4097, while four bytes of pixels follow the header.
    claimingTga[13] = claimingTga[15] = 0x10;
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The PNM case has a maximum above 255, so a sample takes two bytes: 46 * 46 * 3 * 2 = 12696
    // bytes are needed and five are there. The last case keeps the signature, the 25 bytes of the
    // header chunk and 7 bytes of the next chunk.
    const Case cases[] = {
        {"empty", ""},
        {"picture whose header claims more pixels than its bytes can hold", claimingTga},
        {"PNM picture of 16-bit samples cut short", std::string("P6 46 46 9140\n\xb1\x39\x31\x34\x30", 19)},
        {"not a picture", "plain text, no picture"},
        {"DDS cut inside its pixels", dds.substr(0, 128 + 10)},
        {"DDS cut inside its header", dds.substr(0, 60)},
        {"picture larger than a device takes", oversizedPng},
        {"PNG cut after its header", oversizedPng.substr(0, 40)},
    };
    for (const Case& c : cases) {
        // A new image and reason for each case, so nothing left from the case before can satisfy
        // the checks.
        RgbaImage image;
        std::string why;
        EXPECT_FALSE(DecodeTexture(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(), image, why))
            << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        // A refused file must not leave partly decoded pixels behind.
        EXPECT_TRUE(image.pixels.empty()) << c.what;
    }
}

}  // namespace
}  // namespace tarvox
