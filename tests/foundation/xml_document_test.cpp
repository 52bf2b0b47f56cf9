/*
 * Loads small documents from memory and checks the tree that comes out: names, node types, values,
 * line numbers, attribute order and searches by name. Further cases cover the reference counts
 * shared by nodes, result sets and the document, the encodings accepted, and the report left
 * behind by a failed load. A document can be loaded again: a new load replaces the tree, and a
 * failed one leaves an empty root that can still be queried. The last cases check large documents
 * and separate documents loading on several threads.
 */
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "foundation/utf_convert.h"
#include "foundation/xml.h"
#include "xml_test_support.h"

namespace tarvox::test {

// Encodes UTF-8 text as UTF-16 bytes behind a byte order mark. It stays outside the unnamed
// namespace because the hostile document tests call it too. U+20AC becomes AC 20 in little-endian
// order and 20 AC in big-endian order.
std::string Utf16WithBom(const std::string& utf8, bool bigEndian) {
    const std::u16string units = Utf8ToUtf16(utf8);
    std::string bytes = bigEndian ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
    for (char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

namespace {

TEST(XMLDocument, ElementTextBecomesItsValueAndOneTextChild) {
    LoadedXML xml = LoadXML("<a>abc</a>");
    ASSERT_TRUE(xml.loaded) << xml.document->GetLastError();
    IXMLData* a = xml.Root();
    EXPECT_STREQ(a->GetName(), "a");
    EXPECT_STREQ(a->GetQualifiedName(), "a");
    EXPECT_EQ(a->GetType(), kXMLElementNode);
    // The same text is reachable in two ways: as the value of the element and as the value of its
    // only child.
    EXPECT_STREQ(a->GetValue(), "abc");
    const auto children = Children(a);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_STREQ(children[0]->GetName(), "#text");
    EXPECT_EQ(children[0]->GetType(), kXMLTextNode);
    EXPECT_STREQ(children[0]->GetValue(), "abc");
    EXPECT_STREQ(children[0]->GetQualifiedName(), "#text");
    EXPECT_STREQ(a->GetReserved1(), "");
    EXPECT_STREQ(a->GetReserved2(), "");
}

TEST(XMLDocument, ElementsKnowTheLineTheirStartTagEndsOn) {
    LoadedXML xml = LoadXML("<?xml version=\"1.0\"?>\n<a>\n  <b/>\n\n  <c\n     x=\"1\">text</c>\n</a>\n");
    ASSERT_TRUE(xml.loaded) << xml.document->GetLastError();
    IXMLData* a = xml.Root();
    EXPECT_EQ(a->GetLine(), 2u);
    EXPECT_EQ(a->FindChild("b", nullptr)->GetLine(), 3u);
    IXMLData* c = a->FindChild("c", nullptr);
    EXPECT_EQ(c->GetLine(), 6u);
    EXPECT_EQ(c->GetFirstAttribute()->GetLine(), 0u);
    EXPECT_EQ(c->GetFirstChild()->GetLine(), 0u);
}

// libxml2's own nodes stop counting at 65535.
TEST(XMLDocument, LinesBeyondSixteenBitsAreKept) {
    LoadedXML xml = LoadXML("<a>" + std::string(70000, '\n') + "<b/></a>");
    ASSERT_TRUE(xml.loaded) << xml.document->GetLastError();
    EXPECT_EQ(xml.Root()->FindChild("b", nullptr)->GetLine(), 70001u);
}

TEST(XMLDocument, CommentBeforeTextLeavesTheValueToTheText) {
    // The text is only the second child here, so the value of an element cannot simply be taken
    // from its first child. The comment node keeps its place in the list but does not expose its
    // words.
    LoadedXML xml = LoadXML("<a><!--note-->abc</a>");
    ASSERT_TRUE(xml.loaded);
    EXPECT_STREQ(xml.Root()->GetValue(), "abc");
    const auto children = Children(xml.Root());
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->GetType(), kXMLCommentNode);
    EXPECT_STREQ(children[0]->GetName(), "#comment");
    EXPECT_STREQ(children[0]->GetValue(), "");
    EXPECT_EQ(children[1]->GetType(), kXMLTextNode);
}

TEST(XMLDocument, CDataSectionIsANodeWithoutValue) {
    // The section shows up as a child, but its characters are reachable neither through that child
    // nor through the parent, unlike ordinary text.
    LoadedXML xml = LoadXML("<a><![CDATA[x < y]]></a>");
    ASSERT_TRUE(xml.loaded);
    const auto children = Children(xml.Root());
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->GetType(), kXMLCDataNode);
    EXPECT_STREQ(children[0]->GetName(), "#cdata-section");
    EXPECT_STREQ(children[0]->GetValue(), "");
    EXPECT_STREQ(xml.Root()->GetValue(), "");
}

TEST(XMLDocument, LongCDataSectionStaysOneNode) {
    // A parser may hand over a long section in several pieces; they must not become several
    // children.
    LoadedXML xml = LoadXML("<a><![CDATA[" + std::string(200000, 'c') + "]]></a>");
    ASSERT_TRUE(xml.loaded);
    ASSERT_EQ(Children(xml.Root()).size(), 1u);
}

TEST(XMLDocument, ProcessingInstructionIsNamedByItsTarget) {
    // The XML declaration and the comment before the root do not appear among the children of the
    // root. Only the target of the instruction is kept as a name; the word fast is not given as a
    // value.
    LoadedXML xml = LoadXML("<?xml version=\"1.0\"?><!--outside--><a><?render fast?><b/></a>");
    ASSERT_TRUE(xml.loaded);
    const auto children = Children(xml.Root());
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->GetType(), kXMLProcessingInstructionNode);
    EXPECT_STREQ(children[0]->GetName(), "render");
    EXPECT_STREQ(children[0]->GetValue(), "");
    EXPECT_STREQ(children[1]->GetName(), "b");
}

TEST(XMLDocument, TextPiecesJoinAndWhiteSpaceBetweenMarkupIsDropped) {
    // The text of b reaches the tree through plain characters, named references and a numeric one
    // (&#x41; is A), yet it must form a single text child. A c that holds only a space ends up
    // with no child at all.
    LoadedXML xml = LoadXML("<a>\n  <b>x &amp; y &#x41;&lt;</b>\n  <c> </c>\n</a>");
    ASSERT_TRUE(xml.loaded);
    const auto children = Children(xml.Root());
    ASSERT_EQ(children.size(), 2u);
    EXPECT_STREQ(children[0]->GetValue(), "x & y A<");
    ASSERT_EQ(Children(children[0]).size(), 1u);
    EXPECT_EQ(children[1]->GetFirstChild(), nullptr);
    EXPECT_STREQ(xml.Root()->GetValue(), "");
}

TEST(XMLDocument, AttributesKeepDocumentOrderAndAreFoundIgnoringCase) {
    // To XML, x and X are different names, so this is no duplicate attribute. A lookup that
    // ignores case therefore finds both, one after the other.
    LoadedXML xml = LoadXML("<a x=\"1\" X=\"2\" y=\"\" z=\"&amp;&#38;&lt;&#x3E;&quot;&apos;\tb\"/>");
    ASSERT_TRUE(xml.loaded);
    IXMLData* a = xml.Root();
    IXMLData* first = a->FindAttribute("x", nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetValue(), "1");
    EXPECT_EQ(first->GetType(), kXMLAttributeNode);
    EXPECT_STREQ(first->GetQualifiedName(), "");
    // Passing the previous match continues the search behind it; a null result ends the walk.
    IXMLData* second = a->FindAttribute("x", first);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetName(), "X");
    EXPECT_STREQ(second->GetValue(), "2");
    EXPECT_EQ(a->FindAttribute("x", second), nullptr);
    // An attribute that is present but empty gives a node with an empty value, while a missing one
    // gives null. Callers can tell the two apart.
    IXMLData* empty = a->FindAttribute("Y", nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty->GetValue(), "");
    // References resolve; white space normalises to spaces.
    EXPECT_STREQ(a->FindAttribute("z", nullptr)->GetValue(), "&&<>\"' b");
    EXPECT_EQ(a->FindAttribute("w", nullptr), nullptr);
    // Attributes are not children.
    EXPECT_EQ(a->GetFirstChild(), nullptr);
    EXPECT_EQ(a->FindChild("x", nullptr), nullptr);
}

TEST(XMLDocument, FindChildFromANonMemberStartsAtTheFirstChild) {
    LoadedXML xml = LoadXML("<r><item n=\"1\"/><other><item n=\"inner\"/></other><ITEM n=\"2\"/></r>");
    ASSERT_TRUE(xml.loaded);
    IXMLData* r = xml.Root();
    IXMLData* first = r->FindChild("item", nullptr);
    ASSERT_NE(first, nullptr);
    // The search continues among the direct children only: the item inside other is skipped and
    // ITEM is the next match.
    IXMLData* second = r->FindChild("item", first);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetFirstAttribute()->GetValue(), "2");
    EXPECT_EQ(r->FindChild("item", second), nullptr);
    // This node is a child of other, not of r, so it marks no position in the children of r and
    // the search begins again at the front.
    IXMLData* inner = r->FindChild("other", nullptr)->GetFirstChild();
    EXPECT_EQ(r->FindChild("item", inner), first);
    // An attribute of the node is no member of its children either.
    EXPECT_EQ(first->FindAttribute("n", first), first->GetFirstAttribute());
}

bool AcceptAll(IXMLData*, std::uintptr_t) { return true; }
bool AcceptNone(IXMLData*, std::uintptr_t) { return false; }
// The context is an integer wide enough for a pointer; here it carries the address of the counter.
// The return value tells ForEach whether to go on.
bool CountAndStop(IXMLData*, std::uintptr_t context) {
    ++*reinterpret_cast<int*>(context);
    return false;
}
bool CountAll(IXMLData*, std::uintptr_t context) {
    ++*reinterpret_cast<int*>(context);
    return true;
}

TEST(XMLDocument, FiltersCollectInOrderOrGiveNull) {
    LoadedXML xml = LoadXML("<a p=\"1\" q=\"2\" r=\"3\"/>");
    ASSERT_TRUE(xml.loaded);
    IXMLData* a = xml.Root();
    TXMLRef<IXMLResultSet> attributes(a->FilterAttributes(AcceptAll, 0));
    ASSERT_TRUE(attributes);
    ASSERT_EQ(attributes->GetCount(), 3);
    EXPECT_STREQ(attributes->GetAt(0)->GetName(), "p");
    EXPECT_STREQ(attributes->GetAt(2)->GetName(), "r");
    EXPECT_EQ(attributes->GetAt(-1), nullptr);
    EXPECT_EQ(attributes->GetAt(3), nullptr);
    // Nothing selected gives null, not an empty set, whether there were no nodes, the filter
    // turned them all down or there was no filter. Callers must test the pointer before asking for
    // a count.
    EXPECT_EQ(a->FilterChildren(AcceptAll, 0), nullptr);
    EXPECT_EQ(a->FilterAttributes(AcceptNone, 0), nullptr);
    EXPECT_EQ(a->FilterAttributes(nullptr, 0), nullptr);

    int calls = 0;
    // ForEach stops at the first false, so this gives one call for three attributes.
    attributes->ForEach(CountAndStop, reinterpret_cast<std::uintptr_t>(&calls));
    EXPECT_EQ(calls, 1);
    calls = 0;
    attributes->ForEach(CountAll, reinterpret_cast<std::uintptr_t>(&calls));
    EXPECT_EQ(calls, 3);
    attributes->ForEach(nullptr, 0);
}

TEST(XMLDocument, FindChildrenMatchesQualifiedNamesIgnoringCase) {
    LoadedXML xml = LoadXML("<r><s>1</s><t/><S>2</S></r>");
    ASSERT_TRUE(xml.loaded);
    TXMLRef<IXMLResultSet> set(xml.Root()->FindChildren("s"));
    ASSERT_TRUE(set);
    // Both s and S match and keep document order, with t left out; the second entry is therefore
    // the S with value 2.
    ASSERT_EQ(set->GetCount(), 2);
    EXPECT_STREQ(set->GetAt(1)->GetValue(), "2");
    EXPECT_EQ(xml.Root()->FindChildren("u"), nullptr);
    // Attributes have no qualified name, so only the empty name finds them.
    LoadedXML withAttributes = LoadXML("<r a=\"1\"/>");
    EXPECT_EQ(withAttributes.Root()->FindAttributes("a"), nullptr);
    TXMLRef<IXMLResultSet> unnamed(withAttributes.Root()->FindAttributes(""));
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->GetCount(), 1);
}

// Follows the counts by hand. The document starts at 1 and the reference on b raises it to 4; the
// extra AddRef and Release go to 5 and back. The set makes it 5, and giving up the reference of
// the creator leaves 4. Releasing b takes three away, so the set holds the last one.
TEST(XMLDocument, ReferencesOnNodesAndSetsKeepTheDocumentAlive) {
    IXML* document = CreateXMLDocument();
    ASSERT_NE(document, nullptr);
    const std::string text = "<r><a><b>deep</b></a></r>";
    CMemoryStream stream(text.data(), static_cast<std::uint32_t>(text.size()));
    ASSERT_TRUE(document->LoadStream(&stream));
    // Loading keeps no reference to the stream, so a stream on the stack may go away once
    // LoadStream has returned.
    EXPECT_EQ(stream.RefCount(), 1);
    IXMLData* b = document->GetRoot()->GetFirstChild()->GetFirstChild();
    // A node at depth 2 adds three references to the document.
    EXPECT_EQ(b->AddRef(), 2);
    EXPECT_EQ(document->AddRef(), 5);
    EXPECT_EQ(document->Release(), 4);
    IXMLResultSet* set = document->GetRoot()->FindChildren("a");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(document->Release(), 4);  // the creator's reference; the set and the node keep it alive
    EXPECT_EQ(b->Release(), 1);
    EXPECT_STREQ(set->GetAt(0)->GetName(), "a");
    // A set comes back with one reference that belongs to the caller. Nothing in the tree may be
    // touched after this line.
    EXPECT_EQ(set->Release(), 0);  // the last reference: the document goes with it
}

TEST(XMLDocument, UnicodeTextIsUtf8InBothUtf16ByteOrders) {
    // The name has a two-byte character, the attribute a three-byte one and the text a four-byte
    // one, which is a surrogate pair in UTF-16. Whatever the input encoding, the tree gives UTF-8.
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><n\xC3\xA9 v=\"\xE2\x82\xAC\">\xF0\x9F\x98\x80</n\xC3\xA9>";
    for (bool bigEndian : {false, true}) {
        LoadedXML xml = LoadXML(Utf16WithBom(text, bigEndian));
        ASSERT_TRUE(xml.loaded) << xml.document->GetLastError();
        EXPECT_STREQ(xml.Root()->GetName(), "n\xC3\xA9");
        EXPECT_STREQ(xml.Root()->GetFirstAttribute()->GetValue(), "\xE2\x82\xAC");
        EXPECT_STREQ(xml.Root()->GetValue(), "\xF0\x9F\x98\x80");
    }
    // Cuts off the declaration, so the byte order mark alone has to tell the encoding.
    const std::string undeclared = text.substr(text.find("?>") + 2);
    for (bool bigEndian : {false, true}) {
        LoadedXML xml = LoadXML(Utf16WithBom(undeclared, bigEndian));
        ASSERT_TRUE(xml.loaded) << xml.document->GetLastError();
        EXPECT_STREQ(xml.Root()->GetFirstAttribute()->GetValue(), "\xE2\x82\xAC");
    }
    LoadedXML utf8 = LoadXML("\xEF\xBB\xBF" + undeclared);
    ASSERT_TRUE(utf8.loaded) << utf8.document->GetLastError();
    EXPECT_STREQ(utf8.Root()->GetName(), "n\xC3\xA9");
}

TEST(XMLDocument, MalformedDocumentsFailWithAReportAndAnEmptyTree) {
    const char* const cases[] = {
        "",
        "   ",
        "<a>",
        "<a></b>",
        "<a x=\"1\" x=\"2\"/>",
        "<a><b></a>",
        "<a/><b/>",
        "plain text",
        "<a>&unknown;</a>",
        "<a>\x01</a>",
        "<a>\xFF\xFE</a>",
        "<a b=\"<\"/>",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        LoadedXML xml = LoadXML(text);
        EXPECT_FALSE(xml.loaded);
        // The root object is still there after a failed load, with no name, children or
        // attributes, so asking it for them needs no null check.
        EXPECT_EQ(xml.Root()->GetFirstChild(), nullptr);
        EXPECT_EQ(xml.Root()->GetFirstAttribute(), nullptr);
        EXPECT_STREQ(xml.Root()->GetName(), "");
        const std::string error = xml.document->GetLastError();
        // "XML parse error " is 16 characters long and eight hex digits follow, so the first
        // character that is no hex digit must be at index 24.
        ASSERT_GE(error.size(), 24u) << error;
        EXPECT_EQ(error.substr(0, 16), "XML parse error ");
        EXPECT_EQ(error.find_first_not_of("0123456789ABCDEF", 16), 24u) << error;
        EXPECT_NE(error.find(" at line "), std::string::npos);
    }
}

TEST(XMLDocument, ReportNamesTheParsersCodeLineAndPosition) {
    LoadedXML xml = LoadXML("<a>\n<b></c>\n</a>");
    ASSERT_FALSE(xml.loaded);
    // Tag mismatch is the parser's error 76.
    EXPECT_EQ(std::string(xml.document->GetLastError()).substr(0, 40), "XML parse error 0000004C at line 2, posi");
}

// A document cut off inside its elements is told as such, not as content after its end.
TEST(XMLDocument, ADocumentEndingInsideAnElementSaysSo) {
    // In the second text b closes itself while a and c stay open, which makes two; the wording
    // must also switch between singular and plural.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"<a>", "1 element is not closed"},
        {"<a><b x=\"1\"/><c>text", "2 elements are not closed"},
    };
    for (const auto& c : cases) {
        LoadedXML xml = LoadXML(c.text);
        ASSERT_FALSE(xml.loaded) << c.text;
        const std::string error = xml.document->GetLastError();
        EXPECT_EQ(error.substr(0, 24), "XML parse error 0000004D") << error;  // the parser's error 77
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(XMLDocument, ReloadingReplacesTheTreeAndAFailedLoadEmptiesIt) {
    TXMLRef<IXML> document(CreateXMLDocument());
    // The attribute, the namespace declaration and the child in the first text would show up in
    // the second tree if anything were carried over.
    const std::string first = "<one a=\"1\" xmlns=\"\"><c/></one>";
    const std::string second = "<two/>";
    const std::string broken = "<three>";
    CMemoryStream s1(first.data(), static_cast<std::uint32_t>(first.size()));
    ASSERT_TRUE(document->LoadStream(&s1));
    CMemoryStream s2(second.data(), static_cast<std::uint32_t>(second.size()));
    ASSERT_TRUE(document->LoadStream(&s2));
    EXPECT_STREQ(document->GetRoot()->GetName(), "two");
    EXPECT_EQ(document->GetRoot()->GetFirstAttribute(), nullptr);
    EXPECT_EQ(document->GetRoot()->GetFirstChild(), nullptr);
    CMemoryStream s3(broken.data(), static_cast<std::uint32_t>(broken.size()));
    // The failed load does not fall back to the tree of the second one: the name is empty, not
    // two.
    EXPECT_FALSE(document->LoadStream(&s3));
    EXPECT_STREQ(document->GetRoot()->GetName(), "");
    // Clearing a document that is already empty must leave a root that can be queried.
    document->Clear();
    EXPECT_EQ(document->GetRoot()->GetFirstChild(), nullptr);
}

TEST(XMLDocument, ManyNodesAndLongTextsLoad) {
    std::string text = "<r>";
    for (int i = 0; i < 20000; ++i) text += "<e i=\"" + std::to_string(i) + "\">" + std::string(50, 'v') + "</e>";
    text += "<long>" + std::string(3 * 1024 * 1024, 'L') + "</long></r>";
    LoadedXML xml = LoadXML(text);
    ASSERT_TRUE(xml.loaded) << xml.document->GetLastError();
    TXMLRef<IXMLResultSet> set(xml.Root()->FindChildren("e"));
    ASSERT_TRUE(set);
    // The count and the last index together show that no element was lost or moved among the
    // 20000.
    EXPECT_EQ(set->GetCount(), 20000);
    EXPECT_STREQ(set->GetAt(19999)->GetFirstAttribute()->GetValue(), "19999");
    // A value of 3 MiB has to arrive as one string without being cut.
    EXPECT_EQ(std::strlen(xml.Root()->FindChild("long", nullptr)->GetValue()), 3u * 1024 * 1024);
}

TEST(XMLDocument, DocumentsLoadOnSeveralThreadsAtOnce) {
    // Both the prefix m and the default namespace stand for urn:m, so the items written without a
    // prefix are found as m:item.
    const std::string text = "<r xmlns:m=\"urn:m\" xmlns=\"urn:m\"><item v=\"1\">text</item><item v=\"2\"/></r>";
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread makes its own document, so only state shared between documents could disturb
        // the result. Successes are counted in an atomic and checked after the join: 4 threads
        // times 50 loads is 200.
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                LoadedXML xml = LoadXML(text);
                TXMLRef<IXMLResultSet> items(xml.loaded ? xml.Root()->FindChildren("m:item") : nullptr);
                if (items && items->GetCount() == 2 && std::strcmp(items->GetAt(0)->GetValue(), "text") == 0) ++good;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(good.load(), 200);
}

}  // namespace
}  // namespace tarvox::test
