#include "gamedata/wildcard.h"

#include <cstdint>

#include "gamedata/utf8.h"

namespace tarvox {

namespace {

constexpr std::uint32_t kStar = '*';

// Text read up to its terminator, or up to `end` when that is set (always a character start).
struct TextCursor {
    const char* at;
    const char* end;

    bool AtEnd() const { return at == end || *at == '\0'; }
    Utf8Char Peek() const { return DecodeUtf8(at); }
};

std::uint32_t FoldCase(std::uint32_t c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

bool CharMatches(std::uint32_t patternChar, std::uint32_t textChar) {
    if (patternChar == '?') return true;
    if (patternChar == '#') return textChar >= '0' && textChar <= '9';
    return FoldCase(patternChar) == FoldCase(textChar);
}

// Matches text against pattern bytes [pattern, patternEnd), which hold no trailing '*'. With
// `openEnd` the pattern behaves as if one '*' followed it: any remaining text is accepted.
// Backtracking goes to the most recent '*' only, which is complete for patterns whose other
// characters each match exactly one text character.
bool MatchCore(TextCursor text, const char* pattern, const char* patternEnd, bool openEnd) {
    const char* p = pattern;
    const char* starPattern = nullptr;       // pattern position after the latest '*'
    TextCursor starText{nullptr, text.end};  // text position that '*' is retried from

    for (;;) {
        if (p == patternEnd) {
            if (openEnd || text.AtEnd()) return true;
        } else {
            const Utf8Char pc = DecodeUtf8(p);
            if (pc.codePoint == kStar) {
                p += pc.length;
                starPattern = p;
                starText = text;
                continue;
            }
            if (!text.AtEnd()) {
                const Utf8Char tc = text.Peek();
                if (CharMatches(pc.codePoint, tc.codePoint)) {
                    p += pc.length;
                    text.at += tc.length;
                    continue;
                }
            }
        }
        // Mismatch: let the latest '*' take one more character and retry after it.
        if (starPattern == nullptr || starText.AtEnd()) return false;
        starText.at += starText.Peek().length;
        text = starText;
        p = starPattern;
    }
}

}  // namespace

WildcardPattern::WildcardPattern(const char* pattern) : pattern_(pattern), coreEnd_(pattern) {
    // Split the pattern into its core and the run of '*' that ends it.
    for (const char* p = pattern; *p != '\0';) {
        const Utf8Char pc = DecodeUtf8(p);
        p += pc.length;
        if (pc.codePoint == kStar) {
            ++trailingStars_;
        } else {
            trailingStars_ = 0;
            coreEnd_ = p;
        }
    }
}

bool WildcardPattern::Matches(const char* text) const {
    if (trailingStars_ == 0) return MatchCore(TextCursor{text, nullptr}, pattern_, coreEnd_, false);
    if (trailingStars_ == 1) return MatchCore(TextCursor{text, nullptr}, pattern_, coreEnd_, true);

    // A final run of two or more '*' needs at least one character for its first '*', so the
    // core must match a prefix that leaves the last character over.
    if (*text == '\0') return false;
    const char* lastChar = text;
    for (const char* t = text; *t != '\0'; t += DecodeUtf8(t).length) lastChar = t;
    return MatchCore(TextCursor{text, lastChar}, pattern_, coreEnd_, true);
}

bool MatchWildcard(const char* text, const char* pattern) { return WildcardPattern(pattern).Matches(text); }

}  // namespace tarvox
