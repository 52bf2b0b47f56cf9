#include "gamedata/asset_store.h"

#include <cstdio>
#include <new>

#include "foundation/string_buffer.h"
#include "gamedata/hash_name.h"
#include "gamedata/pack_scan.h"
#include "gamedata/paths.h"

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

}  // namespace

bool AssetStore::IndexPack(const PackScan& scan, const char* names, FileHandle file, std::uint32_t number) {
    const std::size_t n = scan.records.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kBucketAhead < n) index_.PrefetchBucket(scan.records[i + kBucketAhead].hash);
        if (i + kChainAhead < n) index_.PrefetchChain(scan.records[i + kChainAhead].hash);
        const PackScan::Record& record = scan.records[i];
        const char* name = names + record.nameOffset;
        const PackEntry place{file, number, record.dataOffset, record.dataLength};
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

bool AssetStore::OpenPacks(const char* assetsFolder) { return OpenPacks(assetsFolder, {}); }

bool AssetStore::OpenPacks(const char* assetsFolder, const std::function<void()>& packIndexed) {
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
    PackScanner scanner(folder.Text());
    bool ok = true;
    scanner.Run([&] {
        for (std::uint32_t number = 0;; ++number) {
            std::unique_ptr<PackScan> scan = scanner.Take(number);
            if (scan != nullptr && !scan->found) return;
            if (!AddPack(scan.get(), number)) {
                ok = false;
                return;
            }
            if (packIndexed) packIndexed();
            if (number == UINT32_MAX) return;
        }
    });
    if (!ok) ClosePacks();
    return ok;
}

bool AssetStore::AddPack(PackScan* scan, std::uint32_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "assets_%.3u.pack", number);
    const std::string pack = name;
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
    if (!names_.Adopt(std::move(scan->names)) || !IndexPack(*scan, names, node->Handle(), number))
        return Failed(pack + ": not enough memory for the name index");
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

bool AssetStore::ReadPackEntry(const PackEntry* entry, ByteBuffer& buffer) {
    if (entry == nullptr) return false;
    if (!buffer.Resize(0)) return false;
    // An empty entry needs no bytes, wherever it points.
    if (entry->length == 0) return true;
    // The length is untrusted: what the pack cannot hold is refused before memory is taken for it.
    std::uint64_t fileSize = 0;
    if (!GetFileSize(entry->file, &fileSize) || std::uint64_t{entry->offset} + entry->length > fileSize) return false;
    if (!buffer.Resize(entry->length)) return false;
    std::size_t got = 0;
    if (!ReadFileAt(entry->file, entry->offset, buffer.Data(), entry->length, &got)) return false;
    return got == entry->length;
}

}  // namespace tarvox
