#include "gamedata/utf8.h"

namespace tarvox {

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

Utf8Char Invalid(std::uint32_t length) { return Utf8Char{kReplacement, length, false}; }

std::uint32_t ContinuationCount(std::uint8_t lead) {
    if (lead <= 0xDF) return 1;
    if (lead <= 0xEF) return 2;
    if (lead <= 0xF7) return 3;
    if (lead <= 0xFB) return 4;
    return 5;
}

std::uint32_t HighestBit(std::uint32_t value) {
    std::uint32_t position = 0;
    while (value >>= 1) ++position;
    return position;
}

}  // namespace

Utf8Char DecodeUtf8Sequence(const char* text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
    const std::uint8_t lead = bytes[0];
    if (lead <= 0x7F) return Utf8Char{lead, 1, true};
    if (lead >= 0xFE || lead <= 0xBF) return Invalid(1);

    const std::uint32_t k = ContinuationCount(lead);
    std::uint32_t codePoint = lead & ((1u << (6 - k)) - 1);
    for (std::uint32_t i = 1; i <= k; ++i) {
        // The terminator's top bits are 00, so a cut sequence stops here without reading on.
        if ((bytes[i] & 0xC0) != 0x80) return Invalid(i);
        codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
    }
    // Overlong forms are refused by the width the code point needs; the unsigned wrap below
    // 0x40 makes every too-small value fail for one continuation byte as well.
    if ((HighestBit(codePoint) - 6u) / 5u + 1u != k) return Invalid(1 + k);
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return Invalid(1 + k);
    return Utf8Char{codePoint, 1 + k, true};
}

}  // namespace tarvox
