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

// Where an indexed entry's bytes are. Pointers to it stay valid until the index is emptied.
struct PackEntry {
    FileHandle file;               // the pack that holds the bytes
    std::uint32_t packNumber = 0;  // the number of that pack (assets_NNN)
    std::uint32_t offset = 0;      // from the start of the pack file
    std::uint32_t length = 0;
};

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
    // The same, calling packIndexed() on the calling thread after each pack has been indexed, so
    // that a caller can start on entries while later packs are indexed (a later pack may still
    // replace any entry).
    bool OpenPacks(const char* assetsFolder, const std::function<void()>& packIndexed);
    // Empties the index (its storage stays) and closes every pack.
    void ClosePacks();

    // Reads the whole entry of that exact (case-sensitive) name. False when it is not indexed.
    bool ReadEntry(const char* name, ByteBuffer& buffer) const;
    // Reads the entry's bytes into the buffer, whose size becomes the entry's length. Reads are
    // positional, so reads of one pack never disturb each other. False for null, a buffer that
    // cannot grow, or fewer bytes than the length; the contents are then not to be used.
    static bool ReadPackEntry(const PackEntry* entry, ByteBuffer& buffer);

    // The entry of that exact name, or null.
    const PackEntry* FindEntry(const char* name) const;

    // Calls visit(name, entry) for every entry in index order until it returns false.
    template <class Visit>
    void ForEachEntry(Visit&& visit) const {
        for (std::uint32_t i = 0; i < index_.Count(); ++i)
            if (!visit(index_.KeyAt(i).Text(), &index_.ValueAt(i))) return;
    }

    std::uint32_t EntryCount() const { return index_.Count(); }
    std::uint32_t PackCount() const { return static_cast<std::uint32_t>(packs_.size()); }
    // How many stored names the index has compared with others since it was made: what the
    // lookups and the indexing cost.
    std::uint64_t IndexComparisons() const { return index_.KeyComparisons(); }
    // Why the last OpenPacks failed: the pack's file name and what was wrong with it.
    const std::string& OpenFailure() const { return openFailure_; }

  private:
    bool AddPack(PackScan* scan, std::uint32_t number);
    bool IndexPack(const PackScan& scan, const char* names, FileHandle file, std::uint32_t number);
    bool Failed(const std::string& why);

    std::vector<std::unique_ptr<File>> packs_;  // in pack number order
    TStringHashMap<PackEntry> index_;
    PackNameArena names_;
    std::string openFailure_;
};

}  // namespace tarvox
