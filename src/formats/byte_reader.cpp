/*
 * Reads little-endian values through ReadBytes, which does the bounds check and moves the position
 * for the other reads.
 */
#include "formats/byte_reader.h"

#include <bit>
#include <cstring>

namespace tarvox {

std::uint32_t ByteReader::Remaining() const {
    if (!buffer || position >= buffer->Size()) return 0;
    return buffer->Size() - position;
}

// Compares n with the bytes left instead of adding it to the position, since a 32-bit sum could
// wrap: position 8 plus 0xFFFFFFFC gives 4.
bool ByteReader::ReadBytes(std::uint32_t n, const std::uint8_t*& out) {
    // A position past the end has no bytes left, not even none.
    if (!buffer || position > buffer->Size() || buffer->Size() - position < n) return false;
    out = buffer->Data() + position;
    position += n;
    return true;
}

bool ByteReader::ReadU32(std::uint32_t& out) {
    const std::uint8_t* p = nullptr;
    if (!ReadBytes(4, p)) return false;
    out = LoadU32(p);
    return true;
}

bool ByteReader::ReadF32(float& out) {
    std::uint32_t bits = 0;
    if (!ReadU32(bits)) return false;
    out = std::bit_cast<float>(bits);
    return true;
}

bool ByteReader::ReadInto(void* out, std::uint32_t n) {
    const std::uint8_t* p = nullptr;
    if (!ReadBytes(n, p)) return false;
    // memcpy must not be given null pointers even for a size of zero.
    if (n) std::memcpy(out, p, n);
    return true;
}

}  // namespace tarvox
