#include "app/init_game_data.h"

#include <memory>
#include <utility>

#include "app/log.h"
#include "foundation/file_region_stream.h"
#include "foundation/thread_pool.h"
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
    // The index selects from both the title table and the install folders, so it is checked before
    // either is touched.
    if (titleIndex < 0 || titleIndex >= kGameTitleCount) return false;
    const char* title = GameTitleTable[titleIndex];
    CStringBufferA assetsFolder;
    assetsFolder.Format("%s\\Resources\\Assets", installFolders[titleIndex].Text());
    return LoadGameDataFolder(data, titleIndex, title, assetsFolder.Text(), actors, clearSearch);
}

namespace {

// The material file is read and parsed on the shared pool as soon as a pack directory that names
// it has been read, while the other packs are read and the index is made. Only a parse of the
// entry the finished index names is used; a later pack that names it again (or a read that
// failed) leaves the load to read and parse it then.
class EarlyMaterialParse {
  public:
    // The entry is parsed straight from its pack, a chunk at a time, so that the parse need not
    // wait for the whole file to be read. A stretch the pack does not hold, or a read that
    // fails, leaves the load to read the file again (and say so).
    void Start(const PackEntry& entry) {
        if (started_) return;
        started_ = true;
        place_ = entry;
        if (!AssetStore::PackHolds(entry)) return;
        work_ = ThreadPool::Shared().Start(1, 1, [this](unsigned, std::size_t) {
            CFileRegionStream stream(place_.file, place_.offset, place_.length);
            document_ = ParseMaterialDocument(&stream);
            parsed_ = !stream.ReadFailed();
        });
    }

    bool Parsing() const { return work_ != nullptr; }

    // Waits for the parse; its document, or null when none was made.
    const MaterialDocument* Finish() {
        if (!work_) return nullptr;
        work_->Wait();
        work_.reset();
        return parsed_ ? &document_ : nullptr;
    }

    bool StillIndexed(const AssetStore& store) const {
        const PackEntry* entry = store.FindEntry("materials_3.xml");
        return entry != nullptr && entry->file == place_.file && entry->packNumber == place_.packNumber &&
               entry->offset == place_.offset && entry->length == place_.length;
    }

  private:
    bool started_ = false;
    bool parsed_ = false;
    PackEntry place_;
    MaterialDocument document_;
    std::unique_ptr<ThreadPool::BackgroundLoop> work_;
};

}  // namespace

bool LoadGameDataFolder(GameData& data, int titleIndex, const char* title, const char* assetsFolder, IActorList& actors,
                        const std::function<void()>& clearSearch) {
    Log("Initializing game data for %s", title);
    EarlyMaterialParse early;
    const bool opened =
        data.store.OpenPacks(assetsFolder, "materials_3.xml", [&](const PackEntry& entry) { early.Start(entry); });
    const MaterialDocument* parsed = opened ? nullptr : early.Finish();
    if (!opened) {
        Log("Failed to load assets for %s", title);
        // Which pack, and what was wrong with it.
        Log("%s", data.store.OpenFailure().c_str());
        return false;
    }
    Log("Loaded assets for %s", title);
    // While the material file is parsed, the listing is made ready; it enters the catalog and
    // the list only once the materials have loaded.
    ListingContext context;
    GatheredListing gathered;
    gathered.sortLines = actors.TakesSortedLines();
    const bool gatheredAll = early.Parsing() && GatherGameData(context, data.store, gathered);
    parsed = early.Finish();

    ByteBuffer buffer(8192);
    MaterialDocument again;
    const bool earlyParse = parsed != nullptr && early.StillIndexed(data.store);
    if (!earlyParse && !data.store.ReadEntry("materials_3.xml", buffer)) {
        Log("Failed to read materials_3.xml.");
        // The user looks where the load looked: the folder as the system spells it.
        const std::string folder = ToSystemPath(assetsFolder);
        if (data.store.PackCount() == 0)
            Log("No packs found in %s", folder.c_str());
        else
            Log("None of the %u packs in %s holds it.", data.store.PackCount(), folder.c_str());
        return false;
    }
    if (!earlyParse) {
        again = ParseMaterialDocument(buffer);
        parsed = &again;
    }
    if (ReadResult loaded = FillMaterialLibrary(data.materials, *parsed); !loaded) {
        Log("Failed to parse materials_3.xml.");
        Log("%s", loaded.InEntry("materials_3.xml").Describe().c_str());
        return false;
    }
    Log("Loaded materials_3.xml.");

    data.ready = true;
    data.currentTitle = titleIndex;
    if (clearSearch) clearSearch();

    if (gatheredAll)
        EnterGameData(context, gathered, data.rigs, actors);
    else
        ListGameData(context, data.store, data.rigs, actors);
    return true;
}

}  // namespace tarvox
