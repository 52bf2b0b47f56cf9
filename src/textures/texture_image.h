// Texture pictures as RGBA bytes: decoding a texture entry's file (DDS with DXT1, DXT3, DXT5 or
// uncompressed pixels, and the common picture formats) and encoding PNG files in memory. No
// device, window or FBX type is involved, so that every output and the command-line tool can use
// it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvox {

// Rows from the top, four bytes per pixel: red, green, blue, alpha (straight, not premultiplied).
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
};

// Decodes the first level of a DDS texture (further mip levels are ignored), or a PNG, JPEG,
// TGA, BMP, GIF (first frame), PSD, HDR or PNM picture. False, with `why` naming what was
// malformed or unsupported, for anything else; the image is then empty. Pictures beyond
// kMaxTextureEdge on a side are refused before their pixels are allocated.
bool DecodeTexture(const std::uint8_t* bytes, std::size_t size, RgbaImage& image, std::string& why);

// Textures beyond this edge length are refused; no graphics device takes them.
constexpr std::uint32_t kMaxTextureEdge = 16384;

// The image as a PNG file (8-bit RGBA, fast compression). False, with `why`, when the image is
// empty or inconsistent or memory runs out.
bool EncodePng(const RgbaImage& image, std::vector<std::uint8_t>& png, std::string& why);

// DecodeTexture and EncodePng in one: the texture file's picture as a PNG file, with its size.
// Block-compressed levels are decoded four rows at a time as they are compressed, so that the
// whole picture is never held uncompressed.
bool TextureToPng(const std::uint8_t* bytes, std::size_t size, std::vector<std::uint8_t>& png, std::uint32_t& width,
                  std::uint32_t& height, std::string& why);

// Decodes a PNG into RGBA bytes (the texture folder compares pictures with it).
bool DecodePng(const std::uint8_t* bytes, std::size_t size, RgbaImage& image, std::string& why);

}  // namespace tarvox
