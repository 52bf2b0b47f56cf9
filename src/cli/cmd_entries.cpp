// tarvox-cli entries: the pack index, one entry a line.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/assets_option.h"
#include "cli/command.h"
#include "foundation/thread_pool.h"
#include "gamedata/gamedata.h"

namespace tarvox::cli {

namespace {

// Stored names are arbitrary bytes; a tab, line break or other control byte in one would break
// the one-entry-a-line form, so those and the backslash itself are written as C escapes. Every
// other byte, UTF-8 included, is written as it is.
void AppendEscapedName(std::string& out, const char* name) {
    static const char kHex[] = "0123456789abcdef";
    for (const char* p = name; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
}

void AppendNumber(std::string& out, std::uint32_t value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// The lines of the entries at positions [from, to) that match.
void ListPiece(const AssetStore& store, std::uint32_t from, std::uint32_t to, const WildcardPattern* pattern,
               std::string& out) {
    out.clear();
    store.ForEachEntryIn(from, to, [&](const char* name, const PackEntry* entry) {
        if (pattern != nullptr && !pattern->Matches(name)) return true;
        AppendEscapedName(out, name);
        for (const std::uint32_t field : {entry->packNumber, entry->offset, entry->length}) {
            out += '\t';
            AppendNumber(out, field);
        }
        out += '\n';
        return true;
    });
}

int RunEntries(const Arguments& args) {
    if (args.positional.size() > 1) return UsageError("entries takes at most one PATTERN");
    AssetStore& store = KeptUntilExit<AssetStore>();
    if (const int code = OpenTitleAssets(args, store); code != kExitOk) return code;
    const bool filtered = !args.positional.empty();
    const WildcardPattern pattern(filtered ? args.positional[0].c_str() : "*");
    // The index is matched and its lines made in pieces on the pool, a window of pieces at a
    // time, and written in index order. The pieces grow up to twice their least size when that
    // makes the index one window, which spares the lanes a second start.
    constexpr std::uint64_t kLeastPiece = 8192;
    ThreadPool& pool = ThreadPool::Shared();
    const std::size_t window = 4 * std::size_t{pool.Lanes()};
    std::vector<std::string> pieces(window);
    const std::uint32_t count = store.EntryCount();
    const std::uint64_t piece = std::clamp<std::uint64_t>((count + window - 1) / window, kLeastPiece, 2 * kLeastPiece);
    for (std::uint64_t start = 0; start < count; start += piece * window) {
        const std::size_t n = std::min<std::uint64_t>(window, (count - start + piece - 1) / piece);
        pool.ParallelFor(n, 0, [&](unsigned, std::size_t i) {
            const std::uint64_t from = start + piece * i;
            ListPiece(store, static_cast<std::uint32_t>(from),
                      static_cast<std::uint32_t>(std::min<std::uint64_t>(count, from + piece)),
                      filtered ? &pattern : nullptr, pieces[i]);
        });
        for (std::size_t i = 0; i < n; ++i) std::fwrite(pieces[i].data(), 1, pieces[i].size(), stdout);
    }
    if (std::fflush(stdout) != 0) return Failure("cannot write the listing");
    return kExitOk;
}

}  // namespace

TARVOX_COMMAND("entries",
               "entries --assets DIR [PATTERN]   list the pack index: NAME, PACK, OFFSET, LENGTH (tab-separated;"
               " in NAME a backslash, tab, line break or control byte is written \\\\, \\t, \\n, \\r or \\xHH)",
               {"assets", "title", "data-dir"}, RunEntries);

}  // namespace tarvox::cli
