/*
 * Holds MatchWildcard to its rules in three ways. Hand-picked cases fix single rules, such as how
 * a '*' behaves when the text is used up. Then every short pattern is run against every short
 * text, and the answer is compared with ReferenceMatch, a plain recursive matcher working on the
 * code points that Decode yields. Last come very long patterns, which ReferenceMatch takes no part
 * in.
 */
#include "gamedata/wildcard.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "gamedata/utf8.h"

namespace tarvox {
namespace {

struct MatchCase {
    const char* text;
    const char* pattern;
    bool matches;
};

TEST(MatchWildcard, FollowsThePatternRules) {
    const MatchCase cases[] = {
        {"Soldier_Head.adr", "*head*", true},
        {"Soldier_Head.adr", "*HEAD*", true},
        {"Soldier_Head.adr", "S?ldier*", true},
        {"Soldier_Head.adr", "*head", false},
        {"Soldier_Head.adr", "soldier_head.adr", true},
        {"Rig_07", "Rig_##", true},
        {"Rig_07", "Rig_#", false},
        {"Rig_0x", "Rig_##", false},
        {"", "*", true},
        {"", "**", false},
        {"x", "**", true},
        {"", "", true},
        {"a", "", false},
        {"", "?", false},
        {"", "#", false},
        {"abc", "a*", true},
        {"a", "a*", true},
        {"a", "a**", false},  // a '*' that is not the last needs a character
        {"ab", "a**", true},
        {"abc", "*c", true},
        {"abcbc", "*bc", true},
        {"abcbd", "*b?*d", true},
        {"ab", "?", false},
        {"a*b", "a*b", true},
        {"\xC3\x89t\xC3\xA9", "\xC3\x89?\xC3\xA9", true},  // one character for a two-byte sequence
        {"\xC3\x89", "\xC3\xA9", false},                   // only A-Z fold
        {"\x80", "\xFE", true},                            // both invalid, both U+FFFD
        {"x\x80y", "x?y", true},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(MatchWildcard(c.text, c.pattern), c.matches)
            << "text " << testing::PrintToString(c.text) << " pattern " << testing::PrintToString(c.pattern);
}

// The rules as they read, recursing once per '*', on decoded characters.
std::vector<std::uint32_t> Decode(const std::string& text) {
    std::vector<std::uint32_t> out;
    for (const char* p = text.c_str(); *p != '\0';) {
        const Utf8Char c = DecodeUtf8(p);
        out.push_back(c.codePoint);
        p += c.length;
    }
    // The closing 0 is the end mark ReferenceMatch stops on, and it lets that function read p[1]
    // after a '*' without leaving the array.
    out.push_back(0);
    return out;
}

std::uint32_t Fold(std::uint32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

bool ReferenceMatch(const std::uint32_t* t, const std::uint32_t* p) {
    for (;; ++p) {
        switch (*p) {
            case 0:
                return *t == 0;
            case '?':
                if (*t == 0) return false;
                ++t;
                break;
            case '#':
                if (*t < '0' || *t > '9') return false;
                ++t;
                break;
            case '*':
                if (p[1] == 0) return true;
                // With "a" against "a**" the text is used up at the first '*', so there is no
                // match; "ab" still has its b there and matches.
                if (*t == 0) return false;
                // The rest of the pattern is tried at the current character first, so '*' may take
                // nothing. "*bc" on "abcbc" fails from the first b, where text is left over, and
                // matches from the second.
                for (; *t != 0; ++t)
                    if (ReferenceMatch(t, p + 1)) return true;
                return false;
            default:
                if (*t == 0 || Fold(*t) != Fold(*p)) return false;
                ++t;
                break;
        }
    }
}

// Every string over the alphabet up to the given length.
std::vector<std::string> AllStrings(const std::vector<std::string>& alphabet, std::size_t maxLength) {
    std::vector<std::string> out{""};
    // Holds just the strings of the previous length, so each round extends those alone. Length
    // counts alphabet entries, not bytes: a two-byte character is one.
    std::vector<std::string> layer{""};
    for (std::size_t length = 1; length <= maxLength; ++length) {
        std::vector<std::string> next;
        for (const std::string& prefix : layer)
            for (const std::string& c : alphabet) next.push_back(prefix + c);
        out.insert(out.end(), next.begin(), next.end());
        layer = std::move(next);
    }
    return out;
}

TEST(MatchWildcard, AgreesWithTheRecursiveRulesOnEveryShortInput) {
    const std::vector<std::string> texts = AllStrings({"a", "B", "1", "\xC3\xA9"}, 5);
    // This makes 1365 texts (1 + 4 + ... + 1024) and 1555 patterns (1 + 6 + ... + 1296), over 2.1
    // million pairs, so raising either limit gets expensive fast.
    const std::vector<std::string> patterns = AllStrings({"a", "b", "?", "#", "*", "\xC3\xA9"}, 4);
    for (const std::string& pattern : patterns) {
        const std::vector<std::uint32_t> p = Decode(pattern);
        for (const std::string& text : texts) {
            const std::vector<std::uint32_t> t = Decode(text);
            ASSERT_EQ(MatchWildcard(text.c_str(), pattern.c_str()), ReferenceMatch(t.data(), p.data()))
                << "text " << testing::PrintToString(text) << " pattern " << testing::PrintToString(pattern);
        }
    }
}

TEST(MatchWildcard, HostilePatternsNeedNoDeepRecursion) {
    // Deep enough to exhaust a thread's stack if every '*' took a frame.
    std::string manyStars(1 << 20, '*');
    EXPECT_TRUE(MatchWildcard("x", manyStars.c_str()));
    EXPECT_FALSE(MatchWildcard("", manyStars.c_str()));

    std::string pieces;
    for (int i = 0; i < 200000; ++i) pieces += "*a";
    const std::string text(1000, 'a');
    // Each "*a" uses up at least one a, so 1000 of them cannot serve 200000 pieces. With 200000
    // below, every '*' takes nothing and the text just suffices.
    EXPECT_FALSE(MatchWildcard(text.c_str(), (pieces + "b").c_str()));
    EXPECT_TRUE(MatchWildcard(std::string(200000, 'a').c_str(), pieces.c_str()));
}

}  // namespace
}  // namespace tarvox
