// Decoding of one UTF-8 character of zero-terminated 8-bit text.
#pragma once

#include <cstdint>

namespace tarvox {

struct Utf8Char {
    std::uint32_t codePoint = 0;  // 0xFFFD for an invalid sequence, 0 at the terminator
    std::uint32_t length = 1;     // bytes taken, at least 1
    bool valid = true;
};

// DecodeUtf8 for a character whose first byte is above 0x7F.
Utf8Char DecodeUtf8Sequence(const char* text);

// Decodes the character at `text`. Never reads past the terminating NUL: a sequence cut by the
// terminator is invalid and stops before it. Inline for the ASCII characters nearly all names
// are made of: every match of a search pattern over the index decodes each name.
inline Utf8Char DecodeUtf8(const char* text) {
    const auto lead = static_cast<std::uint8_t>(*text);
    if (lead <= 0x7F) return Utf8Char{lead, 1, true};
    return DecodeUtf8Sequence(text);
}

}  // namespace tarvox
