// A bounds-checked reading cursor over a ByteBuffer. Palettes and models are little-endian.
// Every read first checks that enough bytes remain; a read that does not fit fails and leaves
// the position where it was.
#pragma once

#include <cstdint>

#include "foundation/byte_buffer.h"

namespace tarvox {

struct ByteReader {
    const ByteBuffer* buffer = nullptr;  // not owned
    std::uint32_t position = 0;

    ByteReader() = default;
    explicit ByteReader(const ByteBuffer& bytes, std::uint32_t start = 0) : buffer(&bytes), position(start) {}

    // Bytes between the position and the end; 0 without a buffer or past the end.
    std::uint32_t Remaining() const;

    // On success `out` points at the n bytes inside the buffer and the position moves past them.
    bool ReadBytes(std::uint32_t n, const std::uint8_t*& out);
    bool ReadU32(std::uint32_t& out);
    bool ReadF32(float& out);
    // Copies n bytes into `out`.
    bool ReadInto(void* out, std::uint32_t n);
};

// Little-endian words from raw bytes, for readers that walk data already bounds-checked.
inline std::uint32_t LoadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint16_t LoadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace tarvox
