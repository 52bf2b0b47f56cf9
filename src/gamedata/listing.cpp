#include "gamedata/listing.h"

#include <cstring>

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

void ListRig(ListingContext& context, const AssetStore& store, RigCatalog& catalog, const char* name,
             const PackEntry* entry) {
    const std::size_t length = std::strlen(name);
    if (!SetRigName(context.rigName, name, length - 4)) return;
    if (!AssetStore::ReadPackEntry(entry, context.buffer)) return;
    if (!IsRigFile(context.buffer)) return;
    Rig* rig = catalog.FindOrInsert(context.rigName.Text());
    if (!rig) return;
    if (ParseRig(*rig, context.buffer)) return;
    CStringA key;
    key.Refer(context.rigName.Text());
    catalog.Erase(key);
}

}  // namespace

bool HasExtension(const char* name, const char* extension) {
    const std::size_t length = std::strlen(name);
    const char* tail = length < 4 ? name : name + length - 4;
    for (; *tail && *extension; ++tail, ++extension)
        if (FoldAsciiCase(*tail) != FoldAsciiCase(*extension)) return false;
    return *tail == *extension;
}

void ListGameData(ListingContext& context, const AssetStore& store, RigCatalog& catalog, IActorList& actors) {
    store.ForEachEntry([&](const char* name, const PackEntry* entry) {
        if (HasExtension(name, ".mrn"))
            ListRig(context, store, catalog, name, entry);
        else if (HasExtension(name, ".adr"))
            AddActorLine(actors, name, entry);
        return true;
    });
}

void ListActors(const AssetStore& store, IActorList& actors) {
    store.ForEachEntry([&](const char* name, const PackEntry* entry) {
        if (HasExtension(name, ".adr")) AddActorLine(actors, name, entry);
        return true;
    });
}

void SearchActors(const AssetStore& store, IActorList& actors, const char* pattern) {
    actors.Clear();
    store.ForEachEntry([&](const char* name, const PackEntry* entry) {
        if (HasExtension(name, ".adr") && MatchWildcard(name, pattern)) AddActorLine(actors, name, entry);
        return true;
    });
}

}  // namespace tarvox
