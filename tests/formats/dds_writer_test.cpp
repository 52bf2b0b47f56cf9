// The generator's DDS writer: header fields a texture loader checks, pixel order, and DXT1
// blocks that decode back to the colours they were made from.
#include "titlegen/dds_writer.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace tarvox {
namespace {

using namespace titlegen;

// Builds the word byte by byte, so the host's byte order does not matter. The cast to unsigned
// char keeps bytes from 0x80 up from sign-extending into the higher bits. Offsets up to at + 3
// must lie inside the string.
std::uint32_t U32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Widens 5 and 6 bits to 8 by repeating the top bits at the bottom, so 0 stays 0 and both 31 and
// 63 become 255.
Rgba Decode565(std::uint32_t c) {
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return {static_cast<std::uint8_t>((r << 3) | (r >> 2)), static_cast<std::uint8_t>((g << 2) | (g >> 4)),
            static_cast<std::uint8_t>((b << 3) | (b >> 2)), 255};
}

// Pixel (x, y) of a DXT1 image in four-colour mode.
Rgba DecodeDxt1Pixel(const std::string& file, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
    // Blocks of 8 bytes follow the 128 header bytes row by row, the width rounded up to whole
    // blocks. In an image 16 wide, pixel (5, 6) is in block row 1, column 1: 128 + 8 * (1 * 4 + 1)
    // = 168.
    const std::size_t block = 128 + 8 * (static_cast<std::size_t>(y / 4) * ((width + 3) / 4) + x / 4);
    const std::uint32_t c0 = U32(file, block) & 0xFFFF, c1 = U32(file, block) >> 16;
    const std::uint32_t bits = U32(file, block + 4);
    // Two bits a pixel, the first pixel lowest. Pixel (5, 6) is number 2 * 4 + 1 = 9 of its block,
    // so its index sits at bit 18.
    const std::uint32_t index = (bits >> (2 * ((y % 4) * 4 + x % 4))) & 3;
    const Rgba a = Decode565(c0), b = Decode565(c1);
    auto mix = [](Rgba p, Rgba q, int wp, int wq) {
        return Rgba{static_cast<std::uint8_t>((p.r * wp + q.r * wq) / 3),
                    static_cast<std::uint8_t>((p.g * wp + q.g * wq) / 3),
                    static_cast<std::uint8_t>((p.b * wp + q.b * wq) / 3), 255};
    };
    switch (index) {
        case 0:
            return a;
        case 1:
            return b;
        case 2:
            return mix(a, b, 2, 1);
        default:
            return mix(a, b, 1, 2);
    }
}

TEST(DdsWriter, HeadersDescribeTheImage) {
    // Neither side is a multiple of four, so the block count has to round up both ways.
    const Image image = SolidImage(6, 5, {10, 20, 30, 255});
    const std::string dxt = WriteDdsDxt1(image);
    const std::string bgra = WriteDdsBgra(image);
    for (const std::string* file : {&dxt, &bgra}) {
        ASSERT_GE(file->size(), 128u);
        EXPECT_EQ(file->substr(0, 4), "DDS ");
        EXPECT_EQ(U32(*file, 4), 124u);
        EXPECT_EQ(U32(*file, 12), 5u);  // height
        EXPECT_EQ(U32(*file, 16), 6u);  // width
        EXPECT_EQ(U32(*file, 76), 32u);
    }
    EXPECT_EQ(dxt.substr(84, 4), "DXT1");
    EXPECT_EQ(dxt.size(), 128u + 2 * 2 * 8);  // 6x5 pixels take 2x2 blocks
    EXPECT_EQ(U32(dxt, 20), 32u);             // linear size
    EXPECT_EQ(bgra.size(), 128u + 6 * 5 * 4);
    EXPECT_EQ(U32(bgra, 20), 24u);          // pitch
    EXPECT_EQ(U32(bgra, 92), 0x00FF0000u);  // red mask
    // Uncompressed pixels are stored blue, green, red, alpha.
    EXPECT_EQ(bgra.substr(128, 4), std::string("\x1e\x14\x0a\xff", 4));
}

TEST(DdsWriter, Dxt1BlocksDecodeToTheirColours) {
    const Rgba dark{40, 30, 20, 255}, light{230, 220, 200, 255};
    const Image image = CheckerImage(16, 8, 2, dark, light);
    const std::string file = WriteDdsDxt1(image);
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 16; ++x) {
            const Rgba want = image.At(x, y);
            const Rgba got = DecodeDxt1Pixel(file, 16, x, y);
            // Red and blue keep 5 bits, steps of about 8, and green keeps 6, steps of about 4, so
            // each limit is one step of its channel.
            EXPECT_LE(std::abs(got.r - want.r), 8) << x << "," << y;
            EXPECT_LE(std::abs(got.g - want.g), 4) << x << "," << y;
            EXPECT_LE(std::abs(got.b - want.b), 8) << x << "," << y;
        }
    }
}

TEST(DdsWriter, FlatBlockUsesOneColour) {
    Rgba block[16];
    for (Rgba& p : block) p = {255, 0, 0, 255};
    const std::string bytes = CompressDxt1Block(block);
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(U32(bytes, 0) & 0xFFFF, PackRgb565({255, 0, 0, 255}));
    EXPECT_EQ(PackRgb565({255, 0, 0, 255}), 0xF800u);
    // Index 0 for all sixteen pixels selects the first endpoint.
    EXPECT_EQ(U32(bytes, 4), 0u);
}

}  // namespace
}  // namespace tarvox
