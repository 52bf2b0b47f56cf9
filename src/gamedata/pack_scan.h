// Reading the directories of a pack sequence before they are indexed: each pack's names are
// copied out and hashed on the shared pool's lanes, all packs side by side.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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

// The working storage of scans one after the other: the window is kept from one pack to the
// next; the blocks of names and records go to each pack's scan, and the next ones start with
// room for about as much.
struct PackScanScratch {
    std::vector<std::uint8_t> window;
    std::vector<char> names;
    std::vector<PackScan::Record> records;
};

// Opens the pack at `path` and reads its directory into `scan`.
void ScanPack(const std::string& path, PackScan& scan, PackScanScratch& scratch);

// Scans packs 0, 1, 2, ... of a folder on the lanes of the shared pool until a number is not
// found or not read. The result holds the scans of numbers 0 to that number, the last one
// included (it says why the sequence ended); a null scan is a pack for which memory ran out, and
// it ends the sequence too. Packs beyond the end may have been opened meanwhile; they are closed
// again.
std::vector<std::unique_ptr<PackScan>> ScanPackSequence(const std::string& folder);
// The same, calling scanned(number, scan) on the lane that read it for every pack read whole,
// as soon as it is (several lanes may call at once, and in any order of numbers). One of the
// pool's workers is left to what the calls start on the pool.
std::vector<std::unique_ptr<PackScan>> ScanPackSequence(
    const std::string& folder, const std::function<void(std::uint32_t, const PackScan&)>& scanned);

}  // namespace tarvox
