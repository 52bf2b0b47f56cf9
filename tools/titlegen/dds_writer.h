// Writes textures as DDS files: uncompressed 32-bit BGRA and DXT1 block compression, one mip
// level. The packs carry texture files as they are; readers hand them to a texture loader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvox::titlegen {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<Rgba> pixels;  // row by row from the top, width * height entries

    Rgba& At(std::uint32_t x, std::uint32_t y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Rgba& At(std::uint32_t x, std::uint32_t y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Image SolidImage(std::uint32_t width, std::uint32_t height, Rgba colour);
// Squares of `cell` pixels alternating between the two colours, starting with `a` at the top left.
Image CheckerImage(std::uint32_t width, std::uint32_t height, std::uint32_t cell, Rgba a, Rgba b);
// A left-to-right blend from `left` to `right`, darkened toward the bottom.
Image GradientImage(std::uint32_t width, std::uint32_t height, Rgba left, Rgba right);

// A8R8G8B8: the pixel bytes in the order blue, green, red, alpha.
std::string WriteDdsBgra(const Image& image);
// DXT1 in four-colour mode; sizes that are not multiples of 4 repeat their edge pixels into the
// last blocks. An empty image gives a file with no blocks.
std::string WriteDdsDxt1(const Image& image);

// The 565 form of a colour (red in the top five bits) and one DXT1 block of 16 pixels, row by
// row; exposed for the tests.
std::uint16_t PackRgb565(Rgba colour);
std::string CompressDxt1Block(const Rgba (&block)[16]);

}  // namespace tarvox::titlegen
