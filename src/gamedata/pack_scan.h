// Reading the directories of a pack sequence ahead of indexing them: each pack's names are
// copied out and hashed on worker threads, while the caller indexes the packs in number order.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file.h"

namespace tarvox {

// One pack's directory, read and hashed, ready to be indexed.
struct PackScan {
    struct Record {
        std::uint32_t nameOffset;  // into names; the name is followed by a NUL there
        std::uint32_t nameLength;
        std::uint32_t dataOffset;
        std::uint32_t dataLength;
        std::uint32_t hash;  // HashName of the name
    };

    bool found = false;  // the file exists (whether it opened or not)
    bool ok = false;     // it opened and its directory was read whole
    std::string error;   // what was wrong when not ok
    File file;
    std::vector<char> names;
    std::vector<Record> records;  // in chain order
};

// Opens the pack at `path` and reads its directory into `scan`.
void ScanPack(const std::string& path, PackScan& scan);

// Scans the packs of a folder a few numbers ahead of the caller, which takes them in order
// 0, 1, 2, ... and stops at the first one not found or not read. The scans run on lanes of the
// shared thread pool while the caller consumes; without free lanes Take scans the pack itself.
class PackScanner {
  public:
    explicit PackScanner(std::string folder);
    PackScanner(const PackScanner&) = delete;
    PackScanner& operator=(const PackScanner&) = delete;

    // Calls consume() on the calling thread while the pool scans ahead; once it returns nothing
    // more is scanned.
    template <class Consume>
    void Run(Consume&& consume) {
        RunErased(&consume, [](void* c) { (*static_cast<Consume*>(c))(); });
    }

    // The scan of pack `number`; null only when memory ran out. Called from consume().
    std::unique_ptr<PackScan> Take(std::uint32_t number);

  private:
    static constexpr unsigned kWorkers = 3;

    void RunErased(void* context, void (*consume)(void*));
    void Stop();
    // How many packs may wait, scanned, for the caller; bounds the memory held ahead.
    static constexpr std::uint32_t kAhead = 8;

    void Work();
    std::unique_ptr<PackScan> Scan(std::uint32_t number) const;

    const std::string folder_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // The numbers scanned but not yet taken lie within kAhead of each other, so number modulo
    // kAhead names a slot of its own.
    std::unique_ptr<PackScan> slots_[kAhead];
    bool done_[kAhead] = {};
    std::uint64_t nextToScan_ = 0;    // the next number a worker claims
    std::uint64_t wanted_ = 0;        // the number the caller takes next
    std::uint64_t end_ = UINT64_MAX;  // the lowest number found missing or unreadable
    bool stopping_ = false;
};

}  // namespace tarvox
