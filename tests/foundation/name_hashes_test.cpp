#include "foundation/name_hashes.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace tarvox {
namespace {

// The scheme written out on 64-bit signed arithmetic, apart from the code under test: each
// hash is this with its own way of turning a byte into the value added.
std::uint32_t Reference(const std::string& text, const std::function<std::int64_t(unsigned char)>& value) {
    auto wrap = [](std::int64_t v) {
        return static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    };
    std::int64_t h = 0;
    for (unsigned char c : text) {
        h = wrap((h + value(c)) * 1025);
        h = wrap(h ^ (h >> 6));
    }
    h = wrap(h * 9);
    h = wrap(h ^ (h >> 11));
    return static_cast<std::uint32_t>(wrap(h * 32769));
}

std::int64_t AsSigned(unsigned char c) { return static_cast<signed char>(c); }
std::int64_t AsUnsigned(unsigned char c) { return c; }
std::int64_t Upper(std::int64_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

TEST(NameHashes, KnownValues) {
    struct Case {
        std::uint32_t (*hash)(const char*);
        const char* name;
        const char* text;
        std::uint32_t value;
    };
    const Case cases[] = {
        {HashName, "HashName", "a", 0xCA2E9442},
        {HashName, "HashName", "materials_3.xml", 0x90B1CD57},
        {HashName, "HashName", "Materials_3.xml", 0x06CB903D},
        {HashName, "HashName", "abc", 0xED131F5B},
        {HashName, "HashName", "\xE9", 0xA482C8FF},
        {HashName, "HashName", "\xC3\xA9t\xE9", 0x3E2A1C44},
        {ParameterNameHash, "ParameterNameHash", "abc", 0xED131F5B},
        {UpperNameHash, "UpperNameHash", "abc", 0x178856E1},
        {UpperNameHash, "UpperNameHash", "ABC", 0x178856E1},
        {UpperNameHash, "UpperNameHash", "\xE9", 0xC3A2BE23},
        {ExactNameHash, "ExactNameHash", "abc", 0xED131F5B},
        {ExactNameHash, "ExactNameHash", "\xE9", 0x7D4B7A55},
        {NoCaseNameHash, "NoCaseNameHash", "abc", 0x178856E1},
        {NoCaseNameHash, "NoCaseNameHash", "ABC", 0x178856E1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.hash(c.text), c.value) << c.name << "(\"" << c.text << "\")";
}

TEST(NameHashes, EachTurnsBytesIntoValuesByItsOwnRule) {
    const char* texts[] = {"",
                           "z",
                           "Vehicle_Skinned_PNTBW",
                           "Bip01 L Hand",
                           "x\xE9y",
                           "\x7F\x80\x81",
                           "\xFF\xFE\x80 long enough to go negative"};
    for (const char* text : texts) {
        const std::string s = text;
        EXPECT_EQ(HashName(text), Reference(s, AsSigned)) << text;
        EXPECT_EQ(HashNameBytes(s.data(), s.size()), Reference(s, AsSigned)) << text;
        EXPECT_EQ(ParameterNameHash(text), HashName(text)) << text;
        EXPECT_EQ(ExactNameHash(text), Reference(s, AsUnsigned)) << text;
        EXPECT_EQ(NoCaseNameHash(text), Reference(s, [](unsigned char c) { return Upper(c); })) << text;
        EXPECT_EQ(UpperNameHash(text),
                  Reference(s, [](unsigned char c) { return Upper(static_cast<std::uint16_t>(AsSigned(c))); }))
            << text;
    }
}

TEST(NameHashes, HighBytesTellTheHashesApart) {
    // 0xE9 adds -23 to HashName, 0xFFE9 to UpperNameHash and 0xE9 to ExactNameHash.
    EXPECT_NE(HashName("\xE9"), ExactNameHash("\xE9"));
    EXPECT_NE(UpperNameHash("\xE9"), ExactNameHash("\xE9"));
    EXPECT_NE(UpperNameHash("\xE9"), HashName("\xE9"));
    // Only ASCII letters fold: 0xE9 does not become 0xC9.
    EXPECT_NE(NoCaseNameHash("\xE9"), NoCaseNameHash("\xC9"));
    EXPECT_NE(UpperNameHash("\xE9"), UpperNameHash("\xC9"));
    EXPECT_EQ(NoCaseNameHash("x\xE9y"), NoCaseNameHash("X\xE9Y"));
    EXPECT_NE(ExactNameHash("ABC"), ExactNameHash("abc"));
    EXPECT_NE(HashName("hand"), HashName("hands"));
}

TEST(NameHashes, NullHashesLikeTheEmptyText) {
    for (std::uint32_t (*hash)(const char*) :
         {HashName, ParameterNameHash, UpperNameHash, ExactNameHash, NoCaseNameHash}) {
        EXPECT_EQ(hash(nullptr), 0u);
        EXPECT_EQ(hash(""), 0u);
    }
    EXPECT_EQ(HashNameBytes(nullptr, 0), 0u);
}

}  // namespace
}  // namespace tarvox
