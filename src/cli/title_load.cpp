/*
 * Brings a title's data into a GameData, either from an installed title found by name or from an
 * assets folder. LoadTitle first settles which of the two options applies. A title name goes
 * through FindInstalledTitle, which fills the discovery whose install folders the load then needs;
 * a folder is checked and loaded directly.
 */
#include "cli/title_load.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace tarvox::cli {

namespace {

// Discovery's titles all fit; the box only remembers which were found.
class FoundTitles final : public ITitleBox {
  public:
    bool AddTitle(const char*, int titleIndex) override {
        // The index is used to address found, so one outside the table is ignored, yet still
        // answered with true.
        if (titleIndex >= 0 && titleIndex < kGameTitleCount) found[titleIndex] = true;
        return true;
    }
    bool found[kGameTitleCount] = {};
};

}  // namespace

bool FindInstalledTitle(const std::string& name, const std::vector<std::string>& dataFolders, TitleDiscovery& discovery,
                        int& titleIndex, std::string& error) {
    // The name is resolved before the search, so an unknown title fails without looking through
    // any folder.
    titleIndex = FindGameTitle(name.c_str());
    if (titleIndex < 0) {
        error = "\"" + name + "\" is not a title the tool knows";
        return false;
    }
    FoundTitles box;
    const auto toStderr = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    if (!DiscoverInstalledTitles(discovery, &box, toStderr, dataFolders)) {
        error = "no folder to search: the user's data folder is unknown (set XDG_DATA_HOME or HOME)";
        return false;
    }
    if (!box.found[titleIndex]) {
        // The table's spelling is shown, which may differ in letter case from what the user typed.
        error = std::string("\"") + GameTitleTable[titleIndex] + "\" is not installed (no digest file found)";
        return false;
    }
    return true;
}

int LoadTitle(const Arguments& args, GameData& data, IActorList& actors) {
    // Exactly one of the two options must be given; both or neither is a usage error.
    const bool byFolder = args.Has("assets");
    const bool byTitle = args.Has("title");
    if (byFolder && byTitle) return UsageError("give either --assets DIR or --title NAME, not both");
    if (!byFolder && !byTitle) return UsageError("the title's data is missing: give --assets DIR or --title NAME");
    if (byTitle) {
        TitleDiscovery discovery;
        int index = -1;
        std::string error;
        if (!FindInstalledTitle(args.Value("title"), args.Values("data-dir"), discovery, index, error))
            return Failure(error);
        // The load's own log line above says which step failed.
        if (!InitGameData(data, index, discovery.installFolders, actors))
            return Failure(std::string("\"") + GameTitleTable[index] + "\" did not load");
        return kExitOk;
    }
    const std::string folder = args.Value("assets");
    if (folder.empty()) return UsageError("--assets needs a folder");
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return Failure(folder + ": no such folder");
    const std::string programPath = FromSystemPath(folder);
    // The -1 takes the place of a title index, since a plain folder belongs to no entry of the
    // title table. The path goes in twice, as the system writes it and in the program's form.
    if (!LoadGameDataFolder(data, -1, folder.c_str(), programPath.c_str(), actors))
        return Failure(folder + " did not load");
    return kExitOk;
}

}  // namespace tarvox::cli
