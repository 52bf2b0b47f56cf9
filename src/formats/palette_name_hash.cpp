#include "formats/palette_name_hash.h"

namespace tarvox {

namespace {

// The state is a signed 32-bit value: multiplications wrap and right shifts copy the sign bit.
// Stored hashes depend on the arithmetic shift, so the shifts go through a signed type.
inline std::uint32_t ShiftRightArithmetic(std::uint32_t h, int n) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(h) >> n);
}

inline std::uint32_t Mix(std::uint32_t h, std::uint32_t c) {
    h = (h + c) * 1025u;
    return h ^ ShiftRightArithmetic(h, 6);
}

inline std::uint32_t Finish(std::uint32_t h) {
    h *= 9u;
    h ^= ShiftRightArithmetic(h, 11);
    return h * 32769u;
}

}  // namespace

std::uint32_t UpperNameHash(const char* text) {
    std::uint32_t h = 0;
    if (!text) return Finish(h);
    for (const char* p = text; *p; ++p) {
        // Bytes 0x80-0xFF become 0xFF80-0xFFFF, which have no upper-case form.
        std::uint16_t c = static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(*p)));
        if (c >= 'a' && c <= 'z') c = static_cast<std::uint16_t>(c - ('a' - 'A'));
        h = Mix(h, c);
    }
    return Finish(h);
}

std::uint32_t ParameterNameHash(const char* text) {
    std::uint32_t h = 0;
    if (!text) return Finish(h);
    for (const char* p = text; *p; ++p)
        h = Mix(h, static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*p))));
    return Finish(h);
}

}  // namespace tarvox
