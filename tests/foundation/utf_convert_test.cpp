/*
 * Converts text between UTF-8 and UTF-16 in both directions and compares each result with the
 * functions that only count its units. Valid text must come back unchanged, while malformed input
 * must turn into U+FFFD and never make a conversion fail. Fixed cases pin down how many
 * replacement characters a bad sequence gives, and a seeded random run then checks that counting
 * and converting agree.
 */
#include "foundation/utf_convert.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvox {
namespace {

TEST(Utf, ValidTextRoundTrips) {
    // The third and fourth escapes sit on length limits: U+07FF is the last character of two UTF-8
    // bytes, U+0800 the first of three and U+FFFF the last. U+10000 and U+10FFFF are the ends of
    // the range that needs surrogate pairs.
    const std::vector<std::u16string> texts = {
        u"",
        u"plain ascii",
        u"\u00E9\u20AC",
        u"\u07FF\u0800\uFFFF",
        u"\U00010000\U0010FFFF",
        u"mixed \U0001F600 text \u00FC",
    };
    for (const std::u16string& text : texts) {
        const std::string narrow = Utf16ToUtf8(text);
        EXPECT_EQ(narrow.size(), Utf8LengthOfUtf16(text.data(), text.size()));
        EXPECT_EQ(Utf8ToUtf16(narrow), text);
    }
    EXPECT_EQ(Utf16ToUtf8(u"\u00E9\u20AC"), "\xC3\xA9\xE2\x82\xAC");
    // U+1F600 is the pair D83D DE00 in UTF-16; the halves must join into one four-byte sequence,
    // not two of three bytes.
    EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(Utf, MalformedUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string input;
        std::u16string expected;
    };
    // One U+FFFD stands for the longest prefix that could still begin a valid sequence. F0 9F 98
    // is such a prefix and gives one, while E0 cannot be followed by 80, so E0 80 AF gives three.
    const std::vector<Case> cases = {
        {"\x80", u"\uFFFD"},    // stray continuation
        {"a\xC3", u"a\uFFFD"},  // truncated at the end
        {"\xC3"
         "a",
         u"\uFFFD"
         "a"},                                              // truncated before a new character
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong three-byte form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xF0\x9F\x98", u"\uFFFD"},                        // one maximal truncated sequence
        {"\xFF\xFE", u"\uFFFD\uFFFD"},
        {"\xE2\x82\xAC\xE2\x82", u"\u20AC\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.input), c.expected);
        EXPECT_EQ(Utf16LengthOfUtf8(c.input.data(), c.input.size()), c.expected.size());
    }
}

TEST(Utf, UnpairedSurrogatesBecomeReplacementCharacters) {
    const std::u16string lone_high = {u'a', char16_t{0xD800}, u'b'};
    const std::u16string lone_low = {char16_t{0xDC00}};
    const std::u16string high_at_end = {u'x', char16_t{0xDBFF}};
    const std::u16string reversed = {char16_t{0xDC00}, char16_t{0xD800}};
    // The literal is split because b is a hex digit and would be read as part of the \xBD escape.
    EXPECT_EQ(Utf16ToUtf8(lone_high),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(Utf16ToUtf8(lone_low), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(high_at_end), "x\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(reversed), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(Utf8LengthOfUtf16(reversed.data(), reversed.size()), 6u);
}

TEST(Utf, EmbeddedZerosAreOrdinaryCharacters) {
    // The explicit length keeps the zero and the b; without it the constructor would stop at the
    // zero.
    const std::string withZero("a\0b", 3);
    EXPECT_EQ(Utf8ToUtf16(withZero), std::u16string(u"a\0b", 3));
    EXPECT_EQ(Utf16Length(u"abc"), 3u);
    EXPECT_EQ(Utf16Length(nullptr), 0u);
}

// Counting and converting must agree on every input, or callers that size first overrun.
TEST(Utf, CountsAgreeWithConversionsOnArbitraryInput) {
    // A fixed seed makes a failing round repeat exactly.
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    for (int round = 0; round < 5000; ++round) {
        std::string bytes(next() % 12, '\0');
        for (char& b : bytes) b = static_cast<char>(next() & 0xFF);
        const std::u16string wide = Utf8ToUtf16(bytes);
        ASSERT_EQ(Utf16LengthOfUtf8(bytes.data(), bytes.size()), wide.size());
        // What comes out is well-formed, so it survives a second round trip unchanged.
        const std::string again = Utf16ToUtf8(wide);
        ASSERT_EQ(Utf8LengthOfUtf16(wide.data(), wide.size()), again.size());
        ASSERT_EQ(Utf8ToUtf16(again), wide);

        std::u16string units(next() % 8, u'\0');
        // About half of the units are drawn from D800 to DFFF, so pairs and lone halves turn up
        // often; evenly random units would hit that range once in 32.
        for (char16_t& u : units) u = static_cast<char16_t>(next() % 2 ? 0xD800 + next() % 0x800 : next());
        const std::string narrow = Utf16ToUtf8(units);
        ASSERT_EQ(Utf8LengthOfUtf16(units.data(), units.size()), narrow.size());
        // The comparison starts from the narrow text, since a replaced surrogate cannot be
        // recovered from it.
        ASSERT_EQ(Utf16ToUtf8(Utf8ToUtf16(narrow)), narrow);
    }
}

}  // namespace
}  // namespace tarvox
