/*
 * Walks a document's characters ahead of the parser and stops at an oversized start tag, an
 * encoding it will not follow or an overlong XML declaration. Feed collects the first four bytes,
 * lets Detect choose between bytes and 16-bit units, then passes characters to Take, which counts
 * the place, follows the declaration and runs the state machine in Step. In byte mode, once the
 * declaration is done, WalkMarkup, or Pass with Advance, covers long runs and must leave the state
 * and place Take would. Progress is kept in members, so input may be split anywhere; after a
 * refusal Feed keeps returning false.
 */
#include "foundation/xml_start_tag_guard.h"

#include <cstring>

namespace tarvox {

namespace {

bool IsSpace(std::uint32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Folds ASCII letters only and does not depend on the locale; other bytes pass unchanged.
char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Only the document's name is folded, so the known names have to be written in upper case: "utf-8"
// matches "UTF-8", but a list entry with lower-case letters could never match.
bool SameName(const char* name, std::size_t length, const char* known) {
    if (std::strlen(known) != length) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (FoldCase(name[i]) != known[i]) return false;
    return true;
}

// The declared encodings under which the parser reads the characters the guard reads. In a
// document read by bytes, UTF-16 is the parser's own mismatch to report; in a UTF-16 document,
// UTF-8 changes nothing, and only the byte order found may be named.
const char* const kByteEncodings[] = {"UTF-8", "UTF8", "UTF-16", "UTF16", "US-ASCII", "ASCII", "ISO-8859-1"};
const char* const kUtf16LittleEncodings[] = {"UTF-16", "UTF16", "UTF-8", "UTF8", "UTF-16LE"};
const char* const kUtf16BigEncodings[] = {"UTF-16", "UTF16", "UTF-8", "UTF8", "UTF-16BE"};

template <std::size_t N>
bool Among(const char* name, std::size_t length, const char* const (&known)[N]) {
    for (const char* k : known)
        if (SameName(name, length, k)) return true;
    return false;
}

}  // namespace

bool CXMLStartTagGuard::RefuseEncoding(const char* name, std::size_t length) {
    std::size_t n = 0;
    // Four bytes stay free for the three dots and the terminator. With the 40-byte buffer at most
    // 36 characters are copied: a name of 36 fits whole, one of 37 becomes its first 36 characters
    // and "...".
    for (std::size_t i = 0; i < length && n + 4 < sizeof encoding_; ++i)
        encoding_[n++] = name[i] > ' ' && name[i] < 0x7F ? name[i] : '?';
    if (n < length) {
        encoding_[n++] = '.';
        encoding_[n++] = '.';
        encoding_[n++] = '.';
    }
    encoding_[n] = '\0';
    refusal_ = Refusal::Encoding;
    stopped_ = true;
    return false;
}

bool CXMLStartTagGuard::DeclaredEncodingAllowed() {
    // The leading space keeps the search off a longer name that merely ends in "encoding".
    // FollowDeclaration stores a space as the first character, so the match also works when the
    // encoding comes first.
    const char* at = std::strstr(declared_, " encoding");
    if (at == nullptr) return true;
    const char* p = at + 9;
    // White space was folded to single spaces on the way in, so one optional skip on each side of
    // '=' is enough.
    if (*p == ' ') ++p;
    // Without "=" and a quote the parser finds no encoding to switch to.
    if (*p++ != '=') return true;
    if (*p == ' ') ++p;
    const char quote = *p++;
    if (quote != '"' && quote != '\'') return true;
    const char* end = std::strchr(p, quote);
    // A value the declaration's end cut short may be read otherwise by the parser: refused.
    if (end == nullptr) return RefuseEncoding(p, std::strlen(p));
    const auto length = static_cast<std::size_t>(end - p);
    const bool allowed = mode_ == Mode::Bytes         ? Among(p, length, kByteEncodings)
                         : mode_ == Mode::Utf16Little ? Among(p, length, kUtf16LittleEncodings)
                                                      : Among(p, length, kUtf16BigEncodings);
    return allowed || RefuseEncoding(p, length);
}

// The declaration's text is kept with each run of white space as one space, so that its length
// bounds only what is not white space.
bool CXMLStartTagGuard::FollowDeclaration(std::uint32_t c) {
    // The bytes of a UTF-8 byte order mark come before the prefix and must not be compared with
    // it, or the declaration after the mark would go unnoticed.
    if (bomBytes_ > 0) {
        --bomBytes_;
        return true;
    }
    if (declaration_ == Declaration::Prefix) {
        static const char kPrefix[] = "<?xml";
        if (declarationMatched_ < 5) {
            if (c == static_cast<unsigned char>(kPrefix[declarationMatched_])) {
                ++declarationMatched_;
            } else {
                declaration_ = Declaration::Done;
            }
            return true;
        }
        // The sixth character decides: white space after "<?xml" opens a declaration, while
        // "<?xml-stylesheet" is an ordinary processing instruction with no encoding to check.
        declaration_ = IsSpace(c) ? Declaration::Inside : Declaration::Done;
        declared_[0] = ' ';
        declaredLength_ = 1;
        return true;
    }
    // The '?' is already stored when '>' arrives, so it is cut off again before the text is
    // searched. Slot 0 always holds a space here, so looking at the previous character stays in
    // bounds.
    if (c == '>' && declared_[declaredLength_ - 1] == '?') {
        declared_[--declaredLength_] = '\0';
        declaration_ = Declaration::Done;
        return DeclaredEncodingAllowed();
    }
    if (IsSpace(c)) {
        if (declared_[declaredLength_ - 1] == ' ') return true;
        c = ' ';
    }
    // With 256 characters stored the next one is refused; the array is one byte longer, which
    // leaves room for the terminator written below.
    if (declaredLength_ >= kMaxDeclaration) {
        refusal_ = Refusal::Declaration;
        stopped_ = true;
        return false;
    }
    // Characters outside ASCII become 0x7F, which is in none of the accepted names. Plain
    // truncation would turn the unit 0x0155 into 0x55, the letter 'U'.
    declared_[declaredLength_++] = c < 0x80 ? static_cast<char>(c) : '\x7F';
    declared_[declaredLength_] = '\0';
    return true;
}

// Matching starts with the character after the one that led here, so the dashes that open a
// comment do not count toward its "-->". The terminator is kept by pointer across Feed calls and
// has to outlive them, as the string literals passed here do.
void CXMLStartTagGuard::SkipUntil(const char* terminator, State after) {
    terminator_ = terminator;
    after_ = after;
    matched_ = 0;
    state_ = State::Skip;
}

bool CXMLStartTagGuard::Take(std::uint32_t c) {
    // The place is counted before anything can refuse, so Line and Column include the character
    // that caused the refusal.
    if (c == '\n') {
        ++line_;
        column_ = 0;
    } else {
        ++column_;
    }
    // FollowDeclaration records its own refusal, and returning at once keeps it from being
    // overwritten below. The declaration's characters go through Step as well, which skips them as
    // a processing instruction.
    if (declaration_ != Declaration::Done && !FollowDeclaration(c)) return false;
    if (Step(c)) return true;
    refusal_ = Refusal::TooManyAttributes;
    stopped_ = true;
    return false;
}

// Returns false in one case only: the '=' past kMaxAttributes. Where a character belongs to the
// state it leads to, the state is changed and the same character stepped again. The targets Tag,
// Decl and Subset do not step again themselves, so the recursion is one level deep.
bool CXMLStartTagGuard::Step(std::uint32_t c) {
    const bool isQuote = c == '"' || c == '\'';
    switch (state_) {
        case State::Content:
            if (c == '<') state_ = State::Open;
            return true;
        case State::Open:
            if (c == '!') {
                state_ = State::Bang;
            } else if (c == '?') {
                SkipUntil("?>", State::Content);
            } else if (c == '/') {
                SkipUntil(">", State::Content);
            } else {
                // The count restarts with each tag, so the limit applies to a single tag and not
                // to the document.
                state_ = State::Tag;
                attributes_ = 0;
                return Step(c);
            }
            return true;
        case State::Bang:
            if (c == '-') {
                state_ = State::BangDash;
            } else if (c == '[') {
                // The "CDATA[" that follows is passed as part of the run, since only "]]>" ends
                // it.
                SkipUntil("]]>", State::Content);
            } else {
                state_ = State::Decl;
                return Step(c);
            }
            return true;
        case State::BangDash:
            if (c == '-') {
                SkipUntil("-->", State::Content);
                return true;
            }
            state_ = State::Decl;
            return Step(c);
        case State::Tag:
            if (isQuote) {
                quote_ = c;
                state_ = State::TagQuote;
            } else if (c == '=') {
                // The 1024th '=' passes and the 1025th fails. A '=' within a quoted value arrives
                // in state TagQuote and is not counted.
                if (++attributes_ > kMaxAttributes) return false;
            } else if (c == '>') {
                state_ = State::Content;
            }
            return true;
        case State::TagQuote:
            if (c == quote_) state_ = State::Tag;
            return true;
        case State::Decl:
            if (isQuote) {
                quote_ = c;
                state_ = State::DeclQuote;
            } else if (c == '[') {
                // Between the brackets a '>' ends a single declaration, not the document type
                // declaration, so only an unquoted ']' leads back to Decl.
                state_ = State::Subset;
            } else if (c == '>') {
                state_ = State::Content;
            }
            return true;
        case State::DeclQuote:
            if (c == quote_) state_ = State::Decl;
            return true;
        case State::Subset:
            if (isQuote) {
                quote_ = c;
                state_ = State::SubsetQuote;
            } else if (c == '<') {
                state_ = State::SubsetOpen;
            } else if (c == ']') {
                state_ = State::Decl;
            }
            return true;
        case State::SubsetOpen:
            if (c == '!') {
                state_ = State::SubsetBang;
                return true;
            }
            if (c == '?') {
                SkipUntil("?>", State::Subset);
                return true;
            }
            state_ = State::Subset;
            return Step(c);
        case State::SubsetBang:
            if (c == '-') {
                state_ = State::SubsetBangDash;
                return true;
            }
            // For "<!ENTITY" the 'E' arrives here. Such declarations get no state of their own;
            // the subset resumes, and their quoted values are followed there.
            state_ = State::Subset;
            return Step(c);
        case State::SubsetBangDash:
            if (c == '-') {
                // Comments are skipped as a run so that an apostrophe or ']' in their text neither
                // opens a quote nor ends the subset.
                SkipUntil("-->", State::Subset);
                return true;
            }
            state_ = State::Subset;
            return Step(c);
        case State::SubsetQuote:
            if (c == quote_) state_ = State::Subset;
            return true;
        case State::Skip:
            // On "--->" with the terminator "-->", two dashes bring matched_ to 2, the third keeps
            // it at 2, and '>' completes the match.
            if (c == static_cast<unsigned char>(terminator_[matched_])) {
                if (terminator_[++matched_] == '\0') state_ = after_;
            } else if (c == static_cast<unsigned char>(terminator_[0])) {
                // "--->" and "]]]>" still end the run: a repeated first character keeps what matched.
                matched_ = matched_ >= 2 && terminator_[1] == terminator_[0] ? 2 : 1;
            } else {
                matched_ = 0;
            }
            return true;
    }
    return true;
}

// A jump is possible only while a single byte value matters: the closing quote, or the
// terminator's first byte when nothing has matched yet. After a partial match the very next byte
// counts, so p itself comes back and Take handles it.
const unsigned char* CXMLStartTagGuard::Pass(const unsigned char* p, const unsigned char* end) const {
    const auto find = [p, end](int c) {
        const void* at = std::memchr(p, c, static_cast<std::size_t>(end - p));
        return at != nullptr ? static_cast<const unsigned char*>(at) : end;
    };
    switch (state_) {
        case State::TagQuote:
        case State::DeclQuote:
        case State::SubsetQuote:
            return find(static_cast<int>(quote_));
        case State::Skip:
            return matched_ == 0 ? find(static_cast<unsigned char>(terminator_[0])) : p;
        default:
            return p;
    }
}

bool CXMLStartTagGuard::WalkMarkup(const unsigned char*& p, const unsigned char* end) {
    // Text, start tags and end tags are nearly all of a document: held in locals, their states
    // need no call and no store per byte. Anything else ('<!', '<?') is left to Take. Skip stands
    // here for an end tag's run to its '>'.
    State state = state_;
    std::uint32_t line = line_;
    std::uint32_t column = column_;
    std::uint32_t attributes = attributes_;
    std::uint32_t quote = quote_;
    bool passed = true;
    while (p < end && passed) {
        const unsigned char c = *p;
        if (state == State::Open && (c == '!' || c == '?')) break;
        ++p;
        if (c == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
        switch (state) {
            case State::Open:
                if (c == '/') {
                    state = State::Skip;
                    break;
                }
                state = State::Tag;
                attributes = 0;
                [[fallthrough]];
            case State::Tag:
                if (c == '"' || c == '\'') {
                    quote = c;
                    state = State::TagQuote;
                } else if (c == '=') {
                    passed = ++attributes <= kMaxAttributes;
                } else if (c == '>') {
                    state = State::Content;
                }
                break;
            case State::TagQuote:
                if (c == quote) state = State::Tag;
                break;
            case State::Skip:
                if (c == '>') state = State::Content;
                break;
            default:  // Content
                if (c == '<') state = State::Open;
                break;
        }
    }
    // The locals are stored on a refusal too, after the offending '=' was consumed and counted, so
    // the reported place is the one Take would give.
    line_ = line;
    column_ = column;
    attributes_ = attributes;
    quote_ = quote;
    state_ = state;
    // The loop tracks an end tag by its local state alone. If the bytes run out inside one, the
    // terminator and follow-up state that Step and Pass rely on are set up here for the next Feed.
    if (state == State::Skip) SkipUntil(">", State::Content);
    if (passed) return true;
    refusal_ = Refusal::TooManyAttributes;
    stopped_ = true;
    return false;
}

void CXMLStartTagGuard::Advance(const unsigned char* from, const unsigned char* to) {
    const unsigned char* last = nullptr;
    for (const unsigned char* p = from;;) {
        const void* at = std::memchr(p, '\n', static_cast<std::size_t>(to - p));
        if (at == nullptr) break;
        last = static_cast<const unsigned char*>(at);
        ++line_;
        p = last + 1;
    }
    // The column is the number of bytes after the last line feed: passing "ab\ncd" leaves 2.
    // Without a line feed the run's length is added to the old column.
    column_ =
        last != nullptr ? static_cast<std::uint32_t>(to - last - 1) : column_ + static_cast<std::uint32_t>(to - from);
}

// The parser tells the encoding from the first four bytes; those it would read as UCS-4 or
// EBCDIC are refused, since the guard could not follow them.
bool CXMLStartTagGuard::Detect() {
    const unsigned char* f = firstBytes_;
    const auto is = [f](unsigned a, unsigned b, unsigned c, unsigned d) {
        return f[0] == a && f[1] == b && f[2] == c && f[3] == d;
    };
    // These patterns are tested before UTF-16 because '<' followed by three zero bytes would also
    // pass for a little-endian UTF-16 '<'.
    if (is(0, 0, 0, '<') || is('<', 0, 0, 0) || is(0, 0, '<', 0) || is(0, '<', 0, 0)) {
        static const char kName[] = "UCS-4";
        return RefuseEncoding(kName, sizeof kName - 1);
    }
    if (is(0x4C, 0x6F, 0xA7, 0x94)) {
        static const char kName[] = "EBCDIC";
        return RefuseEncoding(kName, sizeof kName - 1);
    }
    const unsigned char a = f[0];
    const unsigned char b = f[1];
    if ((a == 0xFF && b == 0xFE) || (a == '<' && b == 0)) {
        mode_ = Mode::Utf16Little;
    } else if ((a == 0xFE && b == 0xFF) || (a == 0 && b == '<')) {
        mode_ = Mode::Utf16Big;
    } else {
        mode_ = Mode::Bytes;
    }
    if (mode_ == Mode::Bytes) {
        // This must be set before the loop, which sends the mark through Take like the other
        // bytes: it counts toward the column but not toward the "<?xml" prefix.
        if (a == 0xEF && b == 0xBB && f[2] == 0xBF) bomBytes_ = 3;
        for (unsigned char byte : firstBytes_)
            if (!Take(byte)) return false;
        return true;
    }
    const auto unit = [this](unsigned char x, unsigned char y) {
        return mode_ == Mode::Utf16Little ? x | (std::uint32_t{y} << 8) : (std::uint32_t{x} << 8) | y;
    };
    // In the UTF-16 modes a first byte of 0xFF or 0xFE means a byte order mark, whose unit is
    // dropped; otherwise the first unit is the '<' and has to be taken. Four bytes make two whole
    // units, so no byte is left pending.
    if (a != 0xFF && a != 0xFE && !Take(unit(a, b))) return false;
    return Take(unit(f[2], f[3]));
}

bool CXMLStartTagGuard::Feed(const unsigned char* bytes, std::size_t count) {
    if (stopped_) return false;
    std::size_t i = 0;
    // The first four bytes may arrive over several calls; until all are there, nothing is judged
    // and the result is true.
    if (mode_ == Mode::Unknown) {
        while (firstCount_ < 4 && i < count) firstBytes_[firstCount_++] = bytes[i++];
        if (firstCount_ < 4) return true;
        if (!Detect()) return false;
    }
    const unsigned char* const end = bytes + count;
    while (i < count) {
        // The fast paths bypass Take and with it FollowDeclaration, so they wait until the
        // declaration is over. They compare single bytes, which rules them out for UTF-16.
        if (mode_ == Mode::Bytes && declaration_ == Declaration::Done) {
            const unsigned char* from = bytes + i;
            if (state_ == State::Content || state_ == State::Open || state_ == State::Tag ||
                state_ == State::TagQuote) {
                if (!WalkMarkup(from, end)) return false;
                const std::size_t at = static_cast<std::size_t>(from - bytes);
                // Stopped before a '!' or '?' after '<': that one goes through Take.
                if (at != i || state_ != State::Open) {
                    i = at;
                    continue;
                }
            }
            const unsigned char* to = Pass(from, end);
            if (to != from) {
                Advance(from, to);
                i = static_cast<std::size_t>(to - bytes);
                if (i == count) break;
            }
        }
        std::uint32_t c = bytes[i++];
        if (mode_ != Mode::Bytes) {
            // A unit may be split between two calls, so its first byte waits in pendingByte_,
            // where -1 means none is waiting. In little-endian order the bytes 3C 00 give 0x3C, a
            // '<'.
            if (pendingByte_ < 0) {
                pendingByte_ = static_cast<int>(c);
                continue;
            }
            const auto first = static_cast<std::uint32_t>(pendingByte_);
            pendingByte_ = -1;
            c = mode_ == Mode::Utf16Little ? first | (c << 8) : (first << 8) | c;
        }
        if (!Take(c)) return false;
    }
    return true;
}

}  // namespace tarvox
