#include "gamedata/pack_scan.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <utility>

#include "foundation/thread_pool.h"
#include "gamedata/asset_store.h"
#include "gamedata/hash_name.h"
#include "gamedata/pack_directory.h"

namespace tarvox {

namespace {

// Copies the names into the scratch and hashes each batch while its names are at hand.
class NameCollector final : public PackDirectoryVisitor {
  public:
    explicit NameCollector(PackScanScratch& scratch) : scratch_(scratch) {}

    ReadResult VisitBatch(const PackDirectoryRecord* records, std::size_t count) override {
        constexpr std::size_t kChunk = 256;
        const char* names[kChunk];
        std::uint32_t lengths[kChunk];
        std::uint32_t hashes[kChunk];
        for (std::size_t start = 0; start < count; start += kChunk) {
            const std::size_t n = std::min(kChunk, count - start);
            for (std::size_t i = 0; i < n; ++i) {
                names[i] = records[start + i].name;
                lengths[i] = records[start + i].nameLength;
            }
            HashNameBatch(names, lengths, n, hashes);
            for (std::size_t i = 0; i < n; ++i)
                if (!Add(records[start + i], hashes[i]))
                    return ReadResult::Failure("the names of the directory take more than 4 GiB");
        }
        return ReadResult::Success();
    }

  private:
    bool Add(const PackDirectoryRecord& r, std::uint32_t hash) {
        std::vector<char>& names = scratch_.names;
        if (names.size() + r.nameLength + 1 > UINT32_MAX) return false;
        const auto offset = static_cast<std::uint32_t>(names.size());
        names.insert(names.end(), r.name, r.name + r.nameLength);
        names.push_back('\0');
        scratch_.records.push_back(PackScan::Record{offset, r.nameLength, r.dataOffset, r.dataLength, hash});
        return true;
    }

    PackScanScratch& scratch_;
};

}  // namespace

void ScanPack(const std::string& path, PackScan& scan, PackScanScratch& scratch) {
    FileOpenError openError;
    scan.file = File(OpenFileForRead(path.c_str(), openError));
    // Only a pack that is not there ends the sequence; one that is there but does not open fails
    // the load.
    scan.found = scan.file.IsOpen() || !openError.missing;
    if (!scan.found) return;
    if (!scan.file.IsOpen()) {
        scan.error = "cannot open it: " + openError.reason;
        return;
    }
    scratch.names.clear();
    scratch.records.clear();
    NameCollector collector(scratch);
    const ReadResult read = ReadPackDirectory(scan.file, collector, scratch.window);
    scan.ok = read.Ok();
    scan.error = read.Describe();
    if (!scan.ok) return;
    // The names and records were copied once, into blocks the scan now takes over; the scratch
    // starts its next blocks with room for about as much again (a second copy into blocks of
    // just the right size would write every name twice).
    const std::size_t nameRoom = scratch.names.size() + scratch.names.size() / 4;
    const std::size_t recordRoom = scratch.records.size() + scratch.records.size() / 4;
    scan.names = std::exchange(scratch.names, {});
    scan.records = std::exchange(scratch.records, {});
    try {
        scratch.names.reserve(nameRoom);
        scratch.records.reserve(recordRoom);
    } catch (const std::bad_alloc&) {
        // The next pack's blocks then grow as they fill.
    }
}

namespace {

std::unique_ptr<PackScan> ScanNumber(const std::string& folder, std::uint32_t number, PackScanScratch& scratch) {
    auto scan = std::unique_ptr<PackScan>(new (std::nothrow) PackScan);
    if (scan == nullptr) return nullptr;
    try {
        ScanPack(PackPath(folder.c_str(), number), *scan, scratch);
    } catch (const std::exception&) {
        // Nothing may leave a lane; what can be thrown here is running out of memory.
        scan->ok = false;
        scan->error = "not enough memory to read the directory";
    }
    return scan;
}

struct NumberedScan {
    std::uint32_t number;
    std::unique_ptr<PackScan> scan;
};

}  // namespace

std::vector<std::unique_ptr<PackScan>> ScanPackSequence(const std::string& folder) {
    return ScanPackSequence(folder, {});
}

std::vector<std::unique_ptr<PackScan>> ScanPackSequence(
    const std::string& folder, const std::function<void(std::uint32_t, const PackScan&)>& scanned) {
    ThreadPool& pool = ThreadPool::Shared();
    // Every lane claims the next number until one is found missing or unreadable; what a lane
    // scanned stays with it until the lanes are done, so nothing is shared but the two counters.
    std::atomic<std::uint64_t> next{0};
    std::atomic<std::uint64_t> end{std::uint64_t{UINT32_MAX} + 1};
    const auto endAt = [&](std::uint64_t number) {
        std::uint64_t seen = end.load();
        while (number < seen && !end.compare_exchange_weak(seen, number)) {
        }
    };
    // What the hook starts on the pool (the parse of a file found early) finds a worker free.
    const unsigned used = scanned && pool.Lanes() > 2 ? pool.Lanes() - 1 : pool.Lanes();
    std::vector<std::vector<NumberedScan>> lanes(used);
    std::vector<PackScanScratch> scratch(used);
    pool.ParallelFor(used, used, [&](unsigned lane, std::size_t) {
        for (;;) {
            const std::uint64_t number = next.fetch_add(1);
            if (number >= end.load()) return;
            std::unique_ptr<PackScan> scan = ScanNumber(folder, static_cast<std::uint32_t>(number), scratch[lane]);
            if (scan == nullptr || !scan->found || !scan->ok)
                endAt(number);
            else if (scanned)
                scanned(static_cast<std::uint32_t>(number), *scan);
            try {
                lanes[lane].push_back(NumberedScan{static_cast<std::uint32_t>(number), std::move(scan)});
            } catch (const std::bad_alloc&) {
                // Its place is lost: the sequence ends there, for want of memory.
                endAt(number);
                return;
            }
        }
    });
    const std::uint64_t last = end.load();
    std::vector<std::unique_ptr<PackScan>> scans;
    scans.resize(static_cast<std::size_t>(std::min<std::uint64_t>(last, UINT32_MAX) + 1));
    for (std::vector<NumberedScan>& laneScans : lanes)
        for (NumberedScan& s : laneScans)
            if (s.number <= last) scans[s.number] = std::move(s.scan);
    return scans;
}

}  // namespace tarvox
