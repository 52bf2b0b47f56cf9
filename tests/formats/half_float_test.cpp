#include "formats/half_float.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

namespace tarvox {
namespace {

// The value a half encodes, computed from its fields without the tables.
double ReferenceHalf(std::uint16_t h) {
    const int sign = h >> 15;
    const int exponent = (h >> 10) & 31;
    const int mantissa = h & 1023;
    double value;
    if (exponent == 0)
        value = std::ldexp(mantissa, -24);
    else if (exponent == 31)
        value = mantissa ? NAN : INFINITY;
    else
        value = std::ldexp(1024 + mantissa, exponent - 25);
    return sign ? -value : value;
}

TEST(HalfToFloat, KnownValues) {
    struct Case {
        std::uint16_t half;
        float expected;
    } cases[] = {
        {0x3C00, 1.0f},
        {0xC000, -2.0f},
        {0x0001, std::ldexp(1.0f, -24)},
        {0x03FF, std::ldexp(1023.0f, -24)},
        {0x0400, std::ldexp(1.0f, -14)},
        {0x7BFF, 65504.0f},
        {0x7C00, INFINITY},
        {0xFC00, -INFINITY},
        {0x3555, 0.333251953125f},
    };
    for (const Case& c : cases) EXPECT_EQ(HalfToFloat(c.half), c.expected) << std::hex << c.half;
}

TEST(HalfToFloat, SignedZerosAndNaN) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(HalfToFloat(0x0000)), 0u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(HalfToFloat(0x8000)), 0x80000000u);
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
    EXPECT_TRUE(std::isnan(HalfToFloat(0xFE01)));
}

TEST(HalfToFloat, EveryHalfConvertsExactly) {
    // The counter is wider than 16 bits because a uint16_t would wrap to 0 after 0xFFFF and the
    // loop would not end.
    for (std::uint32_t h = 0; h <= 0xFFFF; ++h) {
        const float got = HalfToFloat(static_cast<std::uint16_t>(h));
        const double want = ReferenceHalf(static_cast<std::uint16_t>(h));
        if (std::isnan(want)) {
            ASSERT_TRUE(std::isnan(got)) << std::hex << h;
        } else {
            ASSERT_EQ(static_cast<double>(got), want) << std::hex << h;
            // -0.0 and 0.0 compare equal, so the sign needs its own check.
            ASSERT_EQ(std::signbit(got), std::signbit(want)) << std::hex << h;
        }
    }
}

TEST(HalfFloatTables, FixedEntries) {
    const HalfFloatTables& t = HalfTables();
    EXPECT_EQ(t.mantissa[0], 0u);
    EXPECT_EQ(t.mantissa[1024], 0x38000000u);
    EXPECT_EQ(t.exponent[31], 0x47800000u);
    EXPECT_EQ(t.exponent[32], 0x80000000u);
    EXPECT_EQ(t.exponent[63], 0xC7800000u);
    EXPECT_EQ(t.offset[0], 0u);
    EXPECT_EQ(t.offset[32], 0u);
    EXPECT_EQ(t.offset[1], 1024u);
}

}  // namespace
}  // namespace tarvox
