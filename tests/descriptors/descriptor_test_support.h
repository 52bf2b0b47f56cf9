// Byte buffers from text for the descriptor tests.
#pragma once

#include <cstring>
#include <string>

#include "foundation/byte_buffer.h"

namespace tarvox::test {

inline ByteBuffer BufferOf(const std::string& text) {
    ByteBuffer buffer(8192);
    if (buffer.Resize(static_cast<std::uint32_t>(text.size())) && !text.empty())
        std::memcpy(buffer.Data(), text.data(), text.size());
    return buffer;
}

}  // namespace tarvox::test
