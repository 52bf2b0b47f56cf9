// printf-style formatting of 16-bit format texts.
//
// The conversions follow the C format syntax (flags, width, precision, `*`, length modifiers
// hh h l ll j z t L) with the meanings 16-bit formatting has on the platform the program came
// from: %s and %ls take a 16-bit text (const char16_t*), %S and %hs an 8-bit UTF-8 text
// (const char*); %c and %lc take a 16-bit unit, %C and %hc an 8-bit character (both passed as
// int). Numbers and %p are formatted by the C library. A string's precision counts units of
// its own text, widths count units of the result. A null text prints as "(null)". %n writes
// nothing (its argument is taken and ignored), and an unknown conversion is copied as written.
#pragma once

#include <cstdarg>
#include <string>

namespace tarvox {

// Appends the formatting to `out`; false (with `out` as far as it got) for a null format.
bool FormatWide(std::u16string& out, const char16_t* format, va_list args);

}  // namespace tarvox
