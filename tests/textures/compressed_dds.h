// DDS files of block-compressed pictures for the tests, made with libsquish's compressor.
#pragma once

#include <cstring>
#include <squish.h>
#include <string>
#include <vector>

#include "titlegen/dds_writer.h"

namespace tarvox::testing {

inline void PutDdsWord(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A one-level DDS file of the picture compressed with `flags` (squish::kDxt1, kDxt3, kDxt5) under
// the four-character code `code`.
inline std::string CompressedDds(const titlegen::Image& image, int flags, const char* code) {
    std::string bytes(128, '\0');
    std::memcpy(bytes.data(), "DDS ", 4);
    PutDdsWord(bytes, 4, 124);
    PutDdsWord(bytes, 8, 0x81007);
    PutDdsWord(bytes, 12, image.height);
    PutDdsWord(bytes, 16, image.width);
    PutDdsWord(bytes, 76, 32);
    PutDdsWord(bytes, 80, 0x4);
    std::memcpy(bytes.data() + 84, code, 4);
    PutDdsWord(bytes, 108, 0x1000);
    std::vector<std::uint8_t> rgba;
    for (const titlegen::Rgba& p : image.pixels) rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
    const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    std::string blocks(static_cast<std::size_t>(squish::GetStorageRequirements(w, h, flags)), '\0');
    squish::CompressImage(rgba.data(), w, h, blocks.data(), flags);
    return bytes + blocks;
}

}  // namespace tarvox::testing
