/*
 * Checks that NormalisePath turns every run of slashes and backslashes into one backslash and
 * drops a trailing one. One table of sources and expected results drives two tests, the first
 * writing to a separate buffer and the second normalising a buffer's own text. A third test checks
 * what becomes of text the output already held.
 */
#include "gamedata/paths.h"

#include <gtest/gtest.h>
#include <string>

#include "foundation/string_buffer.h"

namespace tarvox {
namespace {

struct PathCase {
    const char* source;
    const char* normalised;
};

const PathCase kPathCases[] = {
    {"C:/Games//Title/", "C:\\Games\\Title"},
    {"\\\\server\\share", "\\server\\share"},
    {"", ""},
    {"/", ""},
    {"a\\/\\/b", "a\\b"},
    {"plain", "plain"},
    {"./x/../Y", ".\\x\\..\\Y"},  // dots and case stay as they are
    {"//", ""},
};

TEST(NormalisePath, FoldsSeparatorRunsAndDropsATrailingOne) {
    for (const PathCase& c : kPathCases) {
        TStringBufferA<261> out;
        ASSERT_TRUE(NormalisePath(c.source, out));
        EXPECT_STREQ(out.Text(), c.normalised) << c.source;
        // The length is checked apart from the text because the string comparison stops at the
        // first terminator and would not notice a stale length.
        EXPECT_EQ(out.Length(), std::string(c.normalised).size()) << c.source;
    }
}

TEST(NormalisePath, InPlaceGivesTheSameResultAsFromACopy) {
    for (const PathCase& c : kPathCases) {
        TStringBufferA<8> small;  // moves to the heap for most cases
        CStringBufferA heap;
        for (CStringBufferA* buffer : {static_cast<CStringBufferA*>(&small), &heap}) {
            buffer->Assign(c.source);
            ASSERT_TRUE(NormalisePath(buffer->Text(), *buffer));
            EXPECT_STREQ(buffer->Text(), c.normalised) << c.source;
        }
    }
    // A source starting inside the buffer's own text.
    CStringBufferA buffer;
    // The source skips "xx" and reads "//a//b/", while the result is written from the start of the
    // same buffer.
    buffer.Assign("xx//a//b/");
    ASSERT_TRUE(NormalisePath(buffer.Text() + 2, buffer));
    EXPECT_STREQ(buffer.Text(), "\\a\\b");
}

TEST(NormalisePath, ReplacesEarlierContents) {
    TStringBufferA<32> out("something long already here");
    ASSERT_TRUE(NormalisePath("a/b", out));
    EXPECT_STREQ(out.Text(), "a\\b");
    ASSERT_TRUE(NormalisePath("", out));
    EXPECT_STREQ(out.Text(), "");
    EXPECT_EQ(out.Length(), 0u);
    out.Assign("kept");
    // A null source fails and leaves the buffer alone, unlike the empty source above, which
    // succeeds and empties it.
    EXPECT_FALSE(NormalisePath(nullptr, out));
    EXPECT_STREQ(out.Text(), "kept");
}

}  // namespace
}  // namespace tarvox
