/*
 * Checks how parsed XML text is kept: one growing buffer of NUL-ended strings, reached through ids
 * from an index that grows apart from it. The first tests call Store and Read on a bare table and
 * watch both growths, also when memory runs out. The later ones load whole documents from memory
 * or from a file and look at the resulting tree.
 */
#include "foundation/xml_string_table.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "failing_allocator.h"
#include "platform/scratch_folder.h"
#include "xml_test_support.h"

namespace tarvox::test {
namespace {

TEST(XMLStringTable, StoresTextsBackToBackWithIdsInOrder) {
    CXMLStringTable table;
    EXPECT_STREQ(table.Read(kXMLEmptyText), "");
    EXPECT_STREQ(table.Read(kXMLFailedText), "");
    EXPECT_STREQ(table.Read(0), "");  // never handed out
    EXPECT_EQ(table.Store(""), kXMLEmptyText);
    EXPECT_EQ(table.Store(nullptr), kXMLEmptyText);
    EXPECT_EQ(table.Store("alpha"), 0);
    EXPECT_EQ(table.Store("beta", 2), 1);
    EXPECT_STREQ(table.Read(0), "alpha");
    EXPECT_STREQ(table.Read(1), "be");
    // Each text takes its length and a closing NUL: 6 bytes for "alpha" and 3 for "be" make 9. The
    // empty texts add no bytes and use up no id.
    EXPECT_EQ(table.Buffer().Size(), 9u);
    EXPECT_EQ(table.Buffer().Capacity(), CXMLStringTable::kGranule);
}

TEST(XMLStringTable, IndexGrowsByHalfAgain) {
    CXMLStringTable table;
    // The index grows to the needed count plus half of it, rounded down: needing 2 gives 3,
    // needing 4 gives 6, needing 7 gives 10.
    const std::uint32_t expected[] = {1, 3, 3, 6, 6, 6, 10};
    for (std::uint32_t i = 0; i < 7; ++i) {
        ASSERT_EQ(table.Store("t"), static_cast<XMLStringId>(i));
        EXPECT_EQ(table.IndexCapacity(), expected[i]) << i;
    }
}

TEST(XMLStringTable, CopiesATextFromItsOwnBufferAcrossGrowth) {
    CXMLStringTable table;
    // With its NUL this text leaves 15 bytes of the granule. "copy me" takes 8, so its copy needs
    // one byte more than the 7 left.
    const std::string big(CXMLStringTable::kGranule - 16, 'b');
    ASSERT_EQ(table.Store(big.c_str()), 0);
    const XMLStringId small = table.Store("copy me");
    // The copy does not fit the first granule, so the buffer moves while the source lies in it.
    const XMLStringId copy = table.Store(table.Read(small));
    ASSERT_GE(copy, 0);
    EXPECT_STREQ(table.Read(copy), "copy me");
    EXPECT_EQ(table.Buffer().Capacity(), 2 * CXMLStringTable::kGranule);
    EXPECT_EQ(std::strlen(table.Read(0)), big.size());
}

TEST(XMLStringTable, AFailedStoreKeepsEarlierTexts) {
    CXMLStringTable table;
    ASSERT_EQ(table.Store("kept"), 0);
    ASSERT_EQ(table.Store("also kept"), 1);  // the index now has room for a third id
    const std::string big(CXMLStringTable::kGranule, 'x');
    {
        FailingAllocator failing;
        // The buffer cannot grow: the id is spent on a text that reads as empty.
        EXPECT_EQ(table.Store(big.c_str()), kXMLFailedText);
        // The index cannot grow: no id is spent.
        EXPECT_EQ(table.Store("short"), kXMLFailedText);
    }
    EXPECT_STREQ(table.Read(0), "kept");
    EXPECT_STREQ(table.Read(1), "also kept");
    EXPECT_STREQ(table.Read(2), "");
    // Id 2 was spent on the text that failed and id 3 was not, so the next good store gets 3.
    EXPECT_EQ(table.Store("next"), 3);
    EXPECT_STREQ(table.Read(3), "next");
}

TEST(XMLStringTable, ReloadingAppendsToTheTable) {
    TXMLRef<IXML> document(CreateXMLDocument());
    const std::string text = "<a b=\"c\">d</a>";
    CMemoryStream first(text.data(), static_cast<std::uint32_t>(text.size()));
    ASSERT_TRUE(document->LoadStream(&first));
    const char* before = document->GetRoot()->GetValue();
    CMemoryStream second(text.data(), static_cast<std::uint32_t>(text.size()));
    ASSERT_TRUE(document->LoadStream(&second));
    EXPECT_STREQ(document->GetRoot()->GetValue(), "d");
    // Compares the addresses, not the texts: the same "d" was stored a second time.
    EXPECT_NE(document->GetRoot()->GetValue(), before);
}

TEST(XMLDocument, LoadsFromAFile) {
    ScratchFolder folder;
    folder.Write("doc.xml", "<file kind=\"disk\"/>");
    TXMLRef<IXML> document(CreateXMLDocument());
    ASSERT_TRUE(document->LoadFile(folder.Program("doc.xml").c_str())) << document->GetLastError();
    EXPECT_STREQ(document->GetRoot()->GetName(), "file");
    // A file that does not open is no load at all: the tree stays.
    EXPECT_FALSE(document->LoadFile(folder.Program("missing.xml").c_str()));
    EXPECT_STREQ(document->GetRoot()->GetName(), "file");
}

TEST(XMLDocument, RunningOutOfMemoryAnywhereNeverCrashes) {
    std::string text = "<r xmlns:p=\"urn:p\" xmlns=\"urn:p\">";
    for (int i = 0; i < 200; ++i) text += "<e a=\"" + std::to_string(i) + "\">t<!--c--><![CDATA[x]]></e>";
    text += "</r>";
    bool sawFailure = false;
    bool sawSuccess = false;
    // Each round takes a new document and raises the allowance by 3, so the failure moves to other
    // points of the load until one load is complete.
    for (int allowed = 0; allowed < 200 && !sawSuccess; allowed += 3) {
        TXMLRef<IXML> document(CreateXMLDocument());
        if (!document) continue;
        CMemoryStream stream(text.data(), static_cast<std::uint32_t>(text.size()));
        bool loaded = false;
        {
            FailingAllocator failing(allowed);
            loaded = document->LoadStream(&stream);
        }
        sawFailure = sawFailure || !loaded;
        if (loaded) {
            TXMLRef<IXMLResultSet> set(document->GetRoot()->FindChildren("p:e"));
            // The elements are found as "p:e" because the default namespace has the URI of p.
            sawSuccess = set && set->GetCount() == 200;
        }
    }
    EXPECT_TRUE(sawFailure);
}

}  // namespace
}  // namespace tarvox::test
