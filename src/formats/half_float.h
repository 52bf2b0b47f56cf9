// Half-precision (IEEE 754 binary16) to single-precision conversion by table lookup: three
// lookups and one addition per value.
#pragma once

#include <bit>
#include <cstdint>

namespace tarvox {

// The three lookup tables of the conversion. They are constants: every entry is fixed by the
// binary16 and binary32 layouts, so nothing is computed or written at run time.
struct HalfFloatTables {
    std::uint32_t mantissa[2048];
    std::uint32_t exponent[64];
    std::uint32_t offset[64];
};

namespace half_detail {

// Subnormal halves are renormalised: shift the mantissa up until its implicit bit appears,
// lowering the exponent by one step per shift.
constexpr std::uint32_t SubnormalMantissa(std::uint32_t i) {
    std::uint32_t m = i << 13;
    std::uint32_t e = 0;
    while ((m & 0x00800000u) == 0) {
        e -= 0x00800000u;
        m <<= 1;
    }
    m &= ~0x00800000u;
    e += 0x38800000u;
    return m | e;
}

constexpr HalfFloatTables BuildTables() {
    HalfFloatTables t{};
    t.mantissa[0] = 0;
    for (std::uint32_t i = 1; i < 1024; ++i) t.mantissa[i] = SubnormalMantissa(i);
    for (std::uint32_t i = 1024; i < 2048; ++i) t.mantissa[i] = 0x38000000u + ((i - 1024) << 13);

    t.exponent[0] = 0;
    for (std::uint32_t i = 1; i <= 30; ++i) t.exponent[i] = i << 23;
    t.exponent[31] = 0x47800000u;
    t.exponent[32] = 0x80000000u;
    for (std::uint32_t i = 33; i <= 62; ++i) t.exponent[i] = 0x80000000u + ((i - 32) << 23);
    t.exponent[63] = 0xC7800000u;

    for (std::uint32_t i = 0; i < 64; ++i) t.offset[i] = 1024;
    t.offset[0] = 0;
    t.offset[32] = 0;
    return t;
}

inline constexpr HalfFloatTables kTables = BuildTables();

}  // namespace half_detail

inline const HalfFloatTables& HalfTables() { return half_detail::kTables; }

// Exact for every half value: subnormals, infinities and NaNs included.
inline float HalfToFloat(std::uint16_t h) {
    const HalfFloatTables& t = half_detail::kTables;
    const std::uint32_t top = h >> 10;
    return std::bit_cast<float>(t.mantissa[t.offset[top] + (h & 0x3FFu)] + t.exponent[top]);
}

}  // namespace tarvox
