// Documents written to make a parser expand, fetch or grow: each fails fast with a report and
// reads nothing but its own bytes.
#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/scratch_folder.h"
#include "xml_test_support.h"

namespace tarvox::test {
namespace {

void ExpectRefused(const LoadedXML& xml) {
    EXPECT_FALSE(xml.loaded);
    EXPECT_EQ(xml.Root()->GetFirstChild(), nullptr);
    EXPECT_EQ(std::string(xml.document->GetLastError()).rfind("XML parse error ", 0), 0u);
}

std::string BillionLaughs() {
    std::string text = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        text += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) text += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
        text += "\">";
    }
    return text + "]>";
}

TEST(XMLHostile, EntityExpansionFailsInContentAndInAttributes) {
    const std::string prologue = BillionLaughs();
    for (const std::string& body : {std::string("<lolz>&lol9;</lolz>"), std::string("<lolz a=\"&lol9;\"/>")}) {
        SCOPED_TRACE(body);
        LoadedXML xml = LoadXML(prologue + body);
        ExpectRefused(xml);
    }
}

TEST(XMLHostile, OneLargeEntityReferencedOftenFails) {
    std::string text = "<!DOCTYPE r [<!ENTITY big \"" + std::string(100000, 'x') + "\">]><r>";
    for (int i = 0; i < 10000; ++i) text += "&big;";
    ExpectRefused(LoadXML(text + "</r>"));
}

TEST(XMLHostile, EntityReferenceUnderAnExternalSubsetFails) {
    // With an external subset the parser cannot tell the entity is undeclared; the layer refuses
    // the reference itself.
    ExpectRefused(LoadXML("<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/r.dtd\"><r>&e;</r>"));
    ExpectRefused(LoadXML("<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/r.dtd\"><r a=\"&e;\"/>"));
    ExpectRefused(LoadXML("<!DOCTYPE r [<!ENTITY % p \"\"> %p;]><r>&e;</r>"));
}

// Watches a file for being opened or read.
class OpenWatch {
  public:
    explicit OpenWatch(const std::string& path) {
        fd_ = inotify_init1(IN_NONBLOCK);
        if (fd_ >= 0) watch_ = inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch() {
        if (fd_ >= 0) close(fd_);
    }
    bool Ready() const { return fd_ >= 0 && watch_ >= 0; }
    bool Touched() const {
        alignas(inotify_event) char events[4096];
        const ssize_t got = read(fd_, events, sizeof events);
        return got > 0;
    }

  private:
    int fd_ = -1;
    int watch_ = -1;
};

TEST(XMLHostile, ExternalEntitiesAndSubsetsAreNeverRead) {
    ScratchFolder folder;
    const std::string secret = "SECRET-CONTENT-1234";
    folder.Write("secret.txt", secret);
    folder.Write("secret.dtd", "<!ENTITY leak \"" + secret + "\">");
    const std::string file = "file://" + folder.System("secret.txt");
    const std::string dtd = "file://" + folder.System("secret.dtd");
    const std::string documents[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + file + "\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + folder.System("secret.txt") + "\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + file + "\">]><r a=\"&x;\"/>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + dtd + "\"> %p;]><r>&leak;</r>",
        "<!DOCTYPE r SYSTEM \"" + dtd + "\"><r>&leak;</r>",
    };
    for (const std::string& text : documents) {
        SCOPED_TRACE(text);
        OpenWatch textWatch(folder.System("secret.txt"));
        OpenWatch dtdWatch(folder.System("secret.dtd"));
        ASSERT_TRUE(textWatch.Ready() && dtdWatch.Ready()) << errno;
        LoadedXML xml = LoadXML(text);
        ExpectRefused(xml);
        EXPECT_EQ(std::string(xml.document->GetLastError()).find(secret), std::string::npos);
        EXPECT_FALSE(textWatch.Touched());
        EXPECT_FALSE(dtdWatch.Touched());
    }
}

TEST(XMLHostile, ExternalSubsetWithoutReferencesLoadsWithoutBeingRead) {
    ScratchFolder folder;
    folder.Write("a.dtd", "<!ATTLIST r d CDATA \"default\">");
    OpenWatch watch(folder.System("a.dtd"));
    ASSERT_TRUE(watch.Ready());
    LoadedXML xml = LoadXML("<!DOCTYPE r SYSTEM \"file://" + folder.System("a.dtd") + "\"><r/>");
    ASSERT_TRUE(xml.loaded) << xml.document->GetLastError();
    EXPECT_EQ(xml.Root()->GetFirstAttribute(), nullptr);
    EXPECT_FALSE(watch.Touched());
}

TEST(XMLHostile, NestingBeyondTheDepthLimitFails) {
    const int depth = 300;
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<d>";
    for (int i = 0; i < depth; ++i) text += "</d>";
    ExpectRefused(LoadXML(text));
    std::string allowed;
    for (int i = 0; i < 200; ++i) allowed += "<d>";
    for (int i = 0; i < 200; ++i) allowed += "</d>";
    EXPECT_TRUE(LoadXML(allowed).loaded);
}

std::string Declarations(int count, const char* prefix) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(" xmlns:") + prefix + std::to_string(i) + "=\"urn:" + prefix + std::to_string(i) + "\"";
    return text;
}

TEST(XMLHostile, NamespaceDeclarationsBeyondTheScopeLimitAreIgnored) {
    const std::string text = "<r" + Declarations(1000, "p") + " xmlns=\"urn:p5\"><a/><c" + Declarations(100, "q") +
                             " xmlns=\"urn:q10\"/><d" + Declarations(100, "q") + " xmlns=\"urn:q90\"/></r>";
    LoadedXML xml = LoadXML(text);
    ASSERT_TRUE(xml.loaded) << xml.document->GetLastError();
    const auto children = Children(xml.Root());
    ASSERT_EQ(children.size(), 3u);
    EXPECT_STREQ(children[0]->GetQualifiedName(), "p5:a");
    EXPECT_STREQ(children[1]->GetQualifiedName(), "q10:c");
    // The 1091st mapping in scope is one too many; its default namespace cannot take effect.
    EXPECT_STREQ(children[2]->GetQualifiedName(), "p5:d");
}

std::string Attributes(int count, const char* prefix) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(" ") + prefix + std::to_string(i) + "=\"v\"";
    return text;
}

TEST(XMLHostile, StartTagWithTooManyAttributesFailsBeforeTheParserSeesIt) {
    LoadedXML refused = LoadXML("<r>\n<e" + Attributes(200000, "a") + "/></r>");
    ExpectRefused(refused);
    EXPECT_EQ(std::string(refused.document->GetLastError()).rfind("XML parse error 00000001 at line 2, position ", 0),
              0u)
        << refused.document->GetLastError();
    ExpectRefused(LoadXML(Utf16WithBom("<r" + Attributes(1100, "a") + "/>", false)));
    ExpectRefused(LoadXML(Utf16WithBom("<r" + Attributes(1100, "a") + "/>", true)));
}

TEST(XMLHostile, EqualSignsOutsideStartTagsAreNotCounted) {
    const std::string many(5000, '=');
    const std::string texts[] = {
        "<r" + Attributes(1000, "a") + "><s" + Attributes(1000, "b") + "/></r>",
        "<r a=\"" + many + "\" b='" + many + "'/>",
        "<r><!--" + many + "-->" + "<![CDATA[" + many + "]]]><?pi " + many + "?>" + many + "</r>",
        "<!DOCTYPE r [<!-- " + many + " --><!ENTITY e \"" + many + "]\"><?pi " + many + "?>]><r/>",
        Utf16WithBom("<r a=\"" + many + "\"><!--" + many + "--></r>", true),
    };
    for (const std::string& text : texts) {
        LoadedXML xml = LoadXML(text);
        EXPECT_TRUE(xml.loaded) << xml.document->GetLastError();
    }
}

}  // namespace
}  // namespace tarvox::test
