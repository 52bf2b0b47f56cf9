#include <gtest/gtest.h>

#include "formats/palette_name_hash.h"

namespace tarvox {
namespace {

TEST(UpperNameHash, IgnoresAsciiCase) {
    EXPECT_EQ(UpperNameHash("abc"), 0x178856E1u);
    EXPECT_EQ(UpperNameHash("ABC"), 0x178856E1u);
    EXPECT_EQ(UpperNameHash("Bip01 L Hand"), UpperNameHash("BIP01 l hand"));
    EXPECT_NE(UpperNameHash("hand"), UpperNameHash("hands"));
}

TEST(UpperNameHash, EmptyAndNullAreZero) {
    EXPECT_EQ(UpperNameHash(""), 0u);
    EXPECT_EQ(UpperNameHash(nullptr), 0u);
}

TEST(UpperNameHash, HighBytesWidenAsSignedSixteenBitCharacters) {
    // 0xE9 contributes 0xFFE9: not 0xE9 (unsigned widening) and not 0xC9 (Latin-1 upper case).
    EXPECT_EQ(UpperNameHash("\xE9"), 0xC3A2BE23u);
    EXPECT_NE(UpperNameHash("\xE9"), 0x7D4B7A55u);
    EXPECT_NE(UpperNameHash("\xE9"), 0x346FE8A7u);
    // Only ASCII letters fold, also beside a high byte.
    EXPECT_NE(UpperNameHash("\xE9"), UpperNameHash("\xC9"));
    EXPECT_EQ(UpperNameHash("a\xE9z"), UpperNameHash("A\xE9Z"));
}

TEST(ParameterNameHash, KeepsCaseAndWidensSigned) {
    EXPECT_EQ(ParameterNameHash("abc"), 0xED131F5Bu);
    EXPECT_NE(ParameterNameHash("ABC"), ParameterNameHash("abc"));
    // Differs from UpperNameHash for the same byte, so the two hashes are not interchangeable.
    EXPECT_EQ(ParameterNameHash("\xE9"), 0xA482C8FFu);
    EXPECT_EQ(ParameterNameHash(""), 0u);
}

}  // namespace
}  // namespace tarvox
