/*
 * Exercises a growing text buffer in two forms: one with an inline array whose size is a template
 * argument, and one that keeps its text on the heap. Heap storage grows in steps of 256 units, and
 * a buffer without storage points to one shared empty text. Format and Assign replace the text,
 * AppendFormat adds to it, and all of them work through the same capacity, which counts the
 * terminator. The later tests cover conversion between UTF-8 and UTF-16, copies, and what remains
 * when memory runs out.
 */
#include "foundation/string_buffer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "foundation/failing_allocator.h"

namespace tarvox {
namespace {

TEST(StringBufferInline, StaysInlineUpToItsSizeThenMovesToTheHeap) {
    struct Case {
        int length;
        bool inlineAfter;
        std::uint32_t capacity;
    };
    // The terminator decides the edges. 63 characters fill the 64 places exactly, while 64 need 65
    // and go to the heap, where they get a whole step of 256. In the same way 255 still fit one
    // step and 256 need two. Inline, the capacity is just what was asked for: 2 for one character.
    const std::vector<Case> cases = {
        {63, true, 64}, {64, false, 256}, {1, true, 2}, {255, false, 256}, {256, false, 512}};
    for (const Case& c : cases) {
        TStringBufferA<64> buffer;
        const std::string text(static_cast<std::size_t>(c.length), 'q');
        EXPECT_EQ(buffer.Format("%s", text.c_str()), c.length);
        EXPECT_EQ(buffer.IsInline(), c.inlineAfter) << c.length;
        EXPECT_EQ(buffer.Capacity(), c.capacity) << c.length;
        EXPECT_EQ(buffer.Length(), static_cast<std::uint32_t>(c.length));
        EXPECT_EQ(std::string(buffer.Text()), text);
    }
}

TEST(StringBufferInline, TextMovesToTheHeapWhole) {
    TStringBufferA<8> buffer;
    buffer.Assign("abcde");
    ASSERT_TRUE(buffer.IsInline());
    // The result is the whole length, not the number of characters added. Ten characters and the
    // terminator do not fit in 8, so the five already there have to move along to the heap.
    EXPECT_EQ(buffer.AppendFormat("%s", "fghij"), 10);
    EXPECT_FALSE(buffer.IsInline());
    EXPECT_STREQ(buffer.Text(), "abcdefghij");
    EXPECT_EQ(buffer.Capacity(), 256u);
}

TEST(StringBufferInline, ClearReturnsToTheSharedEmptyText) {
    for (bool release : {false, true}) {
        TStringBufferA<32> buffer;
        buffer.Assign("inline");
        buffer.Clear(release);
        // Without heap storage there is nothing to keep, so both kinds of clearing end at the
        // shared text with capacity 0.
        EXPECT_EQ(buffer.Text(), CStringBufferA::SharedEmpty());
        EXPECT_EQ(buffer.Capacity(), 0u);
        EXPECT_EQ(buffer.Length(), 0u);
    }
}

TEST(StringBufferInline, CapacityRecordsTheLastRequestButNeverLessThanTheText) {
    TStringBufferA<64> buffer;
    buffer.Reserve(40);
    EXPECT_EQ(buffer.Capacity(), 40u);
    buffer.Reserve(10);
    // Inline, the capacity is a record of the last request and can go down, although the array
    // stays at 64 places.
    EXPECT_EQ(buffer.Capacity(), 10u);
    buffer.Assign("twelve chars");
    buffer.Reserve(3);
    // Twelve characters and the terminator are the floor, so the request for 3 is raised to 13.
    EXPECT_EQ(buffer.Capacity(), 13u);
    EXPECT_STREQ(buffer.Text(), "twelve chars");
}

TEST(StringBufferHeap, ReserveRoundsToWholeSteps) {
    struct Case {
        std::uint32_t first, second, capacity;
    };
    // A second value of 0 means no second call. Requests round up to multiples of 256: 257 becomes
    // 512 and 600 becomes 768. A smaller request afterwards, as in the last case, does not shrink
    // heap storage, unlike the inline record.
    const std::vector<Case> cases = {{256, 0, 256}, {257, 0, 512}, {1, 0, 256}, {100, 300, 512}, {600, 10, 768}};
    for (const Case& c : cases) {
        CStringBufferA buffer;
        ASSERT_TRUE(buffer.Reserve(c.first));
        if (c.second != 0) {
            ASSERT_TRUE(buffer.Reserve(c.second));
        }
        EXPECT_EQ(buffer.Capacity(), c.capacity) << c.first << " " << c.second;
    }
}

TEST(StringBufferHeap, GrowingKeepsTheText) {
    CStringBufferA buffer;
    buffer.Assign("kept");
    ASSERT_TRUE(buffer.Reserve(1000));
    EXPECT_STREQ(buffer.Text(), "kept");
    EXPECT_EQ(buffer.Length(), 4u);
}

TEST(StringBufferHeap, EmptyFormatKeepsStorage) {
    CStringBufferA buffer;
    buffer.Assign("something");
    const char* storage = buffer.Text();
    EXPECT_EQ(buffer.Format("%s", ""), 0);
    EXPECT_EQ(buffer.Length(), 0u);
    // An empty result writes a terminator into the storage at hand instead of going back to the
    // shared text, so the next format can use it without allocating.
    EXPECT_EQ(buffer.Text(), storage);
    EXPECT_EQ(buffer.Capacity(), 256u);
    EXPECT_STREQ(buffer.Text(), "");
}

TEST(StringBufferHeap, AppendOfNothingChangesNothing) {
    CStringBufferA buffer;
    buffer.Assign("abc");
    // Adding nothing still returns the full length, 3, so 0 cannot be read as "nothing was added".
    EXPECT_EQ(buffer.AppendFormat("%s", ""), 3);
    EXPECT_STREQ(buffer.Text(), "abc");
    EXPECT_EQ(buffer.AppendFormat("-%d-%s", 42, "x"), 8);
    EXPECT_STREQ(buffer.Text(), "abc-42-x");
}

TEST(StringBufferHeap, FormatFollowsTheCFormatSyntax) {
    CStringBufferA buffer;
    EXPECT_EQ(buffer.Format("%s\\Digests\\%s.loc", "C:\\Data", "title"), 25);
    EXPECT_STREQ(buffer.Text(), "C:\\Data\\Digests\\title.loc");
    // The precision is a minimum number of digits: 7 is padded to 007, while 1000 below keeps its
    // four digits.
    buffer.Format("%s\\assets_%.3d.pack", "dir", 7);
    EXPECT_STREQ(buffer.Text(), "dir\\assets_007.pack");
    buffer.Format("%.3d", 1000);
    EXPECT_STREQ(buffer.Text(), "1000");
    buffer.Format("%.8X|%5.2f|%-4s|", 0xBEEFu, 3.14159, "ab");
    EXPECT_STREQ(buffer.Text(), "0000BEEF| 3.14|ab  |");
}

TEST(StringBufferHeap, LongResultsAreCountedExactly) {
    CStringBufferA buffer;
    const std::string big(5000, 'z');
    EXPECT_EQ(buffer.Format("<%s>", big.c_str()), 5002);
    // 5002 characters and the terminator need 5003; nineteen steps give 4864, so twenty are taken.
    EXPECT_EQ(buffer.Capacity(), 5120u);
    EXPECT_EQ(std::string(buffer.Text()), "<" + big + ">");
}

TEST(StringBufferHeap, ClearWithReleaseFreesTheStorage) {
    CStringBufferA buffer;
    buffer.Assign("x");
    buffer.Clear(false);
    // Clearing without release drops the text but keeps the step of 256 for reuse.
    EXPECT_EQ(buffer.Capacity(), 256u);
    buffer.Clear(true);
    EXPECT_EQ(buffer.Text(), CStringBufferA::SharedEmpty());
    EXPECT_EQ(buffer.Capacity(), 0u);
    buffer.Clear(false);  // on the shared text: nothing is written
    EXPECT_STREQ(buffer.Text(), "");
}

TEST(StringBufferAssign, CopiesNullAndOwnText) {
    TStringBufferA<16> buffer;
    EXPECT_STREQ(buffer.Assign("hello world"), "hello world");
    // The source is the tail of the buffer's own text, so it must not be cleared or freed before
    // it has been copied.
    EXPECT_STREQ(buffer.Assign(buffer.Text() + 6), "world");
    EXPECT_EQ(buffer.Length(), 5u);
    buffer.Assign(nullptr);
    EXPECT_EQ(buffer.Length(), 0u);
    EXPECT_STREQ(buffer.Text(), "");
}

TEST(StringBufferAssign, WideTextBecomesUtf8) {
    CStringBufferA buffer;
    // The result counts UTF-8 bytes: two for the first character and three for the second.
    EXPECT_EQ(buffer.AssignWide(u"\u00E9\u20AC"), 5);
    EXPECT_EQ(std::string(buffer.Text()), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(buffer.AssignWide(u""), 0);
    EXPECT_EQ(buffer.AssignWide(nullptr), 0);
    EXPECT_STREQ(buffer.Text(), "");
    TStringBufferA<261> path;
    // Nine plain characters and one surrogate pair, which becomes a single four-byte sequence,
    // make 13.
    EXPECT_EQ(path.AssignWide(u"C:\\Users\\\U0001F600"), 13);
    EXPECT_TRUE(path.IsInline());
}

TEST(StringBufferCopy, CopiesOwnTheirText) {
    TStringBufferA<32> inlineSource("short text");
    TStringBufferA<32> inlineCopy(inlineSource);
    EXPECT_TRUE(inlineCopy.IsInline());
    // An inline buffer's text lies within the object, so a copy has to point to its own array; the
    // source's address would dangle once the source is gone.
    EXPECT_NE(inlineCopy.Text(), inlineSource.Text());
    EXPECT_STREQ(inlineCopy.Text(), "short text");

    CStringBufferA heap;
    heap.Format("%s", std::string(300, 'h').c_str());
    CStringBufferA heapCopy(heap);
    EXPECT_NE(heapCopy.Text(), heap.Text());
    EXPECT_EQ(heapCopy.Length(), 300u);
    // Freeing the source's storage shows that the copy does not share it.
    heap.Clear(true);
    EXPECT_EQ(heapCopy.Length(), 300u);

    TStringBufferA<32> assigned;
    assigned = inlineSource;
    inlineSource.Assign("changed");
    EXPECT_STREQ(assigned.Text(), "short text");
    const TStringBufferA<32>& same = assigned;
    // Assigning a buffer to itself must leave the text alone; clearing the target first would also
    // wipe the source.
    assigned = same;
    EXPECT_STREQ(assigned.Text(), "short text");

    TStringBufferW<260> wide;
    wide.Assign(u"C:\\wide");
    TStringBufferW<260> wideCopy(wide);
    EXPECT_TRUE(wideCopy.IsInline());
    EXPECT_EQ(std::u16string(wideCopy.Text()), u"C:\\wide");
}

TEST(StringBufferFailure, OutOfMemoryKeepsTheBufferUsable) {
    CStringBufferA buffer;
    buffer.Assign("before");
    {
        test::FailingAllocator failing;
        const std::string big(300, 'b');
        // 306 characters do not fit in the one step of 256, and the growth fails. Appending then
        // returns the old length and leaves the old text in place.
        EXPECT_EQ(buffer.AppendFormat("%s", big.c_str()), 6);
        EXPECT_STREQ(buffer.Text(), "before");
        // Format replaces the text, so on failure it leaves an empty one and returns 0. Callers
        // cannot tell this from an empty result by the return value alone.
        EXPECT_EQ(buffer.Format("%s", big.c_str()), 0);
        EXPECT_STREQ(buffer.Text(), "");
        TStringBufferA<8> small;
        small.Assign("1234567");
        // A failed move to the heap must leave the inline array in use: the seven characters and
        // their terminator still fill it.
        EXPECT_FALSE(small.Reserve(100));
        EXPECT_TRUE(small.IsInline());
        EXPECT_STREQ(small.Text(), "1234567");
    }
}

TEST(StringBufferWide, InlineAndHeapFollowTheSameRules) {
    TStringBufferW<260> buffer;
    buffer.Assign(u"C:\\short");
    EXPECT_TRUE(buffer.IsInline());
    const std::u16string longer(300, u'p');
    buffer.Assign(longer.c_str());
    EXPECT_FALSE(buffer.IsInline());
    // Steps count units, not bytes: 300 units and the terminator round up to 512 units.
    EXPECT_EQ(buffer.Capacity(), 512u);
    EXPECT_EQ(std::u16string(buffer.Text()), longer);
    buffer.Clear(false);
    EXPECT_EQ(buffer.Capacity(), 512u);
    buffer.Clear(true);
    EXPECT_EQ(buffer.Text(), CStringBufferW::SharedEmpty());
}

TEST(StringBufferWide, Utf8BecomesUtf16) {
    CStringBufferW buffer;
    // Seven bytes become four units: one for the letter, one for the two-byte character and a
    // surrogate pair for the four-byte one.
    EXPECT_EQ(buffer.AssignUtf8("a\xC3\xA9\xF0\x9F\x98\x80"), 4);
    EXPECT_EQ(std::u16string(buffer.Text()), u"a\u00E9\U0001F600");
    EXPECT_EQ(buffer.Format(u"%u - %u\n", 3u, 17u), 7);
    EXPECT_EQ(std::u16string(buffer.Text()), u"3 - 17\n");
}

}  // namespace
}  // namespace tarvox
