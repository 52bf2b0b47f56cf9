// Finding the installed titles: each leaves a digest file, named after the title, in a folder
// of its maker under the user's data folder; the file's whole content is the install folder.
#pragma once

#include <functional>
#include <string>

#include "foundation/foundation.h"
#include "gamedata/game_titles.h"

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
    CStringBufferA firstMakerFolder;   // "<known folder>\Keldor", normalised
    CStringBufferA secondMakerFolder;  // "<known folder>\Brannoch", normalised
    InstallFolders installFolders;
    // The first title found, which the caller then loads and shows selected; -1 when none was
    // found or when the title box ran out of space (discovery then stopped at once).
    int titleToLoad = -1;
};

// Empties `text`, then reads the whole file into it with a terminator after the bytes. False
// (and `text` empty) when the file cannot be opened, is larger than 32 bits can count, memory
// runs out or fewer bytes than its size are read.
bool ReadWholeFile(const char* path, CStringBufferA& text);

// Looks for every title's digest under `knownFolder`: "%s\\Digests\\%s.loc" under the second
// maker folder, else under the first. Each title found gets its install folder, the log line
// "Found game \"%s\" at %s" and an item in the title box. False when `knownFolder` is null or
// empty (nothing is looked for); without a title box no title is searched for.
bool DiscoverTitles(const char* knownFolder, TitleDiscovery& discovery, ITitleBox* titleBox, const LogLineSink& log);

// DiscoverTitles under the user's data folder.
bool DiscoverInstalledTitles(TitleDiscovery& discovery, ITitleBox* titleBox, const LogLineSink& log);

}  // namespace tarvox
