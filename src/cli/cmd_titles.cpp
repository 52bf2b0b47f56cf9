// tarvox-cli titles: title discovery, one line per title found on stdout, discovery's own log
// lines on stderr.
#include <cstdio>

#include "cli/command.h"
#include "gamedata/gamedata.h"
#include "platform/platform.h"

namespace tarvox::cli {

namespace {

// Takes every title; the window's box is the one that can run out of space.
class AcceptingTitleBox final : public ITitleBox {
  public:
    bool AddTitle(const char*, int titleIndex) override {
        found.push_back(titleIndex);
        return true;
    }
    std::vector<int> found;
};

// A field of a tab-separated line: a digest may hold any byte, a line end included.
std::string Field(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

int RunTitles(const Arguments& args) {
    if (!args.positional.empty()) return UsageError("titles takes no arguments");
    TitleDiscovery discovery;
    AcceptingTitleBox box;
    const bool ok = DiscoverInstalledTitles(
        discovery, &box, [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); },
        args.Values("data-dir"));
    if (!ok) return Failure("no folder to search: the user's data folder is unknown (set XDG_DATA_HOME or HOME)");
    for (const int i : box.found) {
        std::printf("%s\t%s\t%s\t%s\n", Field(GameTitleTable[i]).c_str(),
                    Field(ToSystemPath(discovery.installFolders[i].Text())).c_str(),
                    Field(DescribeSearchFolder(discovery.foundIn[i])).c_str(),
                    Field(ToSystemPath(discovery.digestFiles[i])).c_str());
    }
    if (std::fflush(stdout) != 0) return Failure("cannot write the titles");
    return kExitOk;
}

}  // namespace

TARVOX_COMMAND("titles",
               "titles [--data-dir DIR]...       find the installed titles: per title its name, install folder,\n"
               "                                   where its digest was found and the digest file, tab-separated",
               {"data-dir"}, RunTitles);

}  // namespace tarvox::cli
