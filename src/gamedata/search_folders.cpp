/*
 * Builds the ordered list of folders to search from the process's environment and the user's
 * choices. Settings are gathered first; the list is then made from them alone and the file system,
 * so a caller can also fill the settings by hand. Candidates are collected in priority order, with
 * duplicates left in, and a final pass keeps the first of each. Paths are handled in normalised
 * form and turned into system form for messages and for sorting.
 */
#include "gamedata/search_folders.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "gamedata/paths.h"
#include "gamedata/steam_library_list.h"
#include "platform/platform.h"

namespace tarvox {

namespace {

std::string Normalised(const std::string& path) {
    CStringBufferA out;
    NormalisePath(path.c_str(), out);
    return out.Text();
}

std::string Joined(const std::string& folder, const char* relative) { return Normalised(folder + "\\" + relative); }

// This test alone decides what counts as a prefix throughout the search.
bool HoldsDriveC(const std::string& folder) { return IsFolder(Joined(folder, "drive_c")); }

// Every folder of `parent` that holds a drive_c (with `below` appended to each first).
void AddPrefixesIn(const std::string& parent, const char* below, SearchFolderKind kind,
                   std::vector<SearchFolder>& out) {
    for (const std::string& name : ListFolder(parent.c_str())) {
        const std::string prefix = Joined(Joined(parent, name.c_str()), below);
        if (HoldsDriveC(prefix)) out.push_back({kind, prefix});
    }
}

// The Steam root counts as its own first library, so its prefixes are found even when the list
// file cannot be read.
void AddSteamPrefixes(const std::string& steamRoot, std::vector<SearchFolder>& out, const SearchNoteSink& note) {
    if (!IsFolder(steamRoot)) return;
    std::vector<std::string> libraries = {steamRoot};
    const std::string listPath = Joined(steamRoot, "steamapps\\libraryfolders.vdf");
    std::vector<std::string> listed;
    std::string error;
    // The sink may be empty, and calling an empty std::function throws, so it is tested before
    // each use.
    if (!ReadSteamLibraryList(listPath.c_str(), listed, error) && note)
        note("The Steam library list " + ToSystemPath(listPath) + " " + error);
    // Entries that do not start with a slash are left out without a note.
    for (const std::string& library : listed)
        if (!library.empty() && library[0] == '/') libraries.push_back(Normalised(FromSystemPath(library)));
    // Each game has its own folder under compatdata, with the prefix one level down in pfx.
    for (const std::string& library : libraries)
        AddPrefixesIn(Joined(library, "steamapps\\compatdata"), "pfx", SearchFolderKind::ProtonPrefix, out);
}

// The prefixes under the home folder, each kind where its tools keep them.
std::vector<SearchFolder> HomePrefixes(const std::string& home, const SearchNoteSink& note) {
    std::vector<SearchFolder> found;
    if (home.empty()) return found;
    // Unlike the launchers' folders, .wine is itself the prefix, so it is tested directly and not
    // listed.
    if (HoldsDriveC(Joined(home, ".wine"))) found.push_back({SearchFolderKind::WinePrefix, Joined(home, ".wine")});
    // Both Steam locations may lead to the same folder; the repeats are left for ListSearchFolders
    // to remove.
    AddSteamPrefixes(Joined(home, ".steam\\steam"), found, note);
    AddSteamPrefixes(Joined(home, ".local\\share\\Steam"), found, note);
    AddPrefixesIn(Joined(home, "Games"), "", SearchFolderKind::LutrisPrefix, found);
    // Newer launcher versions keep their prefixes one level further down ("default\<game>").
    const std::string heroic = Joined(home, "Games\\Heroic\\Prefixes");
    AddPrefixesIn(heroic, "", SearchFolderKind::HeroicPrefix, found);
    // Folders that hold a drive_c were added just above, so only the others are opened one level
    // deeper.
    for (const std::string& name : ListFolder(heroic.c_str()))
        if (!HoldsDriveC(Joined(heroic, name.c_str())))
            AddPrefixesIn(Joined(heroic, name.c_str()), "", SearchFolderKind::HeroicPrefix, found);
    AddPrefixesIn(Joined(home, ".local\\share\\bottles\\bottles"), "", SearchFolderKind::BottlesPrefix, found);
    AddPrefixesIn(Joined(home, ".var\\app\\com.usebottles.bottles\\data\\bottles\\bottles"), "",
                  SearchFolderKind::BottlesPrefix, found);
    // Compared in system form because the separator changes the order: a backslash (92) sorts
    // after capital letters, a slash (47) before letters and digits. The stable sort keeps equal
    // paths in the order they were found.
    std::stable_sort(found.begin(), found.end(), [](const SearchFolder& a, const SearchFolder& b) {
        return ToSystemPath(a.path) < ToSystemPath(b.path);
    });
    return found;
}

}  // namespace

std::string DescribeSearchFolder(const SearchFolder& folder) {
    // In the order of SearchFolderKind.
    static const char* const kWhat[] = {"user data folder", "data folder",   "Wine prefix",   "Proton prefix",
                                        "Lutris prefix",    "Heroic prefix", "Bottles prefix"};
    const auto kind = static_cast<std::size_t>(folder.kind);
    // A kind beyond the table is described as plain "folder"; a new kind needs its text added at
    // the matching place.
    const char* what = kind < std::size(kWhat) ? kWhat[kind] : "folder";
    return std::string(what) + " " + ToSystemPath(folder.path.empty() ? std::string("\\") : folder.path);
}

DiscoverySettings DiscoverySettingsFromEnvironment(const std::vector<std::string>& dataFolders) {
    DiscoverySettings settings;
    settings.userDataFolder = UserDataFolder();
    const std::string home = EnvironmentValue("HOME");
    if (!home.empty()) settings.home = Normalised(FromSystemPath(home));
    // Kept exactly as set, unlike the home folder, because ListSearchFolders tests its leading
    // slash and quotes it in a note.
    settings.winePrefix = EnvironmentValue("WINEPREFIX");
    std::vector<std::string> given = dataFolders;
    const std::string listed = EnvironmentValue("TARVOX_DATA_DIRS");
    // Empty pieces are skipped: "/a::/b" gives "/a" at 0, nothing at 3 and "/b" at 4, then at
    // becomes 7, past the size of 6, and the loop ends.
    for (std::size_t at = 0; at <= listed.size();) {
        std::size_t end = listed.find(':', at);
        if (end == std::string::npos) end = listed.size();
        if (end > at) given.push_back(listed.substr(at, end - at));
        at = end + 1;
    }
    // Made absolute now, so a later change of the current folder does not alter what is searched.
    for (const std::string& folder : given)
        if (!folder.empty()) settings.dataFolders.push_back(AbsolutePath(FromSystemPath(folder).c_str()));
    return settings;
}

std::vector<SearchFolder> ListSearchFolders(const DiscoverySettings& settings, const SearchNoteSink& note) {
    std::vector<SearchFolder> ordered;
    // The user data folder and an absolute WINEPREFIX enter the list without a test that they
    // exist; only the data folders are checked for that.
    if (!settings.userDataFolder.empty())
        ordered.push_back({SearchFolderKind::UserData, Normalised(settings.userDataFolder)});
    if (!settings.winePrefix.empty()) {
        if (settings.winePrefix[0] == '/')
            ordered.push_back({SearchFolderKind::WinePrefix, Normalised(FromSystemPath(settings.winePrefix))});
        else if (note)
            note("WINEPREFIX is not an absolute path and is not searched: " + settings.winePrefix);
    }
    for (SearchFolder& prefix : HomePrefixes(settings.home, note)) ordered.push_back(std::move(prefix));
    for (const std::string& folder : settings.dataFolders) {
        const std::string path = Normalised(folder);
        if (!IsFolder(path)) {
            if (note) note("The data folder " + ToSystemPath(path) + " does not exist");
            continue;
        }
        // A named folder that holds a drive_c is listed as a Wine prefix, which makes IsPrefix
        // true for it.
        ordered.push_back({HoldsDriveC(path) ? SearchFolderKind::WinePrefix : SearchFolderKind::DataFolder, path});
    }

    std::vector<SearchFolder> folders;
    std::set<std::string> seen;
    // The canonical path serves only as the key for spotting repeats. If a data folder names a
    // prefix already found under home, the earlier entry stays with its kind, place and spelling.
    for (SearchFolder& folder : ordered)
        if (seen.insert(CanonicalPath(folder.path.c_str())).second) folders.push_back(std::move(folder));
    return folders;
}

}  // namespace tarvox
