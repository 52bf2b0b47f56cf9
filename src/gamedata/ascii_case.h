// Names compared without regard to case fold ASCII letters only: every other byte, each byte
// of a multi-byte UTF-8 sequence included, compares as it is.
#pragma once

namespace tarvox {

inline char FoldAsciiCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether two zero-terminated texts are equal once ASCII letters are folded.
inline bool EqualNoAsciiCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (FoldAsciiCase(*a) != FoldAsciiCase(*b)) return false;
    return *a == *b;
}

}  // namespace tarvox
