#include "gamedata/utf8.h"

#include <gtest/gtest.h>

namespace tarvox {
namespace {

struct DecodeCase {
    const char* bytes;
    std::uint32_t codePoint;
    std::uint32_t length;
    bool valid;
};

TEST(DecodeUtf8, DecodesOneCharacterByTheLengthRule) {
    const DecodeCase cases[] = {
        {"A", 0x41, 1, true},
        {"", 0, 1, true},  // the terminator
        {"\xC3\xA9", 0xE9, 2, true},
        {"\xE2\x82\xAC", 0x20AC, 3, true},
        {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
        {"\xC1\x81", 0x41, 2, true},         // 0x40..0x7F pass the width rule for two bytes
        {"\xC0\x80", 0xFFFD, 2, false},      // too small for two bytes
        {"\xE0\x9F\xBF", 0xFFFD, 3, false},  // 0x7FF needs only two
        {"\xED\xA0\x80", 0xFFFD, 3, false},  // a surrogate
        {"\xED\x9F\xBF", 0xD7FF, 3, true},
        {"\xE2\x28\xA1", 0xFFFD, 1, false},  // the second byte is no continuation
        {"\xE2\x82\x28", 0xFFFD, 2, false},  // one continuation taken before the bad byte
        {"\x80", 0xFFFD, 1, false},
        {"\xBF", 0xFFFD, 1, false},
        {"\xFE", 0xFFFD, 1, false},
        {"\xFF", 0xFFFD, 1, false},
        {"\xC3", 0xFFFD, 1, false},  // cut by the terminator
        {"\xF8\x88\x80\x80\x80", 0x200000, 5, true},
        {"\xFD\xBF\xBF\xBF\xBF\xBF", 0x7FFFFFFF, 6, true},
        {"\xFC\x80\x80\x80\x80\x80", 0xFFFD, 6, false},
    };
    for (const DecodeCase& c : cases) {
        const Utf8Char decoded = DecodeUtf8(c.bytes);
        EXPECT_EQ(decoded.codePoint, c.codePoint) << testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded.length, c.length) << testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded.valid, c.valid) << testing::PrintToString(c.bytes);
    }
}

TEST(DecodeUtf8, ResumesAtTheByteThatStoppedASequence) {
    const char text[] = "\xE2\x28\xA1";
    const Utf8Char first = DecodeUtf8(text);
    ASSERT_EQ(first.length, 1u);
    EXPECT_EQ(DecodeUtf8(text + first.length).codePoint, 0x28u);

    const char cut[] = "\xE2\x82";
    const Utf8Char lead = DecodeUtf8(cut);
    EXPECT_FALSE(lead.valid);
    EXPECT_EQ(lead.length, 2u);
    EXPECT_EQ(DecodeUtf8(cut + lead.length).codePoint, 0u);
}

}  // namespace
}  // namespace tarvox
