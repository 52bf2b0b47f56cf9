#include "foundation/utf_convert.h"

#include <cstdint>

namespace tarvox {
namespace {

// Takes three bytes in UTF-8 and one unit in UTF-16, so repairing malformed text can make it
// longer.
constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Next code point of UTF-16 text; advances `i`.
char32_t NextFromUtf16(const char16_t* text, std::size_t units, std::size_t& i) {
    const char32_t u = text[i++];
    if (IsHighSurrogate(u)) {
        if (i < units && IsLowSurrogate(text[i])) {
            const char32_t low = text[i++];
            return 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        }
        return kReplacement;
    }
    if (IsLowSurrogate(u)) return kReplacement;
    return u;
}

std::size_t Utf8Width(char32_t c) {
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c < 0x10000) return 3;
    return 4;
}

char* PutUtf8(char32_t c, char* out) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Next code point of UTF-8 text; advances `i` past the sequence or past the maximal ill-formed
// subsequence it met. The second byte's allowed range rules out overlong forms, surrogates and
// values above U+10FFFF.
char32_t NextFromUtf8(const char* text, std::size_t bytes, std::size_t& i) {
    const auto b0 = static_cast<std::uint8_t>(text[i++]);
    if (b0 < 0x80) return b0;

    std::size_t extra;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    char32_t c;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2;
        c = b0 & 0x0F;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3;
        c = b0 & 0x07;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return kReplacement;
    }

    for (std::size_t k = 0; k < extra; ++k) {
        if (i >= bytes) return kReplacement;
        const auto b = static_cast<std::uint8_t>(text[i]);
        const std::uint8_t lo = k == 0 ? low : 0x80;
        const std::uint8_t hi = k == 0 ? high : 0xBF;
        if (b < lo || b > hi) return kReplacement;  // this byte starts the next sequence
        c = (c << 6) | (b & 0x3F);
        ++i;
    }
    return c;
}

}  // namespace

std::size_t Utf8LengthOfUtf16(const char16_t* text, std::size_t units) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < units;) total += Utf8Width(NextFromUtf16(text, units, i));
    return total;
}

std::size_t ConvertUtf16ToUtf8(const char16_t* text, std::size_t units, char* out) {
    char* p = out;
    for (std::size_t i = 0; i < units;) p = PutUtf8(NextFromUtf16(text, units, i), p);
    return static_cast<std::size_t>(p - out);
}

std::size_t Utf16LengthOfUtf8(const char* text, std::size_t bytes) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < bytes;) total += NextFromUtf8(text, bytes, i) >= 0x10000 ? 2 : 1;
    return total;
}

std::size_t ConvertUtf8ToUtf16(const char* text, std::size_t bytes, char16_t* out) {
    char16_t* p = out;
    for (std::size_t i = 0; i < bytes;) {
        const char32_t c = NextFromUtf8(text, bytes, i);
        if (c >= 0x10000) {
            *p++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            *p++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            *p++ = static_cast<char16_t>(c);
        }
    }
    return static_cast<std::size_t>(p - out);
}

std::size_t Utf16Length(const char16_t* text) {
    if (text == nullptr) return 0;
    std::size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out(Utf8LengthOfUtf16(text.data(), text.size()), '\0');
    ConvertUtf16ToUtf8(text.data(), text.size(), out.data());
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out(Utf16LengthOfUtf8(text.data(), text.size()), u'\0');
    ConvertUtf8ToUtf16(text.data(), text.size(), out.data());
    return out;
}

}  // namespace tarvox
