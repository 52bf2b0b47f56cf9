// Looks over a document's bytes before the parser sees them and stops any start tag with more
// than kMaxAttributes attributes: the parser checks each attribute of a tag against all earlier
// ones, so one tag with hundreds of thousands of attributes would keep it busy for hours.
//
// It follows only as much of the syntax as it takes to tell start tags from comments, CDATA
// sections, processing instructions, end tags and the document type declaration, and counts the
// '=' signs outside quotes. UTF-16 input (with a byte order mark or starting with '<') is read
// by 16-bit units; anything else as bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvox {

class CXMLStartTagGuard {
  public:
    static constexpr std::uint32_t kMaxAttributes = 1024;

    // False once a start tag has gone past the limit; the bytes after it are not looked at.
    bool Feed(const unsigned char* bytes, std::size_t count);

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

    // Counts the character's place, then steps; false (and stopped) past the limit.
    bool Take(std::uint32_t c);
    bool Step(std::uint32_t c);
    void SkipUntil(const char* terminator, State after);

    Mode mode_ = Mode::Unknown;
    unsigned char firstBytes_[2] = {0, 0};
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
};

}  // namespace tarvox
