// Documents written to make a parser expand, fetch or grow: each fails fast with a report and
// reads nothing but its own bytes.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <iconv.h>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/scratch_folder.h"
#include "xml_test_support.h"

namespace tarvox::test {
namespace {

// A refused document must show three things: a failed load, an empty root and a report. The rfind
// with position 0 tests whether the report starts with the given words.
void ExpectRefused(const LoadedXML& xml) {
    EXPECT_FALSE(xml.loaded);
    EXPECT_EQ(xml.Root()->GetFirstChild(), nullptr);
    EXPECT_EQ(std::string(xml.document->GetLastError()).rfind("XML parse error ", 0), 0u);
}

// Each entity refers ten times to the one before it, and lol1 to the three-letter lol. lol9 would
// thus stand for 10 to the power 9 copies, about 3 billion characters, from a prologue of well
// under a thousand. The subset is closed here and the caller adds the root element.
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
    // A reference in content and one in an attribute value are expanded at different points of
    // parsing, so both places are tried.
    for (const std::string& body : {std::string("<lolz>&lol9;</lolz>"), std::string("<lolz a=\"&lol9;\"/>")}) {
        SCOPED_TRACE(body);
        LoadedXML xml = LoadXML(prologue + body);
        ExpectRefused(xml);
    }
}

TEST(XMLHostile, OneLargeEntityReferencedOftenFails) {
    // Nothing is nested here: 10000 references to 100000 characters would give a billion. A limit
    // on entity depth alone would not stop it.
    std::string text = "<!DOCTYPE r [<!ENTITY big \"" + std::string(100000, 'x') + "\">]><r>";
    for (int i = 0; i < 10000; ++i) text += "&big;";
    ExpectRefused(LoadXML(text + "</r>"));
}

TEST(XMLHostile, EntityReferenceUnderAnExternalSubsetFails) {
    // With an external subset the parser cannot tell the entity is undeclared; the layer refuses
    // the reference itself.
    ExpectRefused(LoadXML("<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/r.dtd\"><r>&e;</r>"));
    ExpectRefused(LoadXML("<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/r.dtd\"><r a=\"&e;\"/>"));
    // A parameter entity reference in the internal subset leaves the same doubt about undeclared
    // names as an external subset, so e has to be refused here too.
    ExpectRefused(LoadXML("<!DOCTYPE r [<!ENTITY % p \"\"> %p;]><r>&e;</r>"));
}

// Watches a file for being opened or read.
class OpenWatch {
  public:
    explicit OpenWatch(const std::string& path) {
        // Non-blocking mode lets Touched return at once when no event is waiting; otherwise the
        // read would hang in exactly the case the tests hope for.
        fd_ = inotify_init1(IN_NONBLOCK);
        if (fd_ >= 0) watch_ = inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch() {
        if (fd_ >= 0) close(fd_);
    }
    // Must be checked before Touched is believed: without a working watch the read fails and
    // Touched says false, just as for a file nobody opened.
    bool Ready() const { return fd_ >= 0 && watch_ >= 0; }
    // Reading takes the waiting events out of the queue, so a second call reports only what
    // happened since the first.
    bool Touched() const {
        // The kernel fills the buffer with inotify_event records, hence the alignment.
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
    // The same file is reached in different ways: as an entity given by URL, as a plain path, from
    // an attribute value, and through a second file pulled in by a parameter entity or as the
    // external subset.
    const std::string documents[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + file + "\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + folder.System("secret.txt") + "\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + file + "\">]><r a=\"&x;\"/>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + dtd + "\"> %p;]><r>&leak;</r>",
        "<!DOCTYPE r SYSTEM \"" + dtd + "\"><r>&leak;</r>",
    };
    for (const std::string& text : documents) {
        SCOPED_TRACE(text);
        // The watches are set up after the files were written, so the writing itself is not
        // counted. New ones for each document keep the events of one case out of the next.
        OpenWatch textWatch(folder.System("secret.txt"));
        OpenWatch dtdWatch(folder.System("secret.dtd"));
        ASSERT_TRUE(textWatch.Ready() && dtdWatch.Ready()) << errno;
        LoadedXML xml = LoadXML(text);
        ExpectRefused(xml);
        // The report must not quote the content of the file either.
        EXPECT_EQ(std::string(xml.document->GetLastError()).find(secret), std::string::npos);
        EXPECT_FALSE(textWatch.Touched());
        EXPECT_FALSE(dtdWatch.Touched());
    }
}

TEST(XMLHostile, ExternalSubsetWithoutReferencesLoadsWithoutBeingRead) {
    ScratchFolder folder;
    // If this subset were read, r would gain the attribute d with a default value. Its absence
    // below shows in the tree what the watch shows on the file: naming an external subset is
    // allowed, but it has no effect.
    folder.Write("a.dtd", "<!ATTLIST r d CDATA \"default\">");
    OpenWatch watch(folder.System("a.dtd"));
    ASSERT_TRUE(watch.Ready());
    LoadedXML xml = LoadXML("<!DOCTYPE r SYSTEM \"file://" + folder.System("a.dtd") + "\"><r/>");
    ASSERT_TRUE(xml.loaded) << xml.document->GetLastError();
    EXPECT_EQ(xml.Root()->GetFirstAttribute(), nullptr);
    EXPECT_FALSE(watch.Touched());
}

TEST(XMLHostile, NestingBeyondTheDepthLimitFails) {
    // Depth 300 has to fail while depth 200 has to load, so the limit lies between the two and
    // ordinary deep documents stay readable.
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

// Builds numbered namespace declarations; count 2 with prefix p gives xmlns:p0="urn:p0" and
// xmlns:p1="urn:p1".
std::string Declarations(int count, const char* prefix) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(" xmlns:") + prefix + std::to_string(i) + "=\"urn:" + prefix + std::to_string(i) + "\"";
    return text;
}

TEST(XMLHostile, NamespaceDeclarationsBeyondTheScopeLimitAreIgnored) {
    // The root brings 1001 mappings into scope, its default included. In a child that adds a
    // hundred more, q10 is the 1012th and q90 the 1092nd, one on each side of the limit. The
    // declarations of c end with c, so d starts again from 1001.
    const std::string text = "<r" + Declarations(1000, "p") + " xmlns=\"urn:p5\"><a/><c" + Declarations(100, "q") +
                             " xmlns=\"urn:q10\"/><d" + Declarations(100, "q") + " xmlns=\"urn:q90\"/></r>";
    LoadedXML xml = LoadXML(text);
    ASSERT_TRUE(xml.loaded) << xml.document->GetLastError();
    const auto children = Children(xml.Root());
    ASSERT_EQ(children.size(), 3u);
    // An element without a prefix is named after the prefix bound to its namespace, so the default
    // urn:p5 makes it p5:a.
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
    // Comparing every attribute of such a tag with those before it would take billions of steps,
    // so the refusal has to come before that work. Its code is 1, and the line is that of the tag,
    // not of the document start.
    LoadedXML refused = LoadXML("<r>\n<e" + Attributes(200000, "a") + "/></r>");
    ExpectRefused(refused);
    EXPECT_EQ(std::string(refused.document->GetLastError()).rfind("XML parse error 00000001 at line 2, position ", 0),
              0u)
        << refused.document->GetLastError();
    // 1100 attributes are already too many, and the guard must count them in both byte orders of
    // UTF-16.
    ExpectRefused(LoadXML(Utf16WithBom("<r" + Attributes(1100, "a") + "/>", false)));
    ExpectRefused(LoadXML(Utf16WithBom("<r" + Attributes(1100, "a") + "/>", true)));
}

TEST(XMLHostile, TheRefusalSaysTheSamePlaceInEveryEncodingItReads) {
    // Lines end inside content, quotes, comments, CDATA sections and instructions before the tag.
    const std::string text =
        "<r>\n text\n<a b=\"x\ny\" c='\n'/><!-- a\n-- b --\n--><![CDATA[\n]]\n]]><?pi a\n?>\n  <e" +
        Attributes(1100, "a") + "/></r>";
    const LoadedXML utf8 = LoadXML(text);
    const LoadedXML utf16 = LoadXML(Utf16WithBom(text, false));
    ExpectRefused(utf8);
    ExpectRefused(utf16);
    const std::string report = utf8.document->GetLastError();
    // The UTF-16 copy takes two bytes for each character, so equal reports mean that the position
    // does not depend on the size in bytes.
    EXPECT_EQ(report, utf16.document->GetLastError());
    EXPECT_NE(report.find("at line 11, position "), std::string::npos) << report;
}

TEST(XMLHostile, EqualSignsOutsideStartTagsAreNotCounted) {
    // 5000 is far above the 1100 attributes refused elsewhere, so counting the signs in even one
    // of these places would fail the document.
    const std::string many(5000, '=');
    // The first text has 2000 attributes in two tags, which shows that the limit applies to a
    // single tag. In the DOCTYPE one, the closing bracket inside the quoted entity value must not
    // be taken for the end of the subset.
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

// The text in another encoding through the C library's converter; empty when it has none.
std::string Transcode(const std::string& text, const char* encoding) {
    iconv_t converter = iconv_open(encoding, "UTF-8");
    // iconv_open reports an unknown encoding as the value -1, not as null.
    if (converter == reinterpret_cast<iconv_t>(-1)) return {};
    // Four bytes for each input byte cover UCS-4, the widest encoding asked for here, and the
    // extra 16 leave room for a mark at the front.
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* at = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(converter, &in, &inLeft, &at, &outLeft);
    iconv_close(converter);
    if (done == static_cast<std::size_t>(-1)) return {};
    // iconv lowers outLeft by what it wrote, so the difference is the length of the result.
    out.resize(out.size() - outLeft);
    return out;
}

// A document of many elements with more attributes each than the guard lets through: a
// parser given it whole checks every attribute of a tag against all before it.
std::string ManyWideElements(const std::string& declaration, const std::string& equals) {
    // 40 elements with 1100 attributes each make 44000. The equals sign is a parameter because
    // UTF-7 can write it as +AD0-, which a search for the plain character does not find.
    std::string text = declaration + "<r>";
    for (int e = 0; e < 40; ++e) {
        text += "<e";
        for (int i = 0; i < 1100; ++i) text += " a" + std::to_string(i) + equals + "\"v\"";
        text += "/>";
    }
    return text + "</r>";
}

struct EncodedDocument {
    const char* what;
    std::string bytes;
    const char* refusal;  // the end of the report
};

TEST(XMLHostile, EncodingsTheGuardCannotFollowAreRefusedBeforeTheParserReadsOn) {
    const std::string plain = ManyWideElements("", "=");
    // The mark and the bytes are little-endian while the declaration claims big-endian, so
    // following the declaration would swap the bytes of every later character.
    std::string utf16BeSwitch =
        Utf16WithBom(ManyWideElements("<?xml version=\"1.0\" encoding=\"UTF-16BE\"?>", "="), false);
    const EncodedDocument cases[] = {
        {"EBCDIC, detected", Transcode(ManyWideElements("<?xml version=\"1.0\" encoding=\"IBM037\"?>", "="), "IBM037"),
         "Unsupported encoding EBCDIC"},
        {"UTF-7, declared", ManyWideElements("<?xml version=\"1.0\" encoding=\"UTF-7\"?>", "+AD0-"),
         "Unsupported encoding UTF-7"},
        {"declared with spaces and single quotes",
         ManyWideElements("<?xml  version='1.0'\n encoding = 'utf-7' ?>", "+AD0-"), "Unsupported encoding utf-7"},
        {"after a UTF-8 byte order mark",
         "\xEF\xBB\xBF" + ManyWideElements("<?xml version=\"1.0\" encoding=\"UTF-7\"?>", "+AD0-"),
         "Unsupported encoding UTF-7"},
        {"UTF-16 switched to one byte a character",
         Utf16WithBom(ManyWideElements("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "="), true),
         "Unsupported encoding ISO-8859-1"},
        {"UTF-16 switched to the other byte order", utf16BeSwitch, "Unsupported encoding UTF-16BE"},
        {"UCS-4", Transcode(plain, "UCS-4LE"), "Unsupported encoding UCS-4"},
        {"a declaration too long to follow",
         ManyWideElements("<?xml version=\"1.0\"" + std::string(300, 'x') + " encoding=\"UTF-7\"?>", "+AD0-"),
         "XML declaration longer than 256 characters"},
    };
    for (const EncodedDocument& c : cases) {
        SCOPED_TRACE(c.what);
        // More than 256 KiB makes the bound of 64 KiB at the end meaningful. It also catches an
        // empty result from Transcode, so a converter that lacks the encoding fails the test here.
        ASSERT_GT(c.bytes.size(), 4u * 64u * 1024u);
        TXMLRef<IXML> document(CreateXMLDocument());
        // The stream is made here because its position is needed after the load.
        CMemoryStream stream(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
        EXPECT_FALSE(document->LoadStream(&stream));
        const std::string error = document->GetLastError();
        EXPECT_EQ(error.rfind("XML parse error ", 0), 0u) << error;
        // Only the end of the report is compared, which leaves the code, line and position in
        // front of it open.
        EXPECT_EQ(error.substr(error.size() - std::strlen(c.refusal)), c.refusal) << error;
        // The cost is bounded by what was read: the first piece of the document, whatever its size.
        EXPECT_LE(stream.Position(), 64u * 1024u);
    }
}

TEST(XMLHostile, EncodingsTheGuardFollowsLoadAsBefore) {
    // The same attribute value in two encodings: U+00E9 is C3 A9 in UTF-8 and the single byte E9
    // in Latin-1. Every case must give it back as UTF-8.
    const std::string body = "<r a=\"\xC3\xA9\"/>";
    const std::string latin1 = "<r a=\"\xE9\"/>";
    // The stylesheet instruction only begins like an XML declaration, so the encoding named inside
    // its text must be ignored. The UTF-16LE and UTF-16BE declarations agree with their byte order
    // marks, unlike the mismatch refused in the previous test.
    const std::string cases[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body,
        "<?xml version=\"1.0\" encoding=\"utf8\"?>" + body,
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body,
        "<?xml version=\"1.0\"?>" + body,
        "<?xml version=\"1.0\" standalone=\"yes\"?>" + body,
        "<?xml-stylesheet href=\"encoding='UTF-7'\"?>" + body,
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + latin1,
        "<?xml version='1.0' encoding='iso-8859-1'?>" + latin1,
        Utf16WithBom("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body, false),
        Utf16WithBom("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body, true),
        Utf16WithBom("<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>" + body, false),
        Utf16WithBom("<?xml version=\"1.0\" encoding=\"UTF-16BE\"?>" + body, true),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        LoadedXML xml = LoadXML(text);
        ASSERT_TRUE(xml.loaded) << xml.document->GetLastError();
        EXPECT_STREQ(xml.Root()->GetFirstAttribute()->GetValue(), "\xC3\xA9");
    }
    // US-ASCII has no character above 0x7F; the parser says so itself, as before.
    EXPECT_TRUE(LoadXML("<?xml version=\"1.0\" encoding=\"US-ASCII\"?><r a=\"b\"/>").loaded);
    EXPECT_FALSE(LoadXML("<?xml version=\"1.0\" encoding=\"US-ASCII\"?>" + body).loaded);
}

}  // namespace
}  // namespace tarvox::test
