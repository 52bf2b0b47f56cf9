// Loading a title's data without any window: its packs, its material definitions and the
// initial listing of actors and rigs. Every step logs through Log the lines the window shows.
#pragma once

#include <functional>

#include "descriptors/descriptors.h"
#include "gamedata/gamedata.h"

namespace tarvox {

// The title state the loads fill: one title's packs, materials and rigs at a time.
struct GameData {
    AssetStore store;
    MaterialLibrary materials;
    RigCatalog rigs;
    int currentTitle = -1;  // the loaded title's index, -1 while none is
    bool ready = false;     // packs and materials loaded
};

// Empties what a title switch empties: the materials, the packs, the rigs and the actor list;
// no title is loaded afterwards.
void ResetGameData(GameData& data, IActorList& actors);

// The title load: "%s\\Resources\\Assets" under the title's install folder, then as
// LoadGameDataFolder. True when the title loaded.
bool InitGameData(GameData& data, int titleIndex, const InstallFolders& installFolders, IActorList& actors,
                  const std::function<void()>& clearSearch = {});

// The body of the title load on an assets folder, with `title` in the log lines: logs the
// start, opens the packs, reads and loads "materials_3.xml", marks the title loaded (currentTitle = titleIndex,
// which may be -1 for a folder no title names) and runs the initial listing into `actors` and
// the rig catalog. A failed step logs its line and ends the load; what it leaves stays until
// the next reset.
bool LoadGameDataFolder(GameData& data, int titleIndex, const char* title, const char* assetsFolder, IActorList& actors,
                        const std::function<void()>& clearSearch = {});

}  // namespace tarvox
