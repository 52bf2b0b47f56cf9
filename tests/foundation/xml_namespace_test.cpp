#include <gtest/gtest.h>
#include <string>

#include "xml_test_support.h"

namespace tarvox::test {
namespace {

// The root declares the prefix m for urn:a and the default namespace urn:a, in either order.
class XMLDefaultNamespace : public ::testing::TestWithParam<const char*> {};

TEST_P(XMLDefaultNamespace, UnprefixedElementsTakeTheDeclaredPrefix) {
    const std::string text = std::string("<r ") + GetParam() + "><item/><m:other/></r>";
    LoadedXML xml = LoadXML(text);
    ASSERT_TRUE(xml.loaded) << xml.document->GetLastError();
    IXMLData* r = xml.Root();
    EXPECT_STREQ(r->GetName(), "r");
    EXPECT_STREQ(r->GetQualifiedName(), "m:r");
    const auto children = Children(r);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_STREQ(children[0]->GetName(), "item");
    EXPECT_STREQ(children[0]->GetQualifiedName(), "m:item");
    EXPECT_STREQ(children[1]->GetName(), "m:other");
    EXPECT_STREQ(children[1]->GetQualifiedName(), "m:other");
    EXPECT_EQ(r->FindChild("m:item", nullptr), children[0]);
    EXPECT_EQ(r->FindChild("item", nullptr), nullptr);
    EXPECT_EQ(r->FindChild("M:OTHER", nullptr), children[1]);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, XMLDefaultNamespace,
                         ::testing::Values("xmlns:m=\"urn:a\" xmlns=\"urn:a\"", "xmlns=\"urn:a\" xmlns:m=\"urn:a\""));

TEST(XMLNamespace, DeclarationsAreAttributesInDocumentOrder) {
    LoadedXML xml = LoadXML("<r a=\"1\" xmlns:m=\"urn:a\" b=\"2\" xmlns=\"urn:a\" m:c=\"3\"/>");
    ASSERT_TRUE(xml.loaded);
    EXPECT_EQ(AttributeNames(xml.Root()), (std::vector<std::string>{"a", "xmlns:m", "b", "xmlns", "m:c"}));
    EXPECT_STREQ(xml.Root()->FindAttribute("xmlns:m", nullptr)->GetValue(), "urn:a");
}

TEST(XMLNamespace, QualifiedNamesFollowTheScopeOfEachDeclaration) {
    struct Case {
        const char* text;
        const char* path;  // child indexes from the root, e.g. "0" or "01"
        const char* qualifiedName;
    };
    const Case cases[] = {
        // A default namespace without a declared prefix takes no effect.
        {"<r xmlns=\"urn:b\"><item/></r>", "", "r"},
        {"<r xmlns=\"urn:b\"><item/></r>", "0", "item"},
        // The declaration ends with the element that carries it.
        {"<r><s xmlns:p=\"urn:p\" xmlns=\"urn:p\"><in/></s><out/></r>", "00", "p:in"},
        {"<r><s xmlns:p=\"urn:p\" xmlns=\"urn:p\"><in/></s><out/></r>", "1", "out"},
        // An inner default namespace overrides the outer one; an empty one switches it off.
        {"<r xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" xmlns=\"urn:p\"><a xmlns=\"urn:q\"><b/></a></r>", "00", "q:b"},
        {"<r xmlns:p=\"urn:p\" xmlns=\"urn:p\"><a xmlns=\"\"><b/></a><c/></r>", "00", "b"},
        {"<r xmlns:p=\"urn:p\" xmlns=\"urn:p\"><a xmlns=\"\"><b/></a><c/></r>", "1", "p:c"},
        // The newest prefix for the URI wins.
        {"<r xmlns:p=\"urn:x\" xmlns:q=\"urn:x\" xmlns=\"urn:x\"/>", "", "q:r"},
        // A prefix declared further in is not seen from outside.
        {"<r xmlns=\"urn:z\"><a xmlns:z=\"urn:z\"/></r>", "", "r"},
        {"<r xmlns=\"urn:z\"><a xmlns:z=\"urn:z\"/></r>", "0", "a"},
        // A prefixed element keeps its own name.
        {"<r xmlns:p=\"urn:p\" xmlns=\"urn:p\"><q:a xmlns:q=\"urn:q\"/></r>", "0", "q:a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " @" + c.path);
        LoadedXML xml = LoadXML(c.text);
        ASSERT_TRUE(xml.loaded) << xml.document->GetLastError();
        IXMLData* node = xml.Root();
        for (const char* step = c.path; *step != 0; ++step)
            node = Children(node).at(static_cast<std::size_t>(*step - '0'));
        EXPECT_STREQ(node->GetQualifiedName(), c.qualifiedName);
    }
}

}  // namespace
}  // namespace tarvox::test
