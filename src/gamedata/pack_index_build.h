// The name index of a whole pack sequence, built at once on the lanes of the shared pool once
// every directory has been read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gamedata/asset_store.h"
#include "gamedata/pack_scan.h"
#include "gamedata/string_hash_map.h"

namespace tarvox {

// One pack's part of the build: its directory's records and names, and its open file.
struct IndexedPack {
    const PackScan::Record* records = nullptr;
    std::uint32_t count = 0;
    const char* names = nullptr;  // the block the records' name offsets point into
    FileHandle file;
    std::uint32_t number = 0;
};

// Fills the empty `index` with the entries of the packs in order, exactly as indexing them one
// by one would: each name stands once, where it was first met, with the place it has in the
// last pack that names it. The index must hold every record already (see Reserve). False, with
// the index left empty, when memory for the build runs out or when many names share hashes: the
// one-by-one indexing, whose lookups stay bounded however names crowd, is then the way.
bool BuildPackIndex(const std::vector<IndexedPack>& packs, PackIndex& index);

// Has the pages of a large block that is about to be filled on the shared pool's lanes mapped
// in pieces side by side: one thread alone would take a page fault for every page of it, and
// lanes faulting where others fault wait for each other's page-table locks. (A block of less
// than 4 MiB is left to its first writes.)
void MapPagesOnLanes(void* block, std::size_t bytes);

}  // namespace tarvox
