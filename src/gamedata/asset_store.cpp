#include "gamedata/asset_store.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/parallel_runs.h"
#include "foundation/string_buffer.h"
#include "foundation/thread_pool.h"
#include "gamedata/hash_name.h"
#include "gamedata/pack_index_build.h"
#include "gamedata/pack_scan.h"
#include "gamedata/paths.h"
#include "platform/folder_listing.h"

namespace tarvox {

std::string PackPath(const char* folder, std::uint32_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "\\assets_%.3u.pack", number);
    return std::string(folder) + name;
}

namespace {

// How far ahead the buckets and chains are fetched: the index is far larger than the caches,
// so nearly every lookup would otherwise wait for memory.
constexpr std::size_t kBucketAhead = 16;
constexpr std::size_t kChainAhead = 8;

std::string PackName(std::uint32_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "assets_%.3u.pack", number);
    return name;
}

// Pack files the folder may hold: a bound for how many the sequence opens. Past a number no
// title comes near, a folder full of such names gets no table of that size made up front.
std::size_t CountPackFiles(const char* folder) {
    constexpr std::size_t kMostReserved = std::size_t{1} << 16;
    std::size_t count = 0;
    for (const std::string& name : ListFolder(folder))
        if (name.size() > 12 && name.compare(0, 7, "assets_") == 0 && name.compare(name.size() - 5, 5, ".pack") == 0)
            ++count;
    return std::min(count, kMostReserved);
}

}  // namespace

bool AssetStore::IndexPack(const IndexedPack& pack) {
    const std::size_t n = pack.count;
    const PackScan::Record* records = pack.records;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kBucketAhead < n) index_.PrefetchBucket(records[i + kBucketAhead].hash);
        if (i + kChainAhead < n) index_.PrefetchChain(records[i + kChainAhead].hash);
        const PackScan::Record& record = records[i];
        const char* name = pack.names + record.nameOffset;
        const PackEntry place{pack.file, pack.number, record.dataOffset, record.dataLength};
        const std::uint32_t found = index_.FindBytes(name, record.nameLength, record.hash);
        if (found < index_.Count()) {
            index_.ValueAt(found) = place;
            continue;
        }
        if (index_.InsertReference(name, record.hash, place) == nullptr) return false;
    }
    return true;
}

AssetStore::~AssetStore() {
    ClosePacks();
    index_.Destroy();
}

bool AssetStore::OpenPacks(const char* assetsFolder) { return OpenPacks(assetsFolder, nullptr, {}); }

bool AssetStore::OpenPacks(const char* assetsFolder, const char* earlyName,
                           const std::function<void(const PackEntry&)>& early) {
    openFailure_.clear();
    if (assetsFolder == nullptr) {
        openFailure_ = "no assets folder";
        return false;
    }
    ClosePacks();
    // Every pack stays open while the title is loaded.
    RaiseOpenFileLimit();
    TStringBufferA<261> folder;
    if (!NormalisePath(assetsFolder, folder)) {
        openFailure_ = "not enough memory for the folder name";
        return false;
    }
    ReserveFileHandles(CountPackFiles(folder.Text()));
    std::vector<std::unique_ptr<PackScan>> scans;
    std::atomic<bool> handedOver{false};
    const std::size_t earlyLength = earlyName != nullptr ? std::strlen(earlyName) : 0;
    const std::uint32_t earlyHash = earlyName != nullptr ? HashName(earlyName) : 0;
    const auto scanned = [&](std::uint32_t number, const PackScan& scan) {
        if (handedOver.load()) return;
        for (const PackScan::Record& record : scan.records) {
            if (record.hash != earlyHash || record.nameLength != earlyLength) continue;
            if (std::memcmp(scan.names.data() + record.nameOffset, earlyName, earlyLength) != 0) continue;
            if (handedOver.exchange(true)) return;
            early(PackEntry{scan.file.Handle(), number, record.dataOffset, record.dataLength});
            return;
        }
    };
    try {
        if (earlyName != nullptr && early)
            scans = ScanPackSequence(folder.Text(), scanned);
        else
            scans = ScanPackSequence(folder.Text());
    } catch (const std::bad_alloc&) {
        openFailure_ = "not enough memory for the pack directories";
        return false;
    }
    // With every directory read, the index grows once to hold all of their entries (fewer when
    // names repeat), its pages mapped on the pool's lanes. Without memory for that it grows pack
    // by pack, and fails where it must.
    std::uint64_t entries = 0;
    for (const std::unique_ptr<PackScan>& scan : scans)
        if (scan != nullptr && scan->ok) entries += scan->records.size();
    if (entries > 0 && entries < UINT32_MAX) index_.Reserve(static_cast<std::uint32_t>(entries), MapPagesOnLanes);
    std::vector<IndexedPack> packs;
    if (!AddPacks(scans, packs) || !IndexPacks(packs)) {
        ClosePacks();
        return false;
    }
    return true;
}

bool AssetStore::AddPacks(std::vector<std::unique_ptr<PackScan>>& scans, std::vector<IndexedPack>& packs) {
    for (std::uint32_t number = 0; number < scans.size(); ++number) {
        PackScan* scan = scans[number].get();
        if (scan != nullptr && !scan->found) return true;
        if (!AddPack(scan, number, packs)) return false;
    }
    return true;
}

bool AssetStore::IndexPacks(const std::vector<IndexedPack>& packs) {
    if (BuildPackIndex(packs, index_)) return true;
    index_.Clear();
    for (const IndexedPack& pack : packs)
        if (!IndexPack(pack)) return Failed(PackName(pack.number) + ": not enough memory for the name index");
    return true;
}

bool AssetStore::AddPack(PackScan* scan, std::uint32_t number, std::vector<IndexedPack>& packs) {
    const std::string pack = PackName(number);
    if (scan == nullptr) return Failed(pack + ": not enough memory");
    auto* node = new (std::nothrow) File(std::move(scan->file));
    if (node == nullptr) return Failed(pack + ": not enough memory");
    try {
        packs_.emplace_back(node);
    } catch (const std::bad_alloc&) {
        delete node;
        return Failed(pack + ": not enough memory");
    }
    if (!scan->ok) return Failed(pack + ": " + scan->error);
    // The index's keys will refer to the pack's own copy of its names, which the store keeps
    // (moving the block leaves the texts where they are).
    const char* names = scan->names.data();
    if (!names_.Adopt(std::move(scan->names))) return Failed(pack + ": not enough memory for the name index");
    try {
        packs.push_back(IndexedPack{scan->records.data(), static_cast<std::uint32_t>(scan->records.size()), names,
                                    node->Handle(), number});
    } catch (const std::bad_alloc&) {
        return Failed(pack + ": not enough memory for the name index");
    }
    return true;
}

bool AssetStore::Failed(const std::string& why) {
    openFailure_ = why;
    return false;
}

void AssetStore::ClosePacks() {
    index_.Clear();
    names_.Clear();
    packs_.clear();
}

const PackEntry* AssetStore::FindEntry(const char* name) const {
    if (name == nullptr) return nullptr;
    const std::uint32_t index = index_.Find(name);
    return index < index_.Count() ? &index_.ValueAt(index) : nullptr;
}

bool AssetStore::ReadEntry(const char* name, ByteBuffer& buffer) const {
    const PackEntry* entry = FindEntry(name);
    return entry != nullptr && ReadPackEntry(entry, buffer);
}

bool AssetStore::PackHolds(const PackEntry& entry) {
    std::uint64_t fileSize = 0;
    return GetFileSize(entry.file, &fileSize) && std::uint64_t{entry.offset} + entry.length <= fileSize;
}

bool AssetStore::ReadPackEntry(const PackEntry* entry, ByteBuffer& buffer) {
    if (entry == nullptr) return false;
    if (!buffer.Resize(0)) return false;
    // An empty entry needs no bytes, wherever it points.
    if (entry->length == 0) return true;
    // What the pack cannot hold is refused before memory is taken for it.
    if (!PackHolds(*entry)) return false;
    if (!buffer.ResizeForOverwrite(entry->length)) return false;
    // One thread copies from the page cache at a few GB/s, so a model of tens of megabytes is read
    // in pieces side by side: it is the first thing a conversion waits for.
    constexpr std::uint32_t kPiece = std::uint32_t{1} << 20;
    std::atomic<bool> ok{true};
    ParallelFill(entry->length, kPiece, [&](std::uint32_t first, std::uint32_t end) {
        std::size_t got = 0;
        if (!ReadFileAt(entry->file, std::uint64_t{entry->offset} + first, buffer.Data() + first, end - first, &got) ||
            got != end - first)
            ok = false;
    });
    return ok;
}

}  // namespace tarvox
