// tarvox-cli entries: the pack index, one entry a line.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "cli/assets_option.h"
#include "cli/command.h"
#include "gamedata/gamedata.h"

namespace tarvox::cli {

namespace {

// Stored names are arbitrary bytes; a tab, line break or other control byte in one would break
// the one-entry-a-line form, so those and the backslash itself are written as C escapes. Every
// other byte, UTF-8 included, is written as it is.
std::string EscapedName(const char* name) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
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
    return out;
}

int RunEntries(const Arguments& args) {
    if (args.positional.size() > 1) return UsageError("entries takes at most one PATTERN");
    AssetStore& store = KeptUntilExit<AssetStore>();
    if (const int code = OpenTitleAssets(args, store); code != kExitOk) return code;
    const bool filtered = !args.positional.empty();
    const WildcardPattern pattern(filtered ? args.positional[0].c_str() : "*");
    store.ForEachEntry([&](const char* name, const PackEntry* entry) {
        if (filtered && !pattern.Matches(name)) return true;
        std::printf("%s\t%" PRIu32 "\t%" PRIu32 "\t%" PRIu32 "\n", EscapedName(name).c_str(), entry->packNumber,
                    entry->offset, entry->length);
        return true;
    });
    if (std::fflush(stdout) != 0) return Failure("cannot write the listing");
    return kExitOk;
}

}  // namespace

TARVOX_COMMAND("entries",
               "entries --assets DIR [PATTERN]   list the pack index: NAME, PACK, OFFSET, LENGTH (tab-separated;"
               " in NAME a backslash, tab, line break or control byte is written \\\\, \\t, \\n, \\r or \\xHH)",
               {"assets", "title", "data-dir"}, RunEntries);

}  // namespace tarvox::cli
