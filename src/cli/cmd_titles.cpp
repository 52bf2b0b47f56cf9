// tarvox-cli titles: title discovery under the user's data folder, its log lines on stdout.
#include <cstdio>

#include "cli/command.h"
#include "gamedata/gamedata.h"

namespace tarvox::cli {

namespace {

// Takes every title; the window's box is the one that can run out of space.
class AcceptingTitleBox final : public ITitleBox {
  public:
    bool AddTitle(const char*, int) override { return true; }
};

int RunTitles(const Arguments& args) {
    if (!args.positional.empty()) return UsageError("titles takes no arguments");
    TitleDiscovery discovery;
    AcceptingTitleBox box;
    const bool ok =
        DiscoverInstalledTitles(discovery, &box, [](const std::string& line) { std::printf("%s\n", line.c_str()); });
    if (!ok) return Failure("the user's data folder is unknown (set XDG_DATA_HOME or HOME)");
    if (std::fflush(stdout) != 0) return Failure("cannot write the titles");
    return kExitOk;
}

}  // namespace

TARVOX_COMMAND("titles", "titles                           find the installed titles through their digest files", {},
               RunTitles);

}  // namespace tarvox::cli
