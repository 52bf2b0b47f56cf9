// The pack set as a title load reads it: up to four packs opened and indexed, every entry read
// back by name, and the initial listing with its network parses and an actor search.
#include "fuzz_input.h"
#include "gamedata/gamedata.h"
#include "platform/file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tarvox::fuzz::HeapBound bound(size);
    using namespace tarvox;
    static const std::string folder = fuzz::ScratchFolder() + "/packs";
    fuzz::WritePackFolder(folder, fuzz::SplitFiles(data, size, 4));

    AssetStore store;
    if (!store.OpenPacks(FromSystemPath(folder).c_str())) return 0;
    ByteBuffer buffer;
    store.ForEachEntry([&](const char* name, const PackEntry* entry) {
        if (store.FindEntry(name) == nullptr) __builtin_trap();  // every listed name resolves
        AssetStore::ReadPackEntry(entry, buffer);
        return true;
    });
    ListingContext context;
    RigCatalog catalog;
    SortedActorList actors;
    ListGameData(context, store, catalog, actors);
    SearchActors(store, actors, "*a?#*");
    actors.Lines();
    return 0;
}
