/*
 * Exercises a string that holds its text in one of three ways: inline, in a block of its own, or
 * as a reference to text that belongs to someone else. Assign copies and picks inline or block by
 * length, Refer only stores the address, and copying or moving carries the kind along. The tests
 * watch the kind through HasBlock, IsReference and Flags, and compare addresses to tell reuse of a
 * block from a new one. The wide variant runs through the same rules at the end, counted in UTF-16
 * units.
 */
#include "foundation/small_string.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "foundation/failing_allocator.h"

namespace tarvox {
namespace {

TEST(CStringA, ShortTextsLiveInlineLongerOnesInABlock) {
    struct Case {
        std::size_t length;
        bool block;
        std::uint32_t capacity;
    };
    // Capacity counts the terminator: 15 characters need a block of 16. Fourteen characters still
    // fit inline, where the block capacity reads as 0.
    const std::vector<Case> cases = {{0, false, 0}, {14, false, 0}, {15, true, 16}, {16, true, 17}, {100, true, 101}};
    for (const Case& c : cases) {
        CStringA s;
        const std::string text(c.length, 'n');
        s.Assign(text.c_str());
        EXPECT_EQ(s.HasBlock(), c.block) << c.length;
        EXPECT_EQ(s.BlockCapacity(), c.capacity) << c.length;
        EXPECT_EQ(s.Length(), c.length);
        EXPECT_EQ(std::string(s.Text()), text);
        EXPECT_FALSE(s.IsReference());
    }
}

TEST(CStringA, AnOwnedBlockIsKeptAndReused) {
    CStringA s;
    s.Assign(std::string(100, 'L').c_str());
    const char* block = s.Text();
    s.Assign("abc");
    // The same address shows that a short text goes into the block already owned instead of back
    // inline. HasBlock() therefore does not tell whether the text is long.
    EXPECT_EQ(s.Text(), block);
    EXPECT_EQ(s.BlockCapacity(), 101u);
    EXPECT_EQ(s.Length(), 3u);
    EXPECT_STREQ(s.Text(), "abc");
    s.Assign(std::string(101, 'M').c_str());  // needs 102: a new block
    EXPECT_EQ(s.BlockCapacity(), 102u);
    EXPECT_EQ(s.Length(), 101u);
    s.Clear();
    EXPECT_FALSE(s.HasBlock());
    EXPECT_STREQ(s.Text(), "");
}

TEST(CStringA, AReferenceIsNeverWrittenThrough) {
    const std::string outside = "outside text that is long";
    const std::string copy = outside;
    // One replacement fits inline and one needs a block, so both ways of leaving the reference are
    // covered. Writing into the referred text would change memory the string does not own.
    for (const char* next : {"short", "a much longer replacement text than before"}) {
        CStringA s;
        s.Refer(outside.c_str());
        EXPECT_TRUE(s.IsReference());
        EXPECT_EQ(s.Text(), outside.c_str());
        EXPECT_EQ(s.Length(), outside.size());
        s.Assign(next);
        EXPECT_FALSE(s.IsReference());
        EXPECT_NE(s.Text(), outside.c_str());
        EXPECT_STREQ(s.Text(), next);
        EXPECT_EQ(outside, copy);
    }
}

TEST(CStringA, AssigningItsOwnTextIsSafe) {
    CStringA s;
    s.Assign("a name longer than fourteen");
    // The source lies inside the block that is about to be overwritten, two characters ahead of
    // the target. The copy has to cope with the overlap and must not clear the block first.
    s.Assign(s.Text() + 2);
    EXPECT_STREQ(s.Text(), "name longer than fourteen");
    CStringA r;
    const char* outside = "referred text!";
    r.Refer(outside);
    // Here the source is reached through the reference that Assign drops. Skipping the nine
    // characters of "referred " leaves "text!", which is then copied inline.
    r.Assign(r.Text() + 9);
    EXPECT_STREQ(r.Text(), "text!");
}

TEST(CStringA, CopiesFollowTheSourcesKind) {
    const char* outside = "an outside key text";
    CStringA reference;
    reference.Refer(outside);
    CStringA fromReference(reference);
    EXPECT_TRUE(fromReference.IsReference());
    // Copying a reference copies the address only, so the outside text has to outlive the copy as
    // well.
    EXPECT_EQ(fromReference.Text(), outside);

    CStringA inlineText("short");
    CStringA fromInline(inlineText);
    EXPECT_EQ(fromInline.Flags(), 0);
    EXPECT_STREQ(fromInline.Text(), "short");

    CStringA owned;
    owned.Assign(std::string(40, 'o').c_str());
    owned.Assign("tiny");  // a block holding a short text
    CStringA fromShortBlock(owned);
    // The copy chooses its storage by the length of the text, not by the source's kind of storage:
    // "tiny" goes inline although the source keeps its block of 41.
    EXPECT_FALSE(fromShortBlock.HasBlock());
    EXPECT_STREQ(fromShortBlock.Text(), "tiny");

    owned.Assign(std::string(30, 'p').c_str());
    CStringA fromLongBlock(owned);
    EXPECT_TRUE(fromLongBlock.HasBlock());
    EXPECT_NE(fromLongBlock.Text(), owned.Text());
    // The source still has its block of 41 from the forty characters before; the copy allocates
    // just 30 characters and the terminator.
    EXPECT_EQ(fromLongBlock.BlockCapacity(), 31u);
    EXPECT_TRUE(fromLongBlock == owned);

    CStringA assigned;
    assigned = reference;
    EXPECT_TRUE(assigned.IsReference());
    // The target is a reference at this point, so the assignment has to replace the stored address
    // with a block of its own.
    assigned = owned;
    EXPECT_TRUE(assigned.HasBlock());
    EXPECT_STREQ(assigned.Text(), owned.Text());
}

TEST(CStringA, MovingLeavesTheSourceEmpty) {
    CStringA owned;
    owned.Assign(std::string(20, 'm').c_str());
    const char* block = owned.Text();
    CStringA moved(std::move(owned));
    // The block changes hands without a copy. The source must forget it, or both strings would
    // free the same memory.
    EXPECT_EQ(moved.Text(), block);
    EXPECT_TRUE(moved.HasBlock());
    EXPECT_EQ(owned.Flags(), 0);
    EXPECT_STREQ(owned.Text(), "");

    CStringA target("old");
    CStringA source("new one");
    target = std::move(source);
    EXPECT_STREQ(target.Text(), "new one");
    EXPECT_STREQ(source.Text(), "");
}

TEST(CStringA, Equality) {
    char first[] = "same";
    char second[] = "same";
    CStringA a, b, c, d;
    a.Refer(first);
    b.Refer(first);
    c.Refer(second);
    d.Assign("same");
    EXPECT_TRUE(a == a);
    EXPECT_TRUE(a == b);  // same address
    first[0] = 'S';       // still the same address, so still equal without comparing
    EXPECT_TRUE(a == b);
    // The addresses differ now, so the characters are compared, and "Same" is not "same".
    EXPECT_FALSE(a == c);
    // How a text is stored plays no part in equality: c refers to its text and d holds a copy.
    EXPECT_TRUE(c == d);
    EXPECT_FALSE(CStringA("Same") == CStringA("same"));
    EXPECT_FALSE(CStringA("sam") == CStringA("same"));
    EXPECT_TRUE(CStringA() == CStringA(""));
}

TEST(CStringA, AssignWithALengthStopsAtATerminator) {
    CStringA s;
    s.Assign("abcdef", 3);
    EXPECT_STREQ(s.Text(), "abc");
    const char withZero[] = {'a', 'b', '\0', 'c', 'd'};
    // The length is an upper bound only: of the five characters offered, the two before the zero
    // are taken, which keeps Length() in step with the terminator.
    s.Assign(withZero, 5);
    EXPECT_STREQ(s.Text(), "ab");
    EXPECT_EQ(s.Length(), 2u);
    s.Assign(nullptr);
    EXPECT_STREQ(s.Text(), "");
    // Referring to null gives the ordinary empty string, not a reference, so Text() can be read
    // without a null check.
    s.Refer(nullptr);
    EXPECT_STREQ(s.Text(), "");
    EXPECT_FALSE(s.IsReference());
}

TEST(CStringA, FailedBlockLeavesTheEmptyTextInline) {
    CStringA s;
    s.Assign("short");
    CStringA withBlock;
    withBlock.Assign(std::string(20, 'w').c_str());
    {
        test::FailingAllocator failing;
        // Neither string keeps its old text when the new block cannot be had. The thirty
        // characters do not fit inline, and the forty need 41 where the second string's block has
        // 21, so both end up empty. The std::string arguments must still get their memory inside
        // this scope.
        s.Assign(std::string(30, 'x').c_str());
        withBlock.Assign(std::string(40, 'y').c_str());
    }
    for (const CStringA* t : {&s, &withBlock}) {
        EXPECT_EQ(t->Flags(), 0);
        EXPECT_STREQ(t->Text(), "");
    }
}

TEST(CStringA, FromUtf16) {
    CStringA s;
    s.AssignFromUtf16(u"bone_\u00E9");
    // The last character takes two bytes in UTF-8, so lengths and the inline limit count bytes
    // after the conversion, not UTF-16 units.
    EXPECT_EQ(std::string(s.Text()), "bone_\xC3\xA9");
    s.AssignFromUtf16(u"a UTF-16 text well over fourteen bytes");
    EXPECT_TRUE(s.HasBlock());
    EXPECT_EQ(s.Length(), 38u);
    s.AssignFromUtf16(nullptr);
    EXPECT_FALSE(s.HasBlock());
    EXPECT_STREQ(s.Text(), "");
}

TEST(CStringW, UnitsFollowTheSameRules) {
    CStringW s;
    s.Assign(u"fourteen units");
    EXPECT_FALSE(s.HasBlock());
    s.Assign(u"fifteen units!!");
    EXPECT_TRUE(s.HasBlock());
    // The limit is the same fourteen, but in units: fifteen units and the terminator make a
    // capacity of 16, whatever that is in bytes.
    EXPECT_EQ(s.BlockCapacity(), 16u);
    EXPECT_EQ(s.Length(), 15u);
    const char16_t* block = s.Text();
    s.Assign(u"ab");
    EXPECT_EQ(s.Text(), block);
    s.AssignFromUtf8("C:\\a\\b\\f\xC3\xA9.xml");
    EXPECT_EQ(std::u16string(s.Text()), u"C:\\a\\b\\f\u00E9.xml");
    s.AssignFromUtf8("");
    EXPECT_EQ(s.Length(), 0u);
    CStringW copy(CStringW(u"copied wide text"));
    EXPECT_EQ(std::u16string(copy.Text()), u"copied wide text");
}

}  // namespace
}  // namespace tarvox
