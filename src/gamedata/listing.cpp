#include "gamedata/listing.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "foundation/thread_pool.h"
#include "gamedata/ascii_case.h"
#include "gamedata/wildcard.h"

namespace tarvox {

namespace {

void AddActorLine(IActorList& actors, const char* name, const PackEntry* entry) {
    // A list that is out of space drops the line; nothing is reported.
    actors.AddLine(name, entry);
}

bool SetRigName(CStringBufferA& rigName, const char* name, std::size_t length) {
    if (!rigName.Reserve(std::uint32_t(length + 1))) return false;
    std::memcpy(rigName.Data(), name, length);
    rigName.SetLength(std::uint32_t(length));
    return true;
}

void ReadRig(RigFile& file, ByteBuffer& buffer) {
    if (!AssetStore::ReadPackEntry(file.entry, buffer) || !IsRigFile(buffer)) return;
    file.isRig = true;
    file.parsed = static_cast<bool>(ParseRig(file.rig, buffer));
}

// Enters a read rig into the catalog as the one-by-one listing did: a rig file makes an entry
// under its name without the extension (a later file of the same name takes it over), and one
// whose parse failed takes the entry out again.
void EnterRig(ListingContext& context, RigCatalog& catalog, RigFile& file) {
    if (!file.isRig) return;
    const std::size_t length = std::strlen(file.name);
    if (!SetRigName(context.rigName, file.name, length - 4)) return;
    Rig* rig = catalog.FindOrInsert(context.rigName.Text());
    if (!rig) return;
    if (file.parsed) {
        *rig = std::move(file.rig);
        return;
    }
    CStringA key;
    key.Refer(context.rigName.Text());
    catalog.Erase(key);
}

// The rig files are independent until they enter the catalog: they are read and parsed side by
// side, then entered in index order.
void ReadRigs(ListingContext& context, std::vector<RigFile>& files) {
    ThreadPool& pool = ThreadPool::Shared();
    std::vector<ByteBuffer> buffers;
    for (unsigned lane = 1; lane < pool.Lanes(); ++lane) buffers.emplace_back(8192);
    pool.ParallelFor(files.size(), 0, [&](unsigned lane, std::size_t i) {
        ReadRig(files[i], lane == 0 ? context.buffer : buffers[lane - 1]);
    });
}

}  // namespace

namespace {

// HasExtension for a name whose length is known: the listing asks it twice of every name.
bool HasExtensionOfLength(const char* name, std::size_t length, const char* extension) {
    const char* tail = length < 4 ? name : name + length - 4;
    for (; *tail && *extension; ++tail, ++extension)
        if (FoldAsciiCase(*tail) != FoldAsciiCase(*extension)) return false;
    return *tail == *extension;
}

}  // namespace

bool HasExtension(const char* name, const char* extension) {
    return HasExtensionOfLength(name, std::strlen(name), extension);
}

namespace {

// The lines a SortedActorList would hold after taking the actors one by one.
void SortLines(GatheredListing& gathered) {
    std::vector<ActorLine>& lines = gathered.sortedLines;
    lines.reserve(gathered.actors.size());
    for (const GatheredListing::Actor& actor : gathered.actors) lines.push_back(ActorLine{actor.name, actor.entry});
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ActorLine& a, const ActorLine& b) { return ActorNameLess(a.name, b.name); });
}

}  // namespace

bool GatherGameData(ListingContext& context, const AssetStore& store, GatheredListing& gathered) {
    gathered.actors.clear();
    gathered.rigs.clear();
    gathered.sortedLines.clear();
    try {
        store.ForEachEntry([&](const char* name, const PackEntry* entry) {
            const std::size_t length = std::strlen(name);
            if (HasExtensionOfLength(name, length, ".mrn")) {
                gathered.rigs.emplace_back();
                gathered.rigs.back().name = name;
                gathered.rigs.back().entry = entry;
            } else if (HasExtensionOfLength(name, length, ".adr")) {
                gathered.actors.push_back(GatheredListing::Actor{name, entry});
            }
            return true;
        });
        ReadRigs(context, gathered.rigs);
        if (gathered.sortLines) SortLines(gathered);
    } catch (const std::bad_alloc&) {
        gathered.actors.clear();
        gathered.rigs.clear();
        gathered.sortedLines.clear();
        return false;
    }
    return true;
}

void EnterGameData(ListingContext& context, GatheredListing& gathered, RigCatalog& catalog, IActorList& actors) {
    const bool taken = gathered.sortLines && actors.TakeSortedLines(gathered.sortedLines);
    if (!taken)
        for (const GatheredListing::Actor& actor : gathered.actors) AddActorLine(actors, actor.name, actor.entry);
    for (RigFile& file : gathered.rigs) EnterRig(context, catalog, file);
}

void ListGameData(ListingContext& context, const AssetStore& store, RigCatalog& catalog, IActorList& actors) {
    GatheredListing gathered;
    if (GatherGameData(context, store, gathered)) {
        EnterGameData(context, gathered, catalog, actors);
        return;
    }
    // Without memory to hold the listing, it is made walking the index as before: the actors as
    // far as the list takes them, and no rig where the rig files' places do not fit.
    std::vector<RigFile> rigs;
    try {
        store.ForEachEntry([&](const char* name, const PackEntry* entry) {
            const std::size_t length = std::strlen(name);
            if (HasExtensionOfLength(name, length, ".mrn")) {
                rigs.emplace_back();
                rigs.back().name = name;
                rigs.back().entry = entry;
            } else if (HasExtensionOfLength(name, length, ".adr")) {
                AddActorLine(actors, name, entry);
            }
            return true;
        });
        ReadRigs(context, rigs);
        for (RigFile& file : rigs) EnterRig(context, catalog, file);
    } catch (const std::bad_alloc&) {
        // Without memory for the rig files' places the catalog stays as far as it got.
    }
}

void ListActors(const AssetStore& store, IActorList& actors) {
    store.ForEachEntry([&](const char* name, const PackEntry* entry) {
        if (HasExtension(name, ".adr")) AddActorLine(actors, name, entry);
        return true;
    });
}

void SearchActors(const AssetStore& store, IActorList& actors, const char* pattern) {
    actors.Clear();
    const WildcardPattern compiled(pattern);
    store.ForEachEntry([&](const char* name, const PackEntry* entry) {
        if (HasExtension(name, ".adr") && compiled.Matches(name)) AddActorLine(actors, name, entry);
        return true;
    });
}

}  // namespace tarvox
