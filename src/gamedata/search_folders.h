// The folders discovery looks for digest files in: the user's data folder, the Wine prefixes
// that Wine, Steam's compatibility layer and the usual game launchers leave under the home
// folder, and the data folders the user names. All paths are backslash-normalised.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tarvox {

enum class SearchFolderKind : unsigned char {
    UserData,       // holds the maker folders
    DataFolder,     // named by the user; holds the maker folders
    WinePrefix,     // $WINEPREFIX, ~/.wine, or a prefix named by the user
    ProtonPrefix,   // steamapps/compatdata/<game>/pfx of a Steam library
    LutrisPrefix,   // a folder of ~/Games
    HeroicPrefix,   // under ~/Games/Heroic/Prefixes
    BottlesPrefix,  // a bottle, native or of the Flatpak
};

struct SearchFolder {
    SearchFolderKind kind = SearchFolderKind::UserData;
    std::string path;

    // A prefix keeps its digests under drive_c\users\<user>\AppData\LocalLow and holds Windows
    // paths in them.
    bool IsPrefix() const { return kind >= SearchFolderKind::WinePrefix; }
};

// Where a title was found, as the user reads it: "Wine prefix /home/me/.wine".
std::string DescribeSearchFolder(const SearchFolder& folder);

// What the search list is built from.
struct DiscoverySettings {
    std::string userDataFolder;
    std::string home;        // empty: nothing under a home folder is searched
    std::string winePrefix;  // $WINEPREFIX; empty when unset
    // The user's data folders in the order given; each holds the maker folders or is a prefix.
    std::vector<std::string> dataFolders;
};

// The settings of this process: the user data folder, $HOME, $WINEPREFIX, then `dataFolders`
// (as given on the command line, system form) followed by those of $TARVOX_DATA_DIRS
// (colon-separated). Relative folders count from the current folder.
DiscoverySettings DiscoverySettingsFromEnvironment(const std::vector<std::string>& dataFolders);

using SearchNoteSink = std::function<void(const std::string& line)>;

// The folders to search, in order: the user data folder; $WINEPREFIX; then every prefix found
// under the home folder (~/.wine, the Proton prefixes of ~/.steam/steam, ~/.local/share/Steam
// and every further library their steamapps/libraryfolders.vdf lists, the folders of ~/Games
// that hold a drive_c and those under ~/Games/Heroic/Prefixes, the bottles of
// ~/.local/share/bottles and of the Flatpak), sorted by path; then the data folders. A folder
// reached twice (through links or by naming it again) is searched where it comes first. A
// data folder that does not exist, a relative $WINEPREFIX and an unreadable library list are
// reported through `note` and skipped.
std::vector<SearchFolder> ListSearchFolders(const DiscoverySettings& settings, const SearchNoteSink& note = {});

}  // namespace tarvox
