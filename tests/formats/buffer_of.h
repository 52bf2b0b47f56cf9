// Test helper: a ByteBuffer holding given bytes.
#pragma once

#include <cstring>
#include <string>

#include "foundation/byte_buffer.h"

namespace tarvox::testing {

// Copies a string's bytes into a ByteBuffer for tests, and overwrites four bytes of such a string
// with a 32-bit number.
inline ByteBuffer BufferOf(const std::string& bytes) {
    ByteBuffer buffer(8192);
    if (!buffer.Resize(static_cast<std::uint32_t>(bytes.size()))) return buffer;
    if (!bytes.empty()) std::memcpy(buffer.Data(), bytes.data(), bytes.size());
    return buffer;
}

// Stores the low byte first: 0x01020304 becomes 04 03 02 01. All four bytes must already exist.
inline void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace tarvox::testing
