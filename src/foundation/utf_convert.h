// UTF-8 <-> UTF-16 conversion at the platform boundary (wide paths, DOM strings, 16-bit text).
//
// Malformed input never stops a conversion: an unpaired UTF-16 surrogate becomes U+FFFD, and
// so does each maximal ill-formed subsequence of UTF-8 (a stray continuation byte, a truncated
// sequence, an overlong form, an encoded surrogate, a value above U+10FFFF, bytes F8-FF).
// The counting and the converting functions agree exactly, so a caller can size first.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvox {

// Bytes the UTF-8 form of `units` UTF-16 units takes (no terminator).
std::size_t Utf8LengthOfUtf16(const char16_t* text, std::size_t units);
// Writes exactly Utf8LengthOfUtf16(text, units) bytes to `out` (no terminator); returns them.
std::size_t ConvertUtf16ToUtf8(const char16_t* text, std::size_t units, char* out);

// Units the UTF-16 form of `bytes` UTF-8 bytes takes (no terminator).
std::size_t Utf16LengthOfUtf8(const char* text, std::size_t bytes);
// Writes exactly Utf16LengthOfUtf8(text, bytes) units to `out` (no terminator); returns them.
std::size_t ConvertUtf8ToUtf16(const char* text, std::size_t bytes, char16_t* out);

// Units before the terminator; 0 for null.
std::size_t Utf16Length(const char16_t* text);

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace tarvox
