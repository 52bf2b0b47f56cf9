// Decoding of one UTF-8 character of zero-terminated 8-bit text.
#pragma once

#include <cstdint>

namespace tarvox {

struct Utf8Char {
    std::uint32_t codePoint = 0;  // 0xFFFD for an invalid sequence, 0 at the terminator
    std::uint32_t length = 1;     // bytes taken, at least 1
    bool valid = true;
};

// Decodes the character at `text`. Never reads past the terminating NUL: a sequence cut by the
// terminator is invalid and stops before it.
Utf8Char DecodeUtf8(const char* text);

}  // namespace tarvox
