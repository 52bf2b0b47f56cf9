#include "gamedata/pack_index_build.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "foundation/thread_pool.h"
#include "platform/memory_pages.h"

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
        : packs_(packs), index_(index), pool_(ThreadPool::Shared()), parts_(std::min(4096u, 4 * pool_.Lanes())) {}

    bool Run() {
        try {
            if (!Number()) return false;
            if (total_ == 0) return true;
            // Most titles name nothing twice: every record is then an entry, and the fill that
            // looks for repeats is the whole build. Otherwise it has found them all, and the
            // entries are filled again without them.
            const PackIndex::FillResult result = FillAll();
            if (result == PackIndex::FillResult::kFilled) return true;
            if (result == PackIndex::FillResult::kRefused) return false;
            return FillWithoutRepeats();
        } catch (const std::bad_alloc&) {
            index_.Clear();
            return false;
        }
    }

  private:
    static constexpr unsigned kChunkBits = 8;

    // Records are numbered across the packs in index order; the pack of a record is found from
    // the pack of its chunk of 256 numbers, in the few packs that chunk reaches.
    std::uint32_t PackOf(std::uint32_t record) const {
        const std::uint32_t chunk = record >> kChunkBits;
        const auto from = base_.begin() + chunkPack_[chunk];
        const auto to = base_.begin() + chunkPack_[chunk + 1] + 1;
        return static_cast<std::uint32_t>(std::upper_bound(from, to, record) - base_.begin()) - 1;
    }
    const PackScan::Record& RecordOf(std::uint32_t pack, std::uint32_t record) const {
        return packs_[pack].records[record - base_[pack]];
    }
    PackIndex::Reference ReferenceOf(std::uint32_t record) const {
        const std::uint32_t pack = PackOf(record);
        const PackScan::Record& r = RecordOf(pack, record);
        return PackIndex::Reference{packs_[pack].names + r.nameOffset, r.hash,
                                    PackEntry{packs_[pack].file, packs_[pack].number, r.dataOffset, r.dataLength}};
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
        // By chunk, the pack of its first record; one more for the end.
        const std::uint32_t chunks = ((total_ - 1) >> kChunkBits) + 1;
        chunkPack_.resize(std::size_t{chunks} + 1);
        std::uint32_t pack = 0;
        for (std::uint32_t chunk = 0; chunk < chunks; ++chunk) {
            const std::uint32_t first = chunk << kChunkBits;
            while (pack + 1 < packs_.size() && base_[pack + 1] <= first) ++pack;
            chunkPack_[chunk] = pack;
        }
        chunkPack_[chunks] = static_cast<std::uint32_t>(packs_.size() - 1);
        return true;
    }

    // Every record as an entry, in index order, finding the records that name again what an
    // earlier one named.
    PackIndex::FillResult FillAll() {
        std::vector<std::vector<Repeat>> repeats(parts_);
        const auto onRepeat = [&](std::size_t part, std::uint32_t later, std::uint32_t earlier) {
            try {
                repeats[part].push_back(Repeat{later, earlier});
                return true;
            } catch (const std::bad_alloc&) {
                return false;
            }
        };
        const PackIndex::FillResult result = index_.FillEmptyWithReferencesUnlessRepeated(
            total_, parts_, [&](std::uint32_t r) { return ReferenceOf(r); },
            [&](std::size_t n, auto&& work) { Parallel(n, work); }, onRepeat, MapPagesForWriting);
        if (result != PackIndex::FillResult::kRepeated) return result;
        for (const std::vector<Repeat>& part : repeats) repeats_.insert(repeats_.end(), part.begin(), part.end());
        std::sort(repeats_.begin(), repeats_.end(),
                  [](const Repeat& a, const Repeat& b) { return a.record < b.record; });
        return result;
    }

    // The records that named something first become the entries, in index order; a repeat
    // changes its entry's place afterwards.
    bool FillWithoutRepeats() {
        const std::uint32_t entries = total_ - static_cast<std::uint32_t>(repeats_.size());
        // By entry, its record: the record's number less the repeats before it.
        std::unique_ptr<std::uint32_t[]> byEntry = Numbers(entries);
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
        if (!index_.FillEmptyWithReferences(
                entries, parts_, [&](std::uint32_t i) { return ReferenceOf(byEntry[i]); },
                [&](std::size_t n, auto&& work) { Parallel(n, work); }, MapPagesForWriting))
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
    std::vector<std::uint32_t> base_;       // by pack: the number of its first record
    std::vector<std::uint32_t> chunkPack_;  // by chunk of records: the pack of its first one
    std::uint32_t total_ = 0;
    std::vector<Repeat> repeats_;  // in record order
};

}  // namespace

// The pieces follow 2 MiB boundaries, the reach of one page table, so that no two lanes wait
// for the same table's lock.
void MapPagesOnLanes(void* block, std::size_t bytes) {
    constexpr std::uintptr_t kPiece = std::uintptr_t{1} << 21;
    if (bytes < 2 * kPiece) return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t end = start + bytes;
    const std::uintptr_t first = start & ~(kPiece - 1);
    ThreadPool::Shared().ParallelFor((end - first + kPiece - 1) / kPiece, 0, [&](unsigned, std::size_t i) {
        const std::uintptr_t from = std::max(start, first + i * kPiece);
        const std::uintptr_t to = std::min(end, first + (i + 1) * kPiece);
        MapPagesForWriting(reinterpret_cast<void*>(from), to - from);
    });
}

bool BuildPackIndex(const std::vector<IndexedPack>& packs, PackIndex& index) {
    if (index.Count() != 0) return false;
    Build build(packs, index);
    return build.Run();
}

}  // namespace tarvox
