// Half-precision (IEEE 754 binary16) to single-precision conversion by table lookup.
#pragma once

#include <cstdint>

namespace tarvox {

// The three lookup tables of the conversion. They are constants: every entry is fixed by the
// binary16 and binary32 layouts, so nothing is ever computed or written at run time.
struct HalfFloatTables {
    std::uint32_t mantissa[2048];
    std::uint32_t exponent[64];
    std::uint32_t offset[64];
};

const HalfFloatTables& HalfTables();

// Exact for every half value: subnormals, infinities and NaNs included.
float HalfToFloat(std::uint16_t h);

}  // namespace tarvox
