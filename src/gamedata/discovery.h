// Finding the installed titles: each leaves a digest file, named after the title, in a folder
// of its maker under the user's data folder (or, run through Wine, under the prefix's per-user
// data folder); the file's whole content is the install folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "gamedata/game_titles.h"
#include "gamedata/search_folders.h"

namespace tarvox {

// Where user-visible lines go; the application connects it to its log.
using LogLineSink = std::function<void(const std::string& line)>;

// One buffer per row of GameTitleTable: the normalised install folder of each title found,
// empty for the others.
struct InstallFolders {
    CStringBufferA folders[kGameTitleCount];

    const CStringBufferA& operator[](int title) const { return folders[title]; }
    CStringBufferA& operator[](int title) { return folders[title]; }
};

// The list of found titles the user picks from (the window's title box).
class ITitleBox {
  public:
    virtual ~ITitleBox() = default;
    // Appends the title as the next item, carrying its title index. False when out of space.
    virtual bool AddTitle(const char* title, int titleIndex) = 0;
};

struct TitleDiscovery {
    // "<known folder>\Keldor" and "<known folder>\Brannoch", normalised, of the user data
    // folder when it is the first folder searched.
    CStringBufferA firstMakerFolder;
    CStringBufferA secondMakerFolder;
    // Native folders, normalised; a prefix's Windows path mapped to the folder it names.
    InstallFolders installFolders;
    // Per title found: the folder searched where its digest was, and the digest file.
    SearchFolder foundIn[kGameTitleCount];
    std::string digestFiles[kGameTitleCount];
    // The first title found, which the caller then loads and shows selected; -1 when none was
    // found or when the title box ran out of space (discovery then stopped at once).
    int titleToLoad = -1;
};

// Empties `text`, then reads the whole file into it with a terminator after the bytes. False
// (and `text` empty) when the file cannot be opened, is larger than 32 bits can count, memory
// runs out or fewer bytes than its size are read.
bool ReadWholeFile(const char* path, CStringBufferA& text);

// Looks for every title's digest in `folders`, in order, the first digest found winning. In a
// folder that holds the maker folders: "%s\\Digests\\%s.loc" under the second maker folder,
// else under the first. In a prefix the same under drive_c\users\<user>\AppData\LocalLow of
// each user (in name order, names matched without regard to case), and the Windows path the
// digest holds is mapped to the native folder it names; a path that cannot be mapped is logged
// and its title left out. Each title found gets its install folder, the log line
// "Found game \"%s\" at %s" with the native folder, followed by " (<where it was found>)",
// and an item in the title box. False when `folders` is empty (nothing is looked for); without
// a title box no title is searched for.
bool DiscoverTitlesIn(const std::vector<SearchFolder>& folders, TitleDiscovery& discovery, ITitleBox* titleBox,
                      const LogLineSink& log);

// DiscoverTitlesIn on `knownFolder` as the user data folder alone. False when it is null or
// empty.
bool DiscoverTitles(const char* knownFolder, TitleDiscovery& discovery, ITitleBox* titleBox, const LogLineSink& log);

// DiscoverTitlesIn on every folder of this process's settings (see
// DiscoverySettingsFromEnvironment), with `dataFolders` as given on the command line.
bool DiscoverInstalledTitles(TitleDiscovery& discovery, ITitleBox* titleBox, const LogLineSink& log,
                             const std::vector<std::string>& dataFolders = {});

}  // namespace tarvox
