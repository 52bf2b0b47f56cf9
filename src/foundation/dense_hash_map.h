// The storage and rules shared by the program's keyed tables: entries stand densely in
// insertion order (0 .. count - 1); 2 x capacity - 1 buckets chain entry indexes, newest first;
// capacity grows 1, 3, 7, 15, ... (2 x capacity + 1) with every entry linked again under the new
// modulus. Entries, links and buckets share one block from the allocation table. An empty
// bucket holds 0xFFFFFFFF, and any index at or above count ends a chain.
//
// The tables differ in their key and in how a key becomes its 32-bit hash; the caller hands the
// hash in, so each table keeps its own. Each entry's hash is kept beside its chain link, so a
// chain walk compares keys only when the hashes agree and growing never hashes again.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "foundation/allocation.h"

#if defined(__GNUC__)
#define TARVOX_PREFETCH(address) __builtin_prefetch(address)
#else
#define TARVOX_PREFETCH(address) ((void)(address))
#endif

namespace tarvox {

// x mod d for 32-bit values through a multiplication by a precomputed inverse: the same result
// as the division, at a fraction of its cost on the hot path of indexing.
class BucketModulus {
  public:
    BucketModulus() = default;
    explicit BucketModulus(std::uint32_t divisor) : divisor_(divisor), inverse_(divisor ? ~0ull / divisor + 1 : 0) {}
    [[gnu::always_inline]] std::uint32_t Of(std::uint32_t x) const {
        if (divisor_ <= 1) return 0;
#if defined(__SIZEOF_INT128__)
        __extension__ using Wide = unsigned __int128;
        const std::uint64_t low = inverse_ * x;
        return static_cast<std::uint32_t>((static_cast<Wide>(low) * divisor_) >> 64);
#else
        return x % divisor_;
#endif
    }
    std::uint32_t Divisor() const { return divisor_; }

  private:
    std::uint32_t divisor_ = 0;
    std::uint64_t inverse_ = 0;
};

template <class K, class V>
class TDenseHashMap {
  public:
    static constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;

    struct Entry {
        K key;
        V value;
    };

    TDenseHashMap() = default;
    ~TDenseHashMap() { Destroy(); }
    TDenseHashMap(const TDenseHashMap&) = delete;
    TDenseHashMap& operator=(const TDenseHashMap&) = delete;

    std::uint32_t Count() const { return count_; }
    std::uint32_t Capacity() const { return capacity_; }
    std::uint32_t BucketCount() const { return modulus_.Divisor(); }
    std::uint32_t BucketOf(std::uint32_t hash) const { return modulus_.Of(hash); }

    const K& KeyAt(std::uint32_t index) const { return entries_[index].key; }
    V& ValueAt(std::uint32_t index) { return entries_[index].value; }
    const V& ValueAt(std::uint32_t index) const { return entries_[index].value; }
    // The chains, for inspection: the first index of a bucket and the index after one.
    std::uint32_t BucketHead(std::uint32_t bucket) const { return buckets_[bucket]; }
    std::uint32_t NextIndex(std::uint32_t index) const { return links_[index].next; }

    // The index of the first entry in the chain of `hash` whose hash agrees and whose key
    // `matches`, or Count() when there is none.
    template <class Matches>
    std::uint32_t FindWhere(std::uint32_t hash, Matches&& matches) const {
        if (count_ == 0) return count_;
        for (std::uint32_t i = buckets_[BucketOf(hash)]; i < count_; i = links_[i].next)
            if (links_[i].hash == hash && matches(entries_[i].key)) return i;
        return count_;
    }

    // The hash an entry was inserted with.
    std::uint32_t HashAt(std::uint32_t index) const { return links_[index].hash; }

    // FindWhere over at most the first `limit` entries of the chain; `longer` says whether the
    // chain goes on past them.
    template <class Matches>
    std::uint32_t FindWithin(std::uint32_t hash, std::uint32_t limit, Matches&& matches, bool& longer) const {
        longer = false;
        if (count_ == 0) return count_;
        std::uint32_t i = buckets_[BucketOf(hash)];
        for (std::uint32_t seen = 0; i < count_; i = links_[i].next, ++seen) {
            if (seen == limit) {
                longer = true;
                return count_;
            }
            if (links_[i].hash == hash && matches(entries_[i].key)) return i;
        }
        return count_;
    }

    // The length of a bucket's chain, counted up to `limit`.
    std::uint32_t ChainLength(std::uint32_t bucket, std::uint32_t limit) const {
        std::uint32_t length = 0;
        for (std::uint32_t i = buckets_[bucket]; i < count_ && length < limit; i = links_[i].next) ++length;
        return length;
    }

    // Hints for a caller that knows which keys come next: fetch the bucket of a hash, and the
    // first link of its chain once the bucket is at hand. A prefetch never faults, so the empty
    // map (no storage, bucket 0) needs no test. Inlined always: a prefetch has no effect the
    // optimiser can see, so a call to a function that only prefetches would be dropped.
    [[gnu::always_inline]] void PrefetchBucket(std::uint32_t hash) const { TARVOX_PREFETCH(buckets_ + BucketOf(hash)); }
    [[gnu::always_inline]] void PrefetchChain(std::uint32_t hash) const {
        const std::uint32_t head = count_ == 0 ? kNoIndex : buckets_[BucketOf(hash)];
        TARVOX_PREFETCH(links_ + (head < count_ ? head : 0));
    }

    // Adds an entry for a key the caller knows to be absent, at the head of its chain; the key is
    // moved in. Null when memory for growing runs out (the map is then unchanged).
    Entry* InsertHashed(K&& key, std::uint32_t hash, V value) {
        const std::uint32_t index = Claim(hash);
        if (index == kNoIndex) return nullptr;
        return new (&entries_[index]) Entry{std::move(key), std::move(value)};
    }
    // As InsertHashed with a default-constructed key, which the caller sets at once to a key
    // whose hash is `hash`.
    Entry* InsertDefaultKey(std::uint32_t hash, V value) {
        const std::uint32_t index = Claim(hash);
        if (index == kNoIndex) return nullptr;
        return new (&entries_[index]) Entry{K{}, std::move(value)};
    }

    // Removes the first entry of the chain of `hash` whose key `matches`; the final entry moves
    // into its place.
    template <class Matches>
    bool EraseWhere(std::uint32_t hash, Matches&& matches) {
        if (count_ == 0) return false;
        std::uint32_t* link = &buckets_[BucketOf(hash)];
        while (*link < count_ && !(links_[*link].hash == hash && matches(entries_[*link].key)))
            link = &links_[*link].next;
        if (*link >= count_) return false;
        Unlink(link);
        return true;
    }

    // Removes the entry at `index` as EraseWhere does, walking its chain only as far as the entry.
    bool EraseAt(std::uint32_t index) {
        if (index >= count_) return false;
        std::uint32_t* link = &buckets_[BucketOf(links_[index].hash)];
        while (*link < count_ && *link != index) link = &links_[*link].next;
        if (*link != index) return false;
        Unlink(link);
        return true;
    }

    // Grows at once to the capacity the growth sequence reaches for `count` entries, so that
    // adding that many entries later grows no more. False when memory runs out (unchanged).
    bool Reserve(std::uint32_t count) {
        return Reserve(count, [](void*, std::size_t) {});
    }
    // The same, handing a new block to prepare(block, bytes) before anything is written into it
    // (a caller about to fill a large table may have its pages mapped on several threads).
    template <class Prepare>
    bool Reserve(std::uint32_t count, Prepare&& prepare) {
        std::uint32_t capacity = capacity_ == 0 ? 1 : capacity_;
        while (capacity < count && capacity < 0x3FFFFFFF) capacity = capacity * 2 + 1;
        return capacity <= capacity_ || Grow(capacity, prepare);
    }

    // Fills an empty map whose capacity holds `count` entries at once, chains and all, exactly as
    // `count` insertions in index order would: construct(i, place) constructs entry i at `place`
    // (an Entry's raw storage) and returns its hash. The work is cut into `parts`,
    // and parallel(parts, work) must call work(part) for every part below that, on any threads.
    // onLong(bucket) is called, from any of the threads and possibly from several at once, for
    // every bucket whose chain is `limit` entries long or longer (limit at most 255), and with
    // kNoIndex when memory to count them ran out. The fill's working block (12 bytes an entry)
    // is handed to prepare(piece, bytes) in pieces that follow 2 MiB boundaries, each on one of
    // the threads of the first pass, which writes nothing into it (see Reserve: a large block's
    // pages can be mapped meanwhile, without a pass of their own). False, with the map unchanged,
    // when it is not empty, too small, or memory for the work runs out.
    template <class Construct, class Parallel, class OnLong, class Prepare>
    bool FillEmpty(std::uint32_t count, unsigned parts, Construct&& construct, Parallel&& parallel, std::uint32_t limit,
                   OnLong&& onLong, Prepare&& prepare) {
        const auto never = [](const K&, const K&) { return false; };
        const auto none = [](std::size_t, std::uint32_t, std::uint32_t) { return true; };
        return Fill<false>(count, parts, construct, parallel, limit, onLong, 0, never, none, prepare) ==
               FillResult::kFilled;
    }

    // What FillEmptyUnlessRepeated came to.
    enum class FillResult { kFilled, kRepeated, kRefused };

    // FillEmpty for entries of which some may repeat the key of an earlier one: as each entry is
    // chained, its chain is searched, at most `walk` entries deep, for an earlier entry of the
    // same hash whose key is same(earlier key, its key).
    // - kFilled: no key was repeated, and the map is what FillEmpty makes.
    // - kRepeated: onRepeat(part, later, earlier) was called for every entry that repeats a key
    //   (with the first entry of that key; from several threads at once, but one part on one
    //   thread), and the map is left empty.
    // - kRefused: the map is left empty. It was not empty or too small, memory ran out, a search
    //   went deeper than `walk`, or onRepeat returned false.
    template <class Construct, class Parallel, class OnLong, class Same, class OnRepeat, class Prepare>
    FillResult FillEmptyUnlessRepeated(std::uint32_t count, unsigned parts, Construct&& construct, Parallel&& parallel,
                                       std::uint32_t limit, OnLong&& onLong, std::uint32_t walk, Same&& same,
                                       OnRepeat&& onRepeat, Prepare&& prepare) {
        return Fill<true>(count, parts, construct, parallel, limit, onLong, walk, same, onRepeat, prepare);
    }

    // Destroys every entry and empties the buckets; capacity and storage stay.
    void Clear() {
        for (std::uint32_t i = 0; i < count_; ++i) entries_[i].~Entry();
        count_ = 0;
        for (std::uint32_t b = 0; b < BucketCount(); ++b) buckets_[b] = kNoIndex;
    }

    // Destroys every entry and releases the storage.
    void Destroy() {
        for (std::uint32_t i = 0; i < count_; ++i) entries_[i].~Entry();
        MemFree(entries_);
        entries_ = nullptr;
        links_ = nullptr;
        buckets_ = nullptr;
        count_ = capacity_ = 0;
        modulus_ = BucketModulus();
    }

  private:
    template <bool kFindRepeats, class Construct, class Parallel, class OnLong, class Same, class OnRepeat,
              class Prepare>
    FillResult Fill(std::uint32_t count, unsigned parts, Construct&& construct, Parallel&& parallel,
                    std::uint32_t limit, OnLong&& onLong, std::uint32_t walk, Same&& same, OnRepeat&& onRepeat,
                    Prepare&& prepare) {
        if (count_ != 0 || count > capacity_ || parts == 0 || parts > 4096) return FillResult::kRefused;
        if (count == 0) return FillResult::kFilled;
        // Each part owns a range of entries and a range of buckets, and writes only to what it
        // owns or to runs of its own, so that no two threads write one cache line: the entries
        // are listed by bucket range, each bucket range is chained by its part, and each entry's
        // link is written back by the part that owns the entry.
        const std::uint32_t perEntries = (count + parts - 1) / parts;
        const std::uint32_t buckets = BucketCount();
        const std::uint32_t perBuckets = (buckets + parts - 1) / parts;
        const auto range = [](std::size_t part, std::uint32_t per, std::uint32_t total, std::uint32_t& from,
                              std::uint32_t& to) {
            from = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, part * std::uint64_t{per}));
            to = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, std::uint64_t{from} + per));
        };
        const auto partOf = [&](std::uint32_t bucket) { return bucket / perBuckets; };
        // By entry part, one row each (a cache line apart at least), by bucket part: where the
        // entry part's run for that bucket part starts in `order` (`firsts`), and a cursor.
        const std::size_t row = (std::size_t{parts} + 15) / 16 * 16;
        // The entries listed by bucket range, each with its hash, so that chaining a range reads its
        // list in turn rather than every entry's link.
        struct Listed {
            std::uint32_t index;
            std::uint32_t hash;
        };
        static_assert(alignof(Listed) >= alignof(std::uint32_t));
        const std::size_t workBytes = std::size_t{count} * (sizeof(Listed) + sizeof(std::uint32_t));
        auto* order = static_cast<Listed*>(MemAllocate(workBytes));
        auto* cursors = static_cast<std::uint32_t*>(MemAllocate(2 * row * parts * sizeof(std::uint32_t)));
        const auto release = [&] {
            MemFree(order);
            MemFree(cursors);
        };
        if (order == nullptr || cursors == nullptr) {
            release();
            return FillResult::kRefused;
        }
        auto* nexts = reinterpret_cast<std::uint32_t*>(order + count);
        std::uint32_t* firsts = cursors + row * parts;
        constexpr std::uintptr_t kPiece = std::uintptr_t{1} << 21;
        const auto workStart = reinterpret_cast<std::uintptr_t>(order);
        const std::uintptr_t workEnd = workStart + workBytes;
        const std::uintptr_t firstPiece = workStart & ~(kPiece - 1);
        const std::size_t pieces = (workEnd - firstPiece + kPiece - 1) / kPiece;
        // The links hold each entry's bucket until the chains are made.
        parallel(parts, [&](std::size_t part) {
            // The first parts have a piece of the working block prepared; there are far fewer
            // pieces than parts.
            for (std::size_t piece = part; piece < pieces; piece += parts) {
                const std::uintptr_t from = std::max(workStart, firstPiece + piece * kPiece);
                const std::uintptr_t to = std::min(workEnd, firstPiece + (piece + 1) * kPiece);
                prepare(reinterpret_cast<void*>(from), static_cast<std::size_t>(to - from));
            }
            std::uint32_t from = 0, to = 0;
            range(part, perEntries, count, from, to);
            std::uint32_t* counts = cursors + part * row;
            for (unsigned p = 0; p < parts; ++p) counts[p] = 0;
            for (std::uint32_t i = from; i < to; ++i) {
                const std::uint32_t hash = construct(i, static_cast<void*>(&entries_[i]));
                const std::uint32_t bucket = modulus_.Of(hash);
                links_[i] = Link{hash, bucket};
                ++counts[partOf(bucket)];
            }
        });
        // From here on the entries exist: a fill given up destroys them.
        count_ = count;
        std::uint32_t at = 0;
        for (unsigned bucketPart = 0; bucketPart < parts; ++bucketPart)
            for (unsigned entryPart = 0; entryPart < parts; ++entryPart) {
                const std::size_t cell = entryPart * row + bucketPart;
                firsts[cell] = at;
                at += cursors[cell];
            }
        const auto resetCursors = [&](std::size_t part) {
            for (unsigned p = 0; p < parts; ++p) cursors[part * row + p] = firsts[part * row + p];
        };
        parallel(parts, [&](std::size_t part) {
            std::uint32_t from = 0, to = 0;
            range(part, perEntries, count, from, to);
            resetCursors(part);
            std::uint32_t* cursor = cursors + part * row;
            for (std::uint32_t i = from; i < to; ++i) {
                const Link link = links_[i];
                order[cursor[partOf(link.next)]++] = Listed{i, link.hash};
            }
        });
        std::atomic<bool> repeated{false};
        std::atomic<bool> refused{false};
        parallel(parts, [&](std::size_t part) {
            std::uint32_t low = 0, high = 0;
            range(part, perBuckets, buckets, low, high);
            const std::uint32_t begin = firsts[part];
            const std::uint32_t end = part + 1 < parts ? firsts[part + 1] : count;
            if (low == high) return;
            auto* lengths = static_cast<std::uint8_t*>(MemAllocate(high - low));
            if (lengths != nullptr)
                std::fill(lengths, lengths + (high - low), std::uint8_t{0});
            else
                onLong(kNoIndex);
            if constexpr (kFindRepeats) {
                // The part's chains are walked by positions in `order` (its entries follow each
                // other there), and turned into entry indexes once they are made.
                for (std::uint32_t b = low; b < high; ++b) buckets_[b] = kNoIndex;
                for (std::uint32_t k = begin; k < end && !refused.load(std::memory_order_relaxed); ++k) {
                    const std::uint32_t i = order[k].index;
                    const std::uint32_t hash = order[k].hash;
                    const std::uint32_t bucket = modulus_.Of(hash);
                    std::uint32_t steps = 0;
                    std::uint32_t first = kNoIndex;
                    for (std::uint32_t link = buckets_[bucket]; link != kNoIndex; link = nexts[link]) {
                        if (++steps > walk) {
                            refused.store(true, std::memory_order_relaxed);
                            break;
                        }
                        const std::uint32_t j = order[link].index;
                        if (order[link].hash == hash && same(entries_[j].key, entries_[i].key)) {
                            first = j;
                            break;
                        }
                    }
                    if (first != kNoIndex) {
                        repeated.store(true, std::memory_order_relaxed);
                        if (!onRepeat(part, i, first)) refused.store(true, std::memory_order_relaxed);
                        nexts[k] = kNoIndex;
                        continue;
                    }
                    nexts[k] = buckets_[bucket];
                    buckets_[bucket] = k;
                    if (lengths == nullptr) continue;
                    std::uint8_t& length = lengths[bucket - low];
                    if (length < limit && ++length == limit) onLong(bucket);
                }
                // A refused fill leaves the rest unchained; the map is emptied.
                if (!refused.load(std::memory_order_relaxed)) {
                    for (std::uint32_t b = low; b < high; ++b)
                        if (buckets_[b] != kNoIndex) buckets_[b] = order[buckets_[b]].index;
                    for (std::uint32_t k = begin; k < end; ++k)
                        if (nexts[k] != kNoIndex) nexts[k] = order[nexts[k]].index;
                }
            } else {
                for (std::uint32_t k = begin; k < end; ++k) {
                    const std::uint32_t i = order[k].index;
                    const std::uint32_t bucket = modulus_.Of(order[k].hash);
                    nexts[k] = buckets_[bucket];
                    buckets_[bucket] = i;
                    if (lengths == nullptr) continue;
                    std::uint8_t& length = lengths[bucket - low];
                    if (length < limit && ++length == limit) onLong(bucket);
                }
            }
            MemFree(lengths);
        });
        if (refused.load() || repeated.load()) {
            release();
            Clear();
            return refused.load() ? FillResult::kRefused : FillResult::kRepeated;
        }
        parallel(parts, [&](std::size_t part) {
            std::uint32_t from = 0, to = 0;
            range(part, perEntries, count, from, to);
            resetCursors(part);
            std::uint32_t* cursor = cursors + part * row;
            for (std::uint32_t i = from; i < to; ++i) links_[i].next = nexts[cursor[partOf(links_[i].next)]++];
        });
        release();
        return FillResult::kFilled;
    }

    // Takes the entry `link` names out of its chain; the final entry moves into its place.
    void Unlink(std::uint32_t* link) {
        const std::uint32_t index = *link;
        *link = links_[index].next;
        const std::uint32_t last = --count_;
        if (index == last) {
            entries_[index].~Entry();
            return;
        }
        // Find what links to the final entry, then let that link name the freed slot.
        std::uint32_t* lastLink = &buckets_[BucketOf(links_[last].hash)];
        while (*lastLink < last) lastLink = &links_[*lastLink].next;
        entries_[index].key = std::move(entries_[last].key);
        entries_[index].value = std::move(entries_[last].value);
        if (*lastLink == last) {
            links_[index] = links_[last];
            *lastLink = index;
        } else {
            // Only a damaged chain gets here; the moved entry stays unreachable rather than linked
            // wrongly.
            links_[index] = Link{links_[last].hash, kNoIndex};
        }
        entries_[last].~Entry();
    }

    // Makes room for one more entry and links its index at the head of the chain of `hash`; the
    // caller constructs the entry there. kNoIndex when memory for growing runs out.
    std::uint32_t Claim(std::uint32_t hash) {
        if (count_ >= capacity_ && !Grow(capacity_ == 0 ? 1 : capacity_ * 2 + 1)) return kNoIndex;
        const std::uint32_t index = count_++;
        const std::uint32_t bucket = BucketOf(hash);
        links_[index] = Link{hash, buckets_[bucket]};
        buckets_[bucket] = index;
        return index;
    }

    // An entry's hash and the index after it in its chain, side by side so that walking a chain
    // touches one place per entry.
    struct Link {
        std::uint32_t hash;
        std::uint32_t next;
    };

    static_assert(alignof(Entry) >= alignof(Link) && alignof(Entry) <= alignof(std::max_align_t));

    // One block: the entries, then their links, then the buckets.
    bool Grow(std::uint32_t capacity) {
        return Grow(capacity, [](void*, std::size_t) {});
    }
    template <class Prepare>
    bool Grow(std::uint32_t capacity, Prepare&& prepare) {
        // Capacities beyond this would overflow the bucket count.
        if (capacity <= capacity_ || capacity >= 0x7FFFFFFF) return false;
        const std::uint32_t bucketCount = 2 * capacity - 1;
        const std::uint64_t bytes = std::uint64_t{capacity} * (sizeof(Entry) + sizeof(Link)) +
                                    std::uint64_t{bucketCount} * sizeof(std::uint32_t);
        if (bytes > SIZE_MAX) return false;
        void* block = MemAllocate(static_cast<std::size_t>(bytes));
        if (block == nullptr) return false;
        prepare(block, static_cast<std::size_t>(bytes));
        auto* entries = static_cast<Entry*>(block);
        auto* links = reinterpret_cast<Link*>(entries + capacity);
        auto* buckets = reinterpret_cast<std::uint32_t*>(links + capacity);
        const BucketModulus modulus(bucketCount);
        for (std::uint32_t b = 0; b < bucketCount; ++b) buckets[b] = kNoIndex;
        for (std::uint32_t i = 0; i < count_; ++i) {
            new (&entries[i]) Entry{std::move(entries_[i].key), std::move(entries_[i].value)};
            entries_[i].~Entry();
            const std::uint32_t bucket = modulus.Of(links_[i].hash);
            links[i] = Link{links_[i].hash, buckets[bucket]};
            buckets[bucket] = i;
        }
        MemFree(entries_);
        entries_ = entries;
        links_ = links;
        buckets_ = buckets;
        capacity_ = capacity;
        modulus_ = modulus;
        return true;
    }

    Entry* entries_ = nullptr;
    Link* links_ = nullptr;
    std::uint32_t* buckets_ = nullptr;
    std::uint32_t count_ = 0;
    std::uint32_t capacity_ = 0;
    BucketModulus modulus_;
};

}  // namespace tarvox
