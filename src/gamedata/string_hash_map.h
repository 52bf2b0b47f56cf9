// A map from name strings to values, keyed by HashName: the dense table of
// foundation/dense_hash_map.h (entries in insertion order, 2 x capacity - 1 buckets, growth to
// 2 x capacity + 1, new entries at the head of their chain, erase moving the final entry into
// the freed place). Two keys are equal when their bytes are, up to the NUL.
//
// Names come from untrusted files, and names that share one HashName are cheap to make, so a
// chain may be as long as the map. Past kLongChain entries a lookup leaves the chain for a side
// index under the process's own seeded hash, which nobody can flood without knowing its key:
// every lookup compares at most kLongChain keys in the chain and then those of one seeded hash.
// The side index holds every entry of every chain longer than that (and may hold entries of
// chains that have become short again); the chains themselves stay as they were.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "foundation/dense_hash_map.h"
#include "foundation/seeded_hash.h"
#include "foundation/small_string.h"
#include "gamedata/hash_name.h"
#include "gamedata/seeded_side_index.h"

namespace tarvox {

// A key that only refers to a text kept elsewhere, for maps whose keys all do (the pack index):
// one pointer, where a CStringA takes three times the room.
class NameReference {
  public:
    const char* Text() const { return text_; }
    // Points at `text`, which the caller keeps alive and unchanged while the key is used.
    void Refer(const char* text) { text_ = text; }

  private:
    const char* text_ = "";
};

// K is CStringA, or NameReference for a map whose every key is inserted as a reference.
template <class V, class K = CStringA>
class TStringHashMap : public TDenseHashMap<K, V> {
    using Base = TDenseHashMap<K, V>;

  public:
    using Base::BucketCount;
    using Base::BucketOf;
    using Base::Capacity;
    using Base::Count;
    using Base::KeyAt;
    using typename Base::Entry;
    using typename Base::FillResult;

    // Chains up to this length are searched in place.
    static constexpr std::uint32_t kLongChain = 8;

    // The index of the key, or Count() when it is absent.
    std::uint32_t Find(const CStringA& key) const { return FindHashed(key, HashName(key.Text())); }
    std::uint32_t Find(const char* text) const {
        CStringA key;
        key.Refer(text);
        return Find(key);
    }
    // Find with the key's HashName already known.
    std::uint32_t FindHashed(const CStringA& key, std::uint32_t hash) const {
        return FindHashedKeeping(key, hash, nullptr);
    }
    // Find for a key given as `length` bytes without a NUL among them, with their HashName.
    std::uint32_t FindBytes(const char* bytes, std::uint32_t length, std::uint32_t hash) const {
        return FindBytesKeeping(bytes, length, hash, nullptr);
    }
    // The same on a map the caller may change: a lookup that reached the side index leaves the
    // key's seeded hash for the insertion of that same text that may follow. (Lookups through a
    // const map change nothing, so that several threads may look up at once.)
    std::uint32_t FindHashed(const CStringA& key, std::uint32_t hash) {
        lastText_ = nullptr;
        return FindHashedKeeping(key, hash, this);
    }
    std::uint32_t FindBytes(const char* bytes, std::uint32_t length, std::uint32_t hash) {
        lastText_ = nullptr;
        return FindBytesKeeping(bytes, length, hash, this);
    }

    // Adds an entry for a key the caller knows to be absent; the key is moved in and left empty.
    // Null when memory for growing runs out (the map is then unchanged).
    V* Insert(CStringA&& key, V value) {
        const std::uint32_t hash = HashName(key.Text());
        return InsertHashed(std::move(key), hash, std::move(value));
    }
    V* InsertHashed(CStringA&& key, std::uint32_t hash, V value) {
        const std::uint32_t capacity = Capacity();
        Entry* entry = Base::InsertHashed(std::move(key), hash, std::move(value));
        if (entry == nullptr) return nullptr;
        Track(capacity);
        return &entry->value;
    }

    // Insert with a key that refers to `text` (which the caller keeps alive and unchanged while
    // the entry exists) and whose HashName is `hash`.
    V* InsertReference(const char* text, std::uint32_t hash, V value) {
        const std::uint32_t capacity = Capacity();
        Entry* entry = Base::InsertDefaultKey(hash, std::move(value));
        if (entry == nullptr) return nullptr;
        entry->key.Refer(text);
        Track(capacity);
        return &entry->value;
    }

    // Entry i of a fill at once: the text its key refers to (kept alive by the caller), the
    // text's HashName, and its value.
    struct Reference {
        const char* text;
        std::uint32_t hash;
        V value;
    };

    // Fills an empty map at once with `count` entries as that many InsertReference calls in
    // index order would, entry i as referenceOf(i) says. The work is spread, and its working block
    // handed to prepare(block, bytes), as in TDenseHashMap::FillEmpty. False, with the map
    // unchanged, when it is not empty or its capacity is too small.
    template <class ReferenceOf, class Parallel, class Prepare>
    bool FillEmptyWithReferences(std::uint32_t count, unsigned parts, ReferenceOf&& referenceOf, Parallel&& parallel,
                                 Prepare&& prepare) {
        const auto none = [](std::size_t, std::uint32_t, std::uint32_t) { return true; };
        return FillReferences<false>(count, parts, referenceOf, parallel, none, prepare) == FillResult::kFilled;
    }
    template <class ReferenceOf, class Parallel>
    bool FillEmptyWithReferences(std::uint32_t count, unsigned parts, ReferenceOf&& referenceOf, Parallel&& parallel) {
        return FillEmptyWithReferences(count, parts, referenceOf, parallel, [](void*, std::size_t) {});
    }

    // The same for texts of which some may repeat an earlier one (see
    // TDenseHashMap::FillEmptyUnlessRepeated): kFilled when none did; kRepeated, with the map left
    // empty, after onRepeat(part, later, earlier) for each that did; kRefused, with the map left
    // empty, when it was not empty or too small, memory ran out, onRepeat returned false, or a
    // chain had to be searched deeper than kLongChain (many texts share hashes: inserting them
    // one by one keeps lookups bounded).
    template <class ReferenceOf, class Parallel, class OnRepeat, class Prepare>
    FillResult FillEmptyWithReferencesUnlessRepeated(std::uint32_t count, unsigned parts, ReferenceOf&& referenceOf,
                                                     Parallel&& parallel, OnRepeat&& onRepeat, Prepare&& prepare) {
        return FillReferences<true>(count, parts, referenceOf, parallel, onRepeat, prepare);
    }
    template <class ReferenceOf, class Parallel, class OnRepeat>
    FillResult FillEmptyWithReferencesUnlessRepeated(std::uint32_t count, unsigned parts, ReferenceOf&& referenceOf,
                                                     Parallel&& parallel, OnRepeat&& onRepeat) {
        return FillEmptyWithReferencesUnlessRepeated(count, parts, referenceOf, parallel, onRepeat,
                                                     [](void*, std::size_t) {});
    }

    // The value of the key's entry, or of a new entry with a default value (the key is then
    // moved in). Null when memory runs out.
    V* FindOrInsert(CStringA&& key) {
        const std::uint32_t hash = HashName(key.Text());
        const std::uint32_t index = FindHashed(key, hash);
        if (index < Count()) return &Base::ValueAt(index);
        return InsertHashed(std::move(key), hash, V{});
    }
    // As above for a text, copied into the map when a new entry is made.
    V* FindOrInsert(const char* text) {
        CStringA key;
        key.Refer(text);
        const std::uint32_t hash = HashName(text);
        const std::uint32_t index = FindHashed(key, hash);
        if (index < Count()) return &Base::ValueAt(index);
        CStringA copy(text);
        return InsertHashed(std::move(copy), hash, V{});
    }

    // Removes the key's entry; the final entry moves into its place.
    bool Erase(const CStringA& key) {
        lastText_ = nullptr;
        const std::uint32_t index = Find(key);
        if (index >= Count()) return false;
        if (!side_.Empty()) ForgetErased(index);
        return Base::EraseAt(index);
    }

    // Grows at once to hold `count` entries (see TDenseHashMap::Reserve).
    bool Reserve(std::uint32_t count) {
        return Reserve(count, [](void*, std::size_t) {});
    }
    // The same, handing a new block to prepare(block, bytes) first (see TDenseHashMap::Reserve).
    template <class Prepare>
    bool Reserve(std::uint32_t count, Prepare&& prepare) {
        const std::uint32_t capacity = Capacity();
        if (!Base::Reserve(count, prepare)) return false;
        // An empty map with a whole side index has no chains to look over.
        if (Capacity() != capacity && (Count() > 0 || !sideComplete_)) Rebuild();
        return true;
    }

    void Clear() {
        Base::Clear();
        ResetSide();
    }
    void Destroy() {
        Base::Destroy();
        ResetSide();
    }

    // How many stored keys lookups have compared with theirs: what the lookups cost.
    std::uint64_t KeyComparisons() const { return comparisons_.load(std::memory_order_relaxed); }

  private:
    // Every insertion and lookup goes through the above, which keep the side index.
    using Base::EraseAt;
    using Base::EraseWhere;
    using Base::FillEmpty;
    using Base::FillEmptyUnlessRepeated;
    using Base::FindWhere;
    using Base::FindWithin;
    using Base::InsertDefaultKey;

    // The fills at once, with the entries of long chains put into the side index afterwards.
    template <bool kFindRepeats, class ReferenceOf, class Parallel, class OnRepeat, class Prepare>
    FillResult FillReferences(std::uint32_t count, unsigned parts, ReferenceOf&& referenceOf, Parallel&& parallel,
                              OnRepeat&& onRepeat, Prepare&& prepare) {
        const auto construct = [&](std::uint32_t i, void* place) {
            Reference reference = referenceOf(i);
            Entry* entry = new (place) Entry{K{}, std::move(reference.value)};
            entry->key.Refer(reference.text);
            return reference.hash;
        };
        // The buckets whose chains came out long; their entries go into the side index, as they
        // would have one by one. Past a few of them the whole map is looked over instead.
        constexpr std::uint32_t kFew = 64;
        std::uint32_t longBuckets[kFew];
        std::atomic<std::uint32_t> longCount{0};
        const auto onLong = [&](std::uint32_t bucket) {
            const std::uint32_t at = longCount.fetch_add(1);
            if (at < kFew) longBuckets[at] = bucket;
        };
        FillResult result = FillResult::kRefused;
        if constexpr (kFindRepeats) {
            const auto same = [](const K& a, const K& b) { return std::strcmp(a.Text(), b.Text()) == 0; };
            result = Base::FillEmptyUnlessRepeated(count, parts, construct, parallel, kLongChain + 1, onLong,
                                                   kLongChain, same, onRepeat, prepare);
        } else if (Base::FillEmpty(count, parts, construct, parallel, kLongChain + 1, onLong, prepare)) {
            result = FillResult::kFilled;
        }
        lastText_ = nullptr;
        if (result != FillResult::kFilled) return result;
        const std::uint32_t longs = longCount.load();
        const bool few =
            longs <= kFew && std::find(longBuckets, longBuckets + longs, Base::kNoIndex) == longBuckets + longs;
        if (!few) {
            Rebuild();
            return result;
        }
        for (std::uint32_t b = 0; b < longs; ++b)
            for (std::uint32_t i = Base::BucketHead(longBuckets[b]); i < Count(); i = Base::NextIndex(i)) Remember(i);
        return result;
    }

    // The seeded hash of an entry's key. A lookup that reached the side index leaves its key's
    // hash behind, and the insertion of that same text that follows takes it from there.
    std::uint64_t SideKeyAt(std::uint32_t index) const {
        const char* text = KeyAt(index).Text();
        if (text == lastText_) return lastSideKey_;
        return SeededHash(text, std::strlen(text));
    }

    std::uint32_t FindHashedKeeping(const CStringA& key, std::uint32_t hash, TStringHashMap* keeper) const {
        const char* text = key.Text();
        return Lookup(hash, text, static_cast<std::uint32_t>(std::strlen(text)), keeper,
                      [&](const K& stored) { return stored.Text() == text || std::strcmp(stored.Text(), text) == 0; });
    }
    std::uint32_t FindBytesKeeping(const char* bytes, std::uint32_t length, std::uint32_t hash,
                                   TStringHashMap* keeper) const {
        return Lookup(hash, bytes, length, keeper, [&](const K& stored) {
            const char* text = stored.Text();
            return std::strncmp(text, bytes, length) == 0 && text[length] == '\0';
        });
    }

    // `keeper`, when set, is this map reached through a non-const path: it keeps the seeded hash.
    template <class Same>
    std::uint32_t Lookup(std::uint32_t hash, const char* bytes, std::uint32_t length, TStringHashMap* keeper,
                         Same&& same) const {
        const auto counted = [&](const K& stored) {
            // Counted without a locked add: lookups from several threads at once may lose counts,
            // which only a test in one thread reads.
            comparisons_.store(comparisons_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            return same(stored);
        };
        // The side index holds every entry of a long chain: a lookup in one goes there at once,
        // sparing the comparisons of the chain's first keys (which in a flooded chain all share
        // the hash).
        const bool viaSide =
            sideComplete_ && !side_.Empty() && Base::ChainLength(BucketOf(hash), kLongChain + 1) > kLongChain;
        if (!viaSide) {
            bool longer = false;
            const std::uint32_t found = Base::FindWithin(hash, kLongChain, counted, longer);
            if (found < Count() || !longer) return found;
            // Only without memory for the side index is a long chain walked whole.
            if (!sideComplete_) return Base::FindWhere(hash, counted);
        }
        const std::uint64_t key = SeededHash(bytes, length);
        if (keeper != nullptr) {
            keeper->lastText_ = bytes;
            keeper->lastSideKey_ = key;
        }
        std::uint32_t first = Count();
        bool several = false;
        side_.ForEach(key, [&](std::uint32_t index) {
            if (!counted(KeyAt(index))) return;
            several = first < Count();
            first = index;
        });
        // Keys inserted twice (which callers never do) resolve to the one first in the chain.
        return several ? Base::FindWhere(hash, counted) : first;
    }

    // Keeps the side index whole after the entry Count() - 1 was added.
    void Track(std::uint32_t capacityBefore) {
        if (Capacity() != capacityBefore) {
            Rebuild();
        } else if (sideComplete_) {
            const std::uint32_t index = Count() - 1;
            // A lookup of this very text that went to the side index found its chain long already.
            if (lastText_ != nullptr && lastText_ == KeyAt(index).Text()) {
                Remember(index);
                lastText_ = nullptr;
                return;
            }
            const std::uint32_t bucket = BucketOf(Base::HashAt(index));
            const std::uint32_t length = Base::ChainLength(bucket, kLongChain + 2);
            if (length > kLongChain + 1) {
                Remember(index);
            } else if (length == kLongChain + 1) {
                // The chain has just become long: all of it goes in.
                for (std::uint32_t i = Base::BucketHead(bucket); i < Count(); i = Base::NextIndex(i)) Remember(i);
            }
        }
        lastText_ = nullptr;
    }

    // After growth every chain is new: what is not yet in the side index of the long chains is
    // added (what is there stays, wherever its chain went).
    void Rebuild() {
        if (!sideComplete_) {
            side_.Clear();
            inSide_.clear();
            sideComplete_ = true;
        }
        try {
            std::vector<std::uint8_t> lengths(BucketCount(), 0);
            bool any = false;
            for (std::uint32_t i = 0; i < Count(); ++i) {
                std::uint8_t& length = lengths[BucketOf(Base::HashAt(i))];
                if (length <= kLongChain) any |= ++length > kLongChain;
            }
            if (!any) return;
            for (std::uint32_t i = 0; i < Count() && sideComplete_; ++i)
                if (lengths[BucketOf(Base::HashAt(i))] > kLongChain) Remember(i);
        } catch (const std::bad_alloc&) {
            GiveUpSide();
        }
    }

    bool InSide(std::uint32_t index) const { return index < inSide_.size() && inSide_[index] != 0; }

    void Remember(std::uint32_t index) {
        if (!sideComplete_ || InSide(index)) return;
        try {
            if (inSide_.size() < Capacity()) inSide_.resize(Capacity(), 0);
        } catch (const std::bad_alloc&) {
            GiveUpSide();
            return;
        }
        if (!side_.Add(SideKeyAt(index), index)) {
            GiveUpSide();
            return;
        }
        inSide_[index] = 1;
    }

    // Before the entry at `index` is erased and the final one takes its place.
    void ForgetErased(std::uint32_t index) {
        const std::uint32_t last = Count() - 1;
        if (InSide(index)) {
            side_.Remove(SideKeyAt(index), index);
            inSide_[index] = 0;
        }
        if (index == last || !InSide(last)) return;
        side_.Renumber(SideKeyAt(last), last, index);
        inSide_[last] = 0;
        inSide_[index] = 1;
    }

    void ResetSide() {
        side_.Clear();
        inSide_.clear();
        sideComplete_ = true;
        lastText_ = nullptr;
    }

    // Without memory the side index cannot be trusted; lookups then walk long chains whole.
    void GiveUpSide() {
        side_.Clear();
        inSide_.clear();
        sideComplete_ = false;
    }

    SeededSideIndex side_;
    std::vector<std::uint8_t> inSide_;  // by entry index: whether the entry is in side_
    bool sideComplete_ = true;
    const char* lastText_ = nullptr;
    std::uint64_t lastSideKey_ = 0;
    mutable std::atomic<std::uint64_t> comparisons_{0};
};

}  // namespace tarvox
