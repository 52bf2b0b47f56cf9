#include "foundation/xml_start_tag_guard.h"

namespace tarvox {

void CXMLStartTagGuard::SkipUntil(const char* terminator, State after) {
    terminator_ = terminator;
    after_ = after;
    matched_ = 0;
    state_ = State::Skip;
}

bool CXMLStartTagGuard::Take(std::uint32_t c) {
    if (c == '\n') {
        ++line_;
        column_ = 0;
    } else {
        ++column_;
    }
    if (Step(c)) return true;
    stopped_ = true;
    return false;
}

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
                state_ = State::Tag;
                attributes_ = 0;
                return Step(c);
            }
            return true;
        case State::Bang:
            if (c == '-') {
                state_ = State::BangDash;
            } else if (c == '[') {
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
            state_ = State::Subset;
            return Step(c);
        case State::SubsetBangDash:
            if (c == '-') {
                SkipUntil("-->", State::Subset);
                return true;
            }
            state_ = State::Subset;
            return Step(c);
        case State::SubsetQuote:
            if (c == quote_) state_ = State::Subset;
            return true;
        case State::Skip:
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

bool CXMLStartTagGuard::Feed(const unsigned char* bytes, std::size_t count) {
    if (stopped_) return false;
    std::size_t i = 0;
    if (mode_ == Mode::Unknown) {
        while (firstCount_ < 2 && i < count) firstBytes_[firstCount_++] = bytes[i++];
        if (firstCount_ < 2) return true;
        const unsigned char a = firstBytes_[0];
        const unsigned char b = firstBytes_[1];
        if ((a == 0xFF && b == 0xFE) || (a == '<' && b == 0)) {
            mode_ = Mode::Utf16Little;
        } else if ((a == 0xFE && b == 0xFF) || (a == 0 && b == '<')) {
            mode_ = Mode::Utf16Big;
        } else {
            mode_ = Mode::Bytes;
        }
        if (mode_ == Mode::Bytes) {
            if (!Take(a) || !Take(b)) return false;
        } else if (a != 0xFF && a != 0xFE && !Take('<')) {
            return false;
        }
    }
    for (; i < count; ++i) {
        std::uint32_t c = bytes[i];
        if (mode_ != Mode::Bytes) {
            if (pendingByte_ < 0) {
                pendingByte_ = bytes[i];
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
