/*
 * Hashes a zero-terminated name byte by byte into a 32-bit key; both public functions share one
 * template, whose flag decides whether ASCII case is folded.
 */
#include "descriptors/material_name_hash.h"

#include "foundation/foundation.h"

namespace tarvox {

namespace {

// The material tables take each byte as an unsigned value.
template <bool kFoldCase>
std::uint32_t HashBytes(const char* text) {
    std::uint32_t h = 0;
    if (text == nullptr) return OneAtATimeFinish(h);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        std::uint32_t c = *p;
        // Subtracts 32, so 'a' (97) becomes 'A' (65); bytes above 127 stay unchanged.
        if (kFoldCase && c >= 'a' && c <= 'z') c -= 'a' - 'A';
        h = OneAtATimeStep(h, c);
    }
    return OneAtATimeFinish(h);
}

}  // namespace

std::uint32_t NoCaseNameHash(const char* text) {
    if (text == nullptr) return 0;
    return HashBytes<true>(text);
}

std::uint32_t ExactNameHash(const char* text) { return HashBytes<false>(text); }

}  // namespace tarvox
