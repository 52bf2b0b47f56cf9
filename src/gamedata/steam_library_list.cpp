/*
 * Turns the text of a library list into folder paths. ReadSteamLibraryList loads the whole file
 * and hands it to ParseSteamLibraryList, which pulls tokens from a ListCursor as key and value
 * pairs. The parser keeps a block depth but no block names, so position alone decides which values
 * count. The cursor reports only unterminated quotes; errors of structure are found by the parser.
 */
#include "gamedata/steam_library_list.h"

#include "gamedata/ascii_case.h"
#include "platform/platform.h"

namespace tarvox {

namespace {

constexpr std::uint64_t kMaxListBytes = 4u << 20;
constexpr int kMaxDepth = 32;

enum class TokenKind { End, Text, Open, Close };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    std::size_t offset = 0;
};

// A cursor over the text that yields quoted or bare words and braces, skipping white space and
// line comments.
class ListCursor {
  public:
    // Borrows the text, which must outlive the cursor; the size bounds every read, so no
    // terminating NUL is needed.
    ListCursor(const char* text, std::size_t size) : text_(text), size_(size) {}

    // Reaching the end is a success with kind End; false comes only from an unterminated quote.
    bool Next(Token& token, std::string& error) {
        SkipSpaceAndComments();
        token = Token{};
        token.offset = at_;
        if (at_ >= size_) return true;
        const char c = text_[at_];
        if (c == '{' || c == '}') {
            token.kind = c == '{' ? TokenKind::Open : TokenKind::Close;
            ++at_;
            return true;
        }
        token.kind = TokenKind::Text;
        if (c == '"') return Quoted(token.text, error);
        // The first character is already known to be none of these, so at least one is taken and
        // the cursor moves on. Slashes inside a word start no comment: a//b is one word.
        while (at_ < size_ && !IsSpace(text_[at_]) && text_[at_] != '{' && text_[at_] != '}' && text_[at_] != '"')
            token.text += text_[at_++];
        return true;
    }

  private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

    void SkipSpaceAndComments() {
        while (at_ < size_) {
            if (IsSpace(text_[at_])) {
                ++at_;
            } else if (text_[at_] == '/' && at_ + 1 < size_ && text_[at_ + 1] == '/') {
                while (at_ < size_ && text_[at_] != '\n') ++at_;
            } else {
                return;
            }
        }
    }

    bool Quoted(std::string& out, std::string& error) {
        const std::size_t start = at_++;
        while (at_ < size_) {
            const char c = text_[at_++];
            if (c == '"') return true;
            // A backslash that is the very last byte is kept as it is; the loop then ends and the
            // text is reported as unterminated.
            if (c != '\\' || at_ >= size_) {
                out += c;
                continue;
            }
            const char escaped = text_[at_++];
            // Any other escaped character stands for itself, so D:\\Games in the file becomes
            // D:\Games.
            out += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        }
        error = "unterminated quoted text at offset " + std::to_string(start);
        return false;
    }

    const char* text_;
    std::size_t size_;
    std::size_t at_ = 0;
};

bool AllDigits(const std::string& text) {
    // Without this an empty key would pass as a number, since the loop finds nothing to reject.
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

bool ParseSteamLibraryList(const char* text, std::size_t size, std::vector<std::string>& folders, std::string& error) {
    folders.clear();
    // A null text is read as an empty one, which gives success with no folders.
    ListCursor cursor(text, text ? size : 0);
    int depth = 0;
    Token key, value;
    for (;;) {
        if (!cursor.Next(key, error)) return false;
        if (key.kind == TokenKind::End) {
            if (depth == 0) return true;
            error = "the text ends inside a block";
            return false;
        }
        if (key.kind == TokenKind::Close) {
            if (depth == 0) {
                error = "a block is closed that was never opened, at offset " + std::to_string(key.offset);
                return false;
            }
            --depth;
            continue;
        }
        if (key.kind == TokenKind::Open) {
            error = "a block without a name at offset " + std::to_string(key.offset);
            return false;
        }
        if (!cursor.Next(value, error)) return false;
        if (value.kind == TokenKind::Open) {
            // The 32nd nested block is accepted and the 33rd refused.
            if (++depth > kMaxDepth) {
                error = "blocks nested too deep at offset " + std::to_string(value.offset);
                return false;
            }
            continue;
        }
        if (value.kind != TokenKind::Text) {
            error = "the key \"" + key.text + "\" has no value, at offset " + std::to_string(value.offset);
            return false;
        }
        // depth 1: the outer block's numbered values (older files); depth 2: a library's block.
        const bool libraryPath =
            (depth == 2 && EqualNoAsciiCase(key.text.c_str(), "path")) || (depth == 1 && AllDigits(key.text));
        // In "x" { "0" { "path" "D:\\Games" } } the two braces bring depth to 2, so D:\Games is
        // added. Empty values are skipped and repeated folders kept.
        if (libraryPath && !value.text.empty()) folders.push_back(value.text);
    }
}

bool ReadSteamLibraryList(const char* path, std::vector<std::string>& folders, std::string& error) {
    folders.clear();
    if (GetPathKind(path) == PathKind::Missing) return true;
    File file;
    std::uint64_t size = 0;
    if (!file.OpenForRead(path) || !file.Size(&size)) {
        error = "cannot be read";
        return false;
    }
    // Checked before the buffer is allocated, so the file's size cannot demand more memory than
    // the limit.
    if (size > kMaxListBytes) {
        error = "is larger than 4 MiB";
        return false;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    std::size_t read = 0;
    // A short read counts as a failure, so a partly filled buffer is never parsed.
    if (!file.ReadAt(0, text.data(), text.size(), &read) || read != text.size()) {
        error = "cannot be read";
        return false;
    }
    if (ParseSteamLibraryList(text.data(), text.size(), folders, error)) return true;
    error = "is malformed: " + error;
    return false;
}

}  // namespace tarvox
