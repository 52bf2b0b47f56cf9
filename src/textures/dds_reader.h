// Reads DDS texture files: block-compressed DXT1/DXT3/DXT5 levels as stored, uncompressed 32-
// and 24-bit pixels converted to RGBA bytes. Every size in the header is checked against the
// bytes that exist; levels the file promises but does not hold are dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/read_result.h"

namespace tarvox {

enum class DdsFormat { kDxt1, kDxt3, kDxt5, kRgba8 };

struct DdsLevel {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bytes;  // compressed blocks, or width * height RGBA quadruples
};

struct DdsImage {
    DdsFormat format = DdsFormat::kRgba8;
    std::vector<DdsLevel> levels;  // at least one after a successful read
};

// Textures beyond this edge length are refused; no graphics device takes them.
constexpr std::uint32_t kMaxDdsEdge = 16384;

bool IsDdsFile(const std::uint8_t* bytes, std::size_t size);
// Fails, naming what was malformed and the byte where, for a file that is not a two-dimensional
// DDS texture of a supported format or whose first level is cut off. At most maxLevels levels
// are kept (the first alone is enough for a picture).
ReadResult ReadDds(DdsImage& image, const std::uint8_t* bytes, std::size_t size, std::uint32_t maxLevels = 0xFFFFFFFFu);

// Bytes of one level: 8 or 16 per 4x4 block, 4 per converted pixel.
std::uint64_t DdsLevelSize(DdsFormat format, std::uint32_t width, std::uint32_t height);

}  // namespace tarvox
