#include "app/init_game_data.h"

#include <utility>

#include "app/log.h"
#include "platform/file.h"

namespace tarvox {

void ResetGameData(GameData& data, IActorList& actors) {
    ClearInputLayouts(data.materials);
    ClearMaterialDefinitions(data.materials);
    data.store.ClosePacks();
    data.rigs.Clear();
    data.ready = false;
    data.currentTitle = -1;
    actors.Clear();
}

bool InitGameData(GameData& data, int titleIndex, const InstallFolders& installFolders, IActorList& actors,
                  const std::function<void()>& clearSearch) {
    if (titleIndex < 0 || titleIndex >= kGameTitleCount) return false;
    const char* title = GameTitleTable[titleIndex];
    CStringBufferA assetsFolder;
    assetsFolder.Format("%s\\Resources\\Assets", installFolders[titleIndex].Text());
    return LoadGameDataFolder(data, titleIndex, title, assetsFolder.Text(), actors, clearSearch);
}

bool LoadGameDataFolder(GameData& data, int titleIndex, const char* title, const char* assetsFolder, IActorList& actors,
                        const std::function<void()>& clearSearch) {
    Log("Initializing game data for %s", title);
    if (!data.store.OpenPacks(assetsFolder)) {
        Log("Failed to load assets for %s", title);
        // Which pack, and what was wrong with it.
        Log("%s", data.store.OpenFailure().c_str());
        return false;
    }
    Log("Loaded assets for %s", title);

    ByteBuffer buffer(8192);
    if (!data.store.ReadEntry("materials_3.xml", buffer)) {
        Log("Failed to read materials_3.xml.");
        // The user looks where the load looked: the folder as the system spells it.
        const std::string folder = ToSystemPath(assetsFolder);
        if (data.store.PackCount() == 0)
            Log("No packs found in %s", folder.c_str());
        else
            Log("None of the %u packs in %s holds it.", data.store.PackCount(), folder.c_str());
        return false;
    }
    if (ReadResult loaded = LoadMaterialLibrary(data.materials, buffer); !loaded) {
        Log("Failed to parse materials_3.xml.");
        Log("%s", loaded.InEntry("materials_3.xml").Describe().c_str());
        return false;
    }
    Log("Loaded materials_3.xml.");

    data.ready = true;
    data.currentTitle = titleIndex;
    if (clearSearch) clearSearch();

    // The listing reads the rig files into the buffer that held the material file.
    ListingContext context;
    context.buffer = std::move(buffer);
    ListGameData(context, data.store, data.rigs, actors);
    return true;
}

}  // namespace tarvox
