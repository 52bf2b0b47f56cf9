#include "gamedata/pack_scan.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include "foundation/thread_pool.h"
#include "gamedata/asset_store.h"
#include "gamedata/hash_name.h"
#include "gamedata/pack_directory.h"

namespace tarvox {

namespace {

class NameCollector final : public PackDirectoryVisitor {
  public:
    explicit NameCollector(PackScan& scan) : scan_(scan) {}

    ReadResult VisitBatch(const PackDirectoryRecord* records, std::size_t count) override {
        for (std::size_t i = 0; i < count; ++i) {
            const PackDirectoryRecord& r = records[i];
            if (scan_.names.size() + r.nameLength + 1 > UINT32_MAX)
                return ReadResult::Failure("the names of the directory take more than 4 GiB");
            const auto offset = static_cast<std::uint32_t>(scan_.names.size());
            scan_.names.insert(scan_.names.end(), r.name, r.name + r.nameLength);
            scan_.names.push_back('\0');
            scan_.records.push_back(PackScan::Record{offset, r.nameLength, r.dataOffset, r.dataLength, 0});
        }
        return ReadResult::Success();
    }

  private:
    PackScan& scan_;
};

void HashRecords(PackScan& scan) {
    constexpr std::size_t kChunk = 256;
    const char* names[kChunk];
    std::uint32_t lengths[kChunk];
    std::uint32_t hashes[kChunk];
    for (std::size_t start = 0; start < scan.records.size(); start += kChunk) {
        const std::size_t n = std::min(kChunk, scan.records.size() - start);
        for (std::size_t i = 0; i < n; ++i) {
            names[i] = scan.names.data() + scan.records[start + i].nameOffset;
            lengths[i] = scan.records[start + i].nameLength;
        }
        HashNameBatch(names, lengths, n, hashes);
        for (std::size_t i = 0; i < n; ++i) scan.records[start + i].hash = hashes[i];
    }
}

}  // namespace

void ScanPack(const std::string& path, PackScan& scan) {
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
    NameCollector collector(scan);
    const ReadResult read = ReadPackDirectory(scan.file, collector);
    scan.ok = read.Ok();
    scan.error = read.Describe();
    if (scan.ok) HashRecords(scan);
}

PackScanner::PackScanner(std::string folder) : folder_(std::move(folder)) {}

void PackScanner::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
}

void PackScanner::RunErased(void* context, void (*consume)(void*)) {
    // Lane 0 is the caller's: it consumes; the other lanes scan until the consumer is done.
    ThreadPool::Shared().ParallelFor(1 + kWorkers, 0, [&](unsigned, std::size_t i) {
        if (i != 0) {
            Work();
            return;
        }
        struct StopAtEnd {
            PackScanner* scanner;
            ~StopAtEnd() { scanner->Stop(); }
        } stop{this};
        consume(context);
    });
}

std::unique_ptr<PackScan> PackScanner::Scan(std::uint32_t number) const {
    auto scan = std::unique_ptr<PackScan>(new (std::nothrow) PackScan);
    if (scan == nullptr) return nullptr;
    try {
        ScanPack(PackPath(folder_.c_str(), number), *scan);
    } catch (const std::exception&) {
        // Nothing may leave a worker thread; what can be thrown here is running out of memory.
        scan->ok = false;
        scan->error = "not enough memory to read the directory";
    }
    return scan;
}

void PackScanner::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || nextToScan_ >= end_ || nextToScan_ < wanted_ + kAhead; });
        if (stopping_ || nextToScan_ >= end_ || nextToScan_ > UINT32_MAX) return;
        const auto number = static_cast<std::uint32_t>(nextToScan_++);
        lock.unlock();
        std::unique_ptr<PackScan> scan = Scan(number);
        lock.lock();
        // A pack that is missing or unreadable ends the sequence; nothing after it is scanned.
        if (scan == nullptr || !scan->found || !scan->ok) end_ = std::min<std::uint64_t>(end_, number);
        slots_[number % kAhead] = std::move(scan);
        done_[number % kAhead] = true;
        changed_.notify_all();
    }
}

std::unique_ptr<PackScan> PackScanner::Take(std::uint32_t number) {
    std::unique_lock<std::mutex> lock(mutex_);
    wanted_ = number;
    if (number >= nextToScan_) {
        // Not claimed by a worker (or there are none): scan it here.
        nextToScan_ = std::uint64_t{number} + 1;
        lock.unlock();
        std::unique_ptr<PackScan> scan = Scan(number);
        lock.lock();
        wanted_ = std::uint64_t{number} + 1;
        changed_.notify_all();
        return scan;
    }
    changed_.notify_all();
    const std::uint32_t slot = number % kAhead;
    changed_.wait(lock, [&] { return done_[slot]; });
    std::unique_ptr<PackScan> scan = std::move(slots_[slot]);
    done_[slot] = false;
    wanted_ = std::uint64_t{number} + 1;
    changed_.notify_all();
    return scan;
}

}  // namespace tarvox
