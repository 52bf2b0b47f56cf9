#include "gamedata/pack_index_build.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "foundation/thread_pool.h"

namespace tarvox {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;

std::unique_ptr<std::uint32_t[]> Numbers(std::size_t count) {
    return std::unique_ptr<std::uint32_t[]>(new (std::nothrow) std::uint32_t[count]);
}

// A record that names again what an earlier one named.
struct Repeat {
    std::uint32_t record;
    std::uint32_t first;  // the record that named it first
};

class Build {
  public:
    Build(const std::vector<IndexedPack>& packs, PackIndex& index)
        : packs_(packs), index_(index), pool_(ThreadPool::Shared()), parts_(pool_.Lanes()) {}

    bool Run() {
        try {
            if (!Number()) return false;
            if (total_ == 0) return true;
            return Match() && Fill();
        } catch (const std::bad_alloc&) {
            index_.Clear();
            return false;
        }
    }

  private:
    // Records are numbered across the packs in index order.
    std::uint32_t PackOf(std::uint32_t record) const { return packOf_[record]; }
    const PackScan::Record& RecordOf(std::uint32_t pack, std::uint32_t record) const {
        return packs_[pack].records[record - base_[pack]];
    }
    bool SameName(std::uint32_t a, std::uint32_t b) const {
        const std::uint32_t pa = PackOf(a), pb = PackOf(b);
        const PackScan::Record& ra = RecordOf(pa, a);
        const PackScan::Record& rb = RecordOf(pb, b);
        return ra.nameLength == rb.nameLength &&
               std::memcmp(packs_[pa].names + ra.nameOffset, packs_[pb].names + rb.nameOffset, ra.nameLength) == 0;
    }
    PackEntry PlaceOf(std::uint32_t record) const {
        const std::uint32_t pack = PackOf(record);
        const PackScan::Record& r = RecordOf(pack, record);
        return PackEntry{packs_[pack].file, packs_[pack].number, r.dataOffset, r.dataLength};
    }

    template <class Work>
    void Parallel(std::size_t n, Work&& work) {
        pool_.ParallelFor(n, 0, [&](unsigned, std::size_t i) { work(i); });
    }

    bool Number() {
        std::uint64_t total = 0;
        base_.resize(packs_.size());
        for (std::size_t p = 0; p < packs_.size(); ++p) {
            base_[p] = static_cast<std::uint32_t>(total);
            total += packs_[p].count;
            if (total >= kNone / 4) return false;
        }
        total_ = static_cast<std::uint32_t>(total);
        if (total == 0) return true;
        hashes_ = Numbers(total);
        packOf_ = Numbers(total);
        if (!hashes_ || !packOf_) return false;
        Parallel(packs_.size(), [&](std::size_t p) {
            for (std::uint32_t i = 0; i < packs_[p].count; ++i) {
                hashes_[base_[p] + i] = packs_[p].records[i].hash;
                packOf_[base_[p] + i] = static_cast<std::uint32_t>(p);
            }
        });
        return true;
    }

    // Finds, for every record, whether its name was met before, in a table of slots shared out
    // among many parts (more than there are lanes, so that a lane slowed down holds up little).
    // The records are first listed by part, in index order, by chunks of records side by side;
    // then each part chains the records of its own slots, so that every chain is one part's
    // alone. A chain longer than the one-by-one index would walk ends the build.
    bool Match() {
        std::uint32_t slots = 1;
        while (slots < 2 * total_) slots <<= 1;
        const std::uint32_t mask = slots - 1;
        const std::uint32_t perPart = (slots + 4 * parts_ - 1) / (4 * parts_);
        const std::uint32_t parts = (slots + perPart - 1) / perPart;
        constexpr std::uint32_t kChunk = 16384;
        const std::uint32_t chunks = (total_ + kChunk - 1) / kChunk;
        // By chunk, then part: how many of the chunk's records the part takes, then where they go.
        std::vector<std::uint32_t> cells(std::size_t{chunks} * parts, 0);
        std::unique_ptr<std::uint32_t[]> order = Numbers(total_);
        std::unique_ptr<std::uint32_t[]> links = Numbers(total_);
        std::unique_ptr<std::uint32_t[]> heads = Numbers(slots);
        if (!order || !links || !heads) return false;
        const auto partOf = [&](std::uint32_t record) { return (hashes_[record] & mask) / perPart; };
        Parallel(chunks, [&](std::size_t chunk) {
            std::uint32_t* counts = &cells[chunk * parts];
            const std::uint32_t end = std::min<std::uint32_t>(total_, static_cast<std::uint32_t>(chunk + 1) * kChunk);
            for (std::uint32_t r = static_cast<std::uint32_t>(chunk) * kChunk; r < end; ++r) ++counts[partOf(r)];
        });
        std::vector<std::uint32_t> partStarts(parts + 1, 0);
        std::uint32_t at = 0;
        for (std::uint32_t part = 0; part < parts; ++part) {
            partStarts[part] = at;
            for (std::uint32_t chunk = 0; chunk < chunks; ++chunk) {
                std::uint32_t& cell = cells[std::size_t{chunk} * parts + part];
                const std::uint32_t n = cell;
                cell = at;
                at += n;
            }
        }
        partStarts[parts] = at;
        Parallel(chunks, [&](std::size_t chunk) {
            std::uint32_t* cursors = &cells[chunk * parts];
            const std::uint32_t end = std::min<std::uint32_t>(total_, static_cast<std::uint32_t>(chunk + 1) * kChunk);
            for (std::uint32_t r = static_cast<std::uint32_t>(chunk) * kChunk; r < end; ++r)
                order[cursors[partOf(r)]++] = r;
        });
        std::vector<std::vector<Repeat>> repeats(parts);
        std::atomic<bool> failed{false};
        Parallel(parts, [&](std::size_t part) {
            const std::uint32_t low = static_cast<std::uint32_t>(part) * perPart;
            const std::uint32_t high = std::min(slots, low + perPart);
            std::fill(heads.get() + low, heads.get() + high, kNone);
            for (std::uint32_t k = partStarts[part]; k < partStarts[part + 1]; ++k) {
                const std::uint32_t r = order[k];
                const std::uint32_t hash = hashes_[r];
                std::uint32_t& head = heads[hash & mask];
                std::uint32_t steps = 0;
                std::uint32_t met = kNone;
                for (std::uint32_t link = head; link != kNone; link = links[link]) {
                    if (++steps > PackIndex::kLongChain) {
                        failed.store(true, std::memory_order_relaxed);
                        return;
                    }
                    const std::uint32_t other = order[link];
                    if (hashes_[other] == hash && SameName(other, r)) {
                        met = other;
                        break;
                    }
                }
                if (met == kNone) {
                    links[k] = head;
                    head = k;
                    continue;
                }
                try {
                    repeats[part].push_back(Repeat{r, met});
                } catch (const std::bad_alloc&) {
                    failed.store(true, std::memory_order_relaxed);
                    return;
                }
            }
        });
        if (failed.load()) return false;
        for (const std::vector<Repeat>& part : repeats) repeats_.insert(repeats_.end(), part.begin(), part.end());
        std::sort(repeats_.begin(), repeats_.end(),
                  [](const Repeat& a, const Repeat& b) { return a.record < b.record; });
        return true;
    }

    // The records that named something first become the entries, in index order; a repeat
    // changes its entry's place afterwards.
    bool Fill() {
        const std::uint32_t entries = total_ - static_cast<std::uint32_t>(repeats_.size());
        // By entry, its record: the record's number less the repeats before it.
        std::unique_ptr<std::uint32_t[]> byEntry;
        if (!repeats_.empty()) {
            byEntry = Numbers(entries);
            if (!byEntry) return false;
            std::uint32_t e = 0;
            std::size_t next = 0;
            for (std::uint32_t r = 0; r < total_; ++r) {
                if (next < repeats_.size() && repeats_[next].record == r) {
                    ++next;
                    continue;
                }
                byEntry[e++] = r;
            }
        }
        const auto recordOf = [&](std::uint32_t e) { return byEntry ? byEntry[e] : e; };
        const auto hashOf = [&](std::uint32_t e) { return hashes_[recordOf(e)]; };
        const auto textOf = [&](std::uint32_t e) {
            const std::uint32_t record = recordOf(e);
            const std::uint32_t pack = PackOf(record);
            return packs_[pack].names + RecordOf(pack, record).nameOffset;
        };
        const auto valueOf = [&](std::uint32_t e) { return PlaceOf(recordOf(e)); };
        if (!index_.FillEmptyWithReferences(entries, std::min(4096u, 4 * parts_), hashOf, textOf, valueOf,
                                            [&](std::size_t n, auto&& work) { Parallel(n, work); }))
            return false;
        // In record order, so the last pack to name an entry gives its place.
        for (const Repeat& repeat : repeats_) {
            const auto before = std::lower_bound(repeats_.begin(), repeats_.end(), repeat.first,
                                                 [](const Repeat& a, std::uint32_t r) { return a.record < r; });
            const std::uint32_t entry = repeat.first - static_cast<std::uint32_t>(before - repeats_.begin());
            index_.ValueAt(entry) = PlaceOf(repeat.record);
        }
        return true;
    }

    const std::vector<IndexedPack>& packs_;
    PackIndex& index_;
    ThreadPool& pool_;
    const unsigned parts_;
    std::vector<std::uint32_t> base_;  // by pack: the number of its first record
    std::uint32_t total_ = 0;
    std::unique_ptr<std::uint32_t[]> hashes_;  // by record
    std::unique_ptr<std::uint32_t[]> packOf_;  // by record: which of the packs holds it
    std::vector<Repeat> repeats_;              // in record order
};

}  // namespace

bool BuildPackIndex(const std::vector<IndexedPack>& packs, PackIndex& index) {
    if (index.Count() != 0) return false;
    Build build(packs, index);
    return build.Run();
}

}  // namespace tarvox
