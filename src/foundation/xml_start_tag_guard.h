// Looks over a document's bytes before the parser sees them and stops any start tag with more
// than kMaxAttributes attributes: the parser checks each attribute of a tag against all earlier
// ones, so one tag with hundreds of thousands of attributes would keep it busy for hours.
//
// It follows only as much of the syntax as it takes to tell start tags from comments, CDATA
// sections, processing instructions, end tags and the document type declaration, and counts the
// '=' signs outside quotes. UTF-16 input (with a byte order mark or starting with '<') is read
// by 16-bit units; anything else as bytes.
//
// Counting is only sound while the guard reads the characters the parser reads, so it also
// refuses every document the parser would decode otherwise: one it detects as UCS-4 or EBCDIC,
// and one whose XML declaration names an encoding other than UTF-8, UTF-16 (of the byte order
// found), US-ASCII or ISO-8859-1.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvox {

class CXMLStartTagGuard {
  public:
    static constexpr std::uint32_t kMaxAttributes = 1024;
    // The longest XML declaration followed, each run of white space counted as one character.
    static constexpr std::uint32_t kMaxDeclaration = 256;

    // Why the guard stopped.
    enum class Refusal { None, TooManyAttributes, Encoding, Declaration };

    // False once a start tag has gone past the limit or the encoding is refused; the bytes after
    // that are not looked at.
    bool Feed(const unsigned char* bytes, std::size_t count);

    Refusal Refused() const { return refusal_; }
    // The encoding refused: the declared name (printable ASCII, shortened) or what was detected.
    const char* RefusedEncoding() const { return encoding_; }

    // Where the guard stopped (1-based line, column within it).
    std::uint32_t Line() const { return line_; }
    std::uint32_t Column() const { return column_; }

  private:
    enum class Mode { Unknown, Bytes, Utf16Little, Utf16Big };
    enum class State {
        Content,
        Open,
        Bang,
        BangDash,
        Tag,
        TagQuote,
        Decl,
        DeclQuote,
        Subset,
        SubsetOpen,
        SubsetBang,
        SubsetBangDash,
        SubsetQuote,
        Skip,
    };

    // Follows the XML declaration at the start of the document, if there is one.
    enum class Declaration { Prefix, Inside, Done };

    // Counts the character's place, then steps; false (and stopped) past the limit.
    bool Take(std::uint32_t c);
    bool Step(std::uint32_t c);
    void SkipUntil(const char* terminator, State after);
    // In a document read by bytes: the first byte from p on that may change the state (end
    // when none does), and the place counted past the bytes before it.
    const unsigned char* Pass(const unsigned char* p, const unsigned char* end) const;
    void Advance(const unsigned char* from, const unsigned char* to);
    // In a document read by bytes, in text or a start or end tag: takes the bytes from p on as
    // Take would, in one loop, up to end or a '!' or '?' after '<' (which it leaves at p); false
    // (and stopped) past the limit.
    bool WalkMarkup(const unsigned char*& p, const unsigned char* end);
    bool Detect();
    bool FollowDeclaration(std::uint32_t c);
    bool DeclaredEncodingAllowed();
    bool RefuseEncoding(const char* name, std::size_t length);

    Mode mode_ = Mode::Unknown;
    unsigned char firstBytes_[4] = {0, 0, 0, 0};
    std::size_t firstCount_ = 0;
    int pendingByte_ = -1;
    State state_ = State::Content;
    State after_ = State::Content;
    const char* terminator_ = "";
    std::uint32_t matched_ = 0;
    std::uint32_t quote_ = 0;
    std::uint32_t attributes_ = 0;
    std::uint32_t line_ = 1;
    std::uint32_t column_ = 0;
    bool stopped_ = false;
    Refusal refusal_ = Refusal::None;
    Declaration declaration_ = Declaration::Prefix;
    std::uint32_t declarationMatched_ = 0;
    std::uint32_t bomBytes_ = 0;  // of a UTF-8 byte order mark still to pass
    char declared_[kMaxDeclaration + 1] = {};
    std::uint32_t declaredLength_ = 0;
    char encoding_[40] = {};
};

}  // namespace tarvox
