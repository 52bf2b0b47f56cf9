// The asset packs of one title: every pack of the assets folder is opened and kept open, and one
// name index covers all of them, so that any entry can be read whole by its name.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/byte_buffer.h"
#include "gamedata/pack_name_arena.h"
#include "gamedata/string_hash_map.h"
#include "platform/file.h"

namespace tarvox {

struct PackScan;
struct IndexedPack;

// Where an indexed entry's bytes are. Pointers to it stay valid until the index is emptied.
struct PackEntry {
    FileHandle file;               // the pack that holds the bytes
    std::uint32_t packNumber = 0;  // the number of that pack (assets_NNN)
    std::uint32_t offset = 0;      // from the start of the pack file
    std::uint32_t length = 0;
};

// The name index of a title: its keys refer to the names the packs' directories hold.
using PackIndex = TStringHashMap<PackEntry, NameReference>;

// The file name of pack `number` in `folder` (a normalised path): folder\assets_000.pack; the
// number has at least three digits.
std::string PackPath(const char* folder, std::uint32_t number);

class AssetStore {
  public:
    AssetStore() = default;
    ~AssetStore();
    AssetStore(const AssetStore&) = delete;
    AssetStore& operator=(const AssetStore&) = delete;

    // Closes what is open, then opens assets_000.pack, assets_001.pack, ... of the folder until a
    // number does not open, indexing each pack's directory. A name met again takes the newer
    // place but keeps its index position. True when the sequence was read to its end (also with
    // no pack at all); false for a null folder, no memory, or a pack whose directory cannot be
    // read, and then nothing stays open and OpenFailure() says why.
    bool OpenPacks(const char* assetsFolder);
    // The same, calling early(place) once, on one of the pool's threads, as soon as a pack whose
    // directory names the entry `earlyName` has been read, with its place there, so that a
    // caller can start on that entry meanwhile. Another pack may still name it again (and the
    // open may still fail): FindEntry on the opened index says which place stands.
    bool OpenPacks(const char* assetsFolder, const char* earlyName, const std::function<void(const PackEntry&)>& early);
    // Empties the index (its storage stays) and closes every pack.
    void ClosePacks();

    // Reads the whole entry of that exact (case-sensitive) name. False when it is not indexed.
    bool ReadEntry(const char* name, ByteBuffer& buffer) const;
    // Reads the entry's bytes into the buffer, whose size becomes the entry's length. Reads are
    // positional, so reads of one pack never disturb each other. False for null, a buffer that
    // cannot grow, or fewer bytes than the length; the contents are then not to be used.
    static bool ReadPackEntry(const PackEntry* entry, ByteBuffer& buffer);
    // Whether the entry's pack file holds all of its stretch: its place and length are untrusted.
    static bool PackHolds(const PackEntry& entry);

    // The entry of that exact name, or null.
    const PackEntry* FindEntry(const char* name) const;

    // Calls visit(name, entry) for every entry in index order until it returns false.
    template <class Visit>
    void ForEachEntry(Visit&& visit) const {
        for (std::uint32_t i = 0; i < index_.Count(); ++i)
            if (!visit(index_.KeyAt(i).Text(), &index_.ValueAt(i))) return;
    }

    // The same for the entries at index positions from `from` up to (not including) `to`: the
    // index may be walked in pieces side by side.
    template <class Visit>
    void ForEachEntryIn(std::uint32_t from, std::uint32_t to, Visit&& visit) const {
        for (std::uint32_t i = from; i < to && i < index_.Count(); ++i)
            if (!visit(index_.KeyAt(i).Text(), &index_.ValueAt(i))) return;
    }

    std::uint32_t EntryCount() const { return index_.Count(); }
    std::uint32_t PackCount() const { return static_cast<std::uint32_t>(packs_.size()); }
    // How many stored names the index has compared with others since it was made: what the
    // lookups and a pack-by-pack indexing cost (an index built at once compares its names
    // outside it, each with at most the few that share its slot).
    std::uint64_t IndexComparisons() const { return index_.KeyComparisons(); }
    // Why the last OpenPacks failed: the pack's file name and what was wrong with it.
    const std::string& OpenFailure() const { return openFailure_; }

  private:
    // Keeps the files and names of the packs before the first one not found, in order, and
    // lists their directories for the index; false when one of them failed.
    bool AddPacks(std::vector<std::unique_ptr<PackScan>>& scans, std::vector<IndexedPack>& packs);
    bool AddPack(PackScan* scan, std::uint32_t number, std::vector<IndexedPack>& packs);
    // Builds the index at once, or else pack by pack.
    bool IndexPacks(const std::vector<IndexedPack>& packs);
    bool IndexPack(const IndexedPack& pack);

    bool Failed(const std::string& why);

    std::vector<std::unique_ptr<File>> packs_;  // in pack number order
    PackIndex index_;
    PackNameArena names_;
    std::string openFailure_;
};

}  // namespace tarvox
