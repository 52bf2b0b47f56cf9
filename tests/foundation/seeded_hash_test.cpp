/*
 * Checks the hash functions against fixed values and then by their behaviour. The first test pins
 * SipHash24 to the published reference results, the second checks that key, length and content all
 * reach the hash.
 */
#include "foundation/seeded_hash.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace tarvox {
namespace {

TEST(SeededHash, SipHash24GivesTheAlgorithmsReferenceValues) {
    // The key is the bytes 0 to 15 read as two little-endian words, and the message bytes count up
    // from 0 as well.
    const std::uint64_t key[2] = {0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull};
    unsigned char message[15];
    for (int i = 0; i < 15; ++i) message[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(SipHash24(key, message, 0), 0x726fdb47dd0e0e31ull);
    EXPECT_EQ(SipHash24(key, message, 15), 0xa129ca6149be45e5ull);
}

TEST(SeededHash, DependsOnTheKeyAndEveryByte) {
    const std::uint64_t a[2] = {1, 2};
    const std::uint64_t b[2] = {1, 3};
    const std::string text = "characters/hero/hero_body.mdl";
    EXPECT_NE(SipHash13(a, text.data(), text.size()), SipHash13(b, text.data(), text.size()));
    std::set<std::uint64_t> seen;
    // The 29 characters give 30 prefixes, the empty one included, and each must hash differently.
    for (std::size_t length = 0; length <= text.size(); ++length) seen.insert(SeededHash(text.data(), length));
    EXPECT_EQ(seen.size(), text.size() + 1);
    EXPECT_EQ(SeededHash(text.data(), text.size()), SeededHash(text.c_str(), text.size()));
}

}  // namespace
}  // namespace tarvox
