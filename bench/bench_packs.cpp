// Pack archive speed: opening a large index against plainly reading its directory bytes, and
// reading a large entry against a plain positional read of the same bytes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "best_of.h"
#include "foundation/byte_buffer.h"
#include "gamedata/asset_store.h"
#include "platform/file.h"
#include "titlegen/colliding_names.h"
#include "titlegen/pack_writer.h"

namespace {

namespace fs = std::filesystem;
namespace titlegen = tarvox::titlegen;
using tarvox::bench::BestOf;

// Writes four scratch pack folders, times AssetStore on them, and prints those times as ratios
// against a floor or a comparison pack. The writers each fill a PackSet and hand it to
// WritePackSet; WriteIndexPacks also passes back the directory size of each pack, which main needs
// to size the floor's reads. A failed open, failed ReadEntry or wrong entry count sets status
// without ending the run, so the figures are still printed and the failure shows in the exit code.
// A missed goal leaves the exit code alone.
constexpr int kPacks = 256;
constexpr int kEntriesPerPack = 2000;
constexpr std::uint32_t kEntriesPerBlock = 200;
// 64 x 1,048,576 = 67,108,864 bytes. The report names the entry as 64 MiB in fixed text, which has
// to change along with this value.
constexpr std::uint32_t kLargeEntryBytes = 64u << 20;

// The pack and entry numbers at the front, each closed by an underscore, keep names distinct
// across the whole set whatever the random letters are.
std::string RandomName(std::mt19937& random, int pack, int entry) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz_0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string name = "p" + std::to_string(pack) + "_" + std::to_string(entry) + "_";
    // This is the length of the whole name. A draw of 20 fills up to 16 characters and ".bin"
    // makes it 20; the longest prefix, "p255_1999_", has 10 characters, so it always fits.
    const std::size_t length = std::uniform_int_distribution<std::size_t>(20, 60)(random);
    while (name.size() < length - 4) name += letters[random() % (sizeof letters - 1)];
    return name + ".bin";
}

// Appends one size per pack in pack order, because the floor in main looks the sizes up by pack
// number.
bool WriteIndexPacks(const std::string& folder, std::vector<std::uint64_t>& directoryBytes) {
    std::mt19937 random(12345);
    titlegen::PackSet set;
    for (int p = 0; p < kPacks; ++p) {
        titlegen::PackLayout layout;
        layout.blockSizes = {kEntriesPerBlock};
        std::uint64_t bytes = 0;
        for (int e = 0; e < kEntriesPerPack; ++e) {
            titlegen::PackEntryData entry;
            entry.name = RandomName(random, p, e);
            entry.data = "12345678";
            // Each entry counts as 16 bytes beside its name, and the blocks add 8 bytes each after
            // the loop: (2000 + 200 - 1) / 200 = 10 blocks, so 80 bytes. A change to the directory
            // format has to be followed here, or the floor reads the wrong amount.
            bytes += 16 + entry.name.size();
            layout.entries.push_back(std::move(entry));
        }
        // The blocks come first and back to back: the directory is one run of bytes.
        directoryBytes.push_back(bytes + 8 * ((kEntriesPerPack + kEntriesPerBlock - 1) / kEntriesPerBlock));
        set.packs.push_back(std::move(layout));
    }
    std::string error;
    if (!titlegen::WritePackSet(set, folder, error)) {
        std::fprintf(stderr, "bench_packs: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool WriteLargePack(const std::string& folder) {
    titlegen::PackSet set;
    titlegen::PackLayout layout;
    titlegen::PackEntryData entry;
    entry.name = "large.bin";
    entry.data.assign(kLargeEntryBytes, '\x5a');
    // Moved, so that the 64 MiB string is not copied.
    layout.entries.push_back(std::move(entry));
    set.packs.push_back(std::move(layout));
    std::string error;
    if (!titlegen::WritePackSet(set, folder, error)) {
        std::fprintf(stderr, "bench_packs: %s\n", error.c_str());
        return false;
    }
    return true;
}

// One pack of 65,536 names that share one name hash, and one of as many random names of the
// same length: a hostile pack against an ordinary one of its size.
bool WriteNamePack(const std::string& folder, bool flooded) {
    std::vector<std::string> names = titlegen::CollidingNames("", 16, "", 99);
    // The ordinary pack overwrites the colliding names character by character. Count and lengths
    // therefore stay equal, and the two packs differ only in what the names contain.
    if (!flooded) {
        std::mt19937 random(4321);
        static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_-";
        for (std::string& name : names)
            for (char& c : name) c = letters[random() % 64];
    }
    titlegen::PackSet set;
    titlegen::PackLayout layout;
    layout.blockSizes = {kEntriesPerBlock};
    for (std::string& name : names) {
        titlegen::PackEntryData entry;
        entry.name = std::move(name);
        entry.data = "12345678";
        layout.entries.push_back(std::move(entry));
    }
    set.packs.push_back(std::move(layout));
    std::string error;
    if (!titlegen::WritePackSet(set, folder, error)) {
        std::fprintf(stderr, "bench_packs: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main() {
    using namespace tarvox;
    // mkdtemp replaces the six X in place, so the string must be writable, and it holds the real
    // path only after the call.
    std::string pattern = (fs::temp_directory_path() / "tarvox-bench-packs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("bench_packs: mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    const std::string indexFolder = (root / "index").string();
    const std::string largeFolder = (root / "large").string();
    std::vector<std::uint64_t> directoryBytes;
    if (!WriteIndexPacks(indexFolder, directoryBytes) || !WriteLargePack(largeFolder)) return 1;

    int status = 0;
    // Declared outside the timed lambda, so that the opened index is still there for the count
    // check that follows.
    AssetStore store;
    const double openMs = BestOf([&] {
        if (!store.OpenPacks(indexFolder.c_str())) status = 1;
    });
    // Expects 256 x 2000 = 512,000 entries, so an index that comes out incomplete cannot pass as a
    // fast one.
    if (store.EntryCount() != std::uint32_t{kPacks} * kEntriesPerPack) status = 1;

    // Sized for the largest directory and allocated before the clock starts, so one buffer serves
    // each pack and its allocation is not timed.
    std::vector<std::uint8_t> directory(*std::max_element(directoryBytes.begin(), directoryBytes.end()));
    std::uint64_t checksum = 0;
    // The floor opens each pack and reads its directory in one call from offset 0, with no parsing
    // and no index.
    const double floorMs = BestOf([&] {
        for (int p = 0; p < kPacks; ++p) {
            File file(OpenFileForRead(PackPath(indexFolder.c_str(), static_cast<std::uint32_t>(p)).c_str()));
            std::size_t got = 0;
            file.ReadAt(0, directory.data(), directoryBytes[p], &got);
            checksum += directory[got / 2];
        }
    });

    AssetStore large;
    if (!large.OpenPacks(largeFolder.c_str())) status = 1;
    ByteBuffer buffer;
    const double readEntryMs = BestOf([&] {
        if (!large.ReadEntry("large.bin", buffer)) status = 1;
    });
    // The floor reads through the store's own file handle and offset, so both timings cover the
    // same bytes and neither includes opening the pack. The store has to outlive this use.
    const PackEntry* entry = large.FindEntry("large.bin");
    // The vector zero-fills its memory here, so first touching those pages is not charged to the
    // plain read.
    std::vector<std::uint8_t> own(kLargeEntryBytes);
    const double plainReadMs = BestOf([&] {
        std::size_t got = 0;
        ReadFileAt(entry->file, entry->offset, own.data(), own.size(), &got);
        checksum += own[got / 2];
    });

    const std::string floodedFolder = (root / "flooded").string();
    const std::string randomFolder = (root / "random").string();
    if (!WriteNamePack(floodedFolder, true) || !WriteNamePack(randomFolder, false)) return 1;
    // One store opens both folders in turn, so the random names are opened on a store that has
    // already been used.
    AssetStore names;
    const double floodedMs = BestOf([&] {
        if (!names.OpenPacks(floodedFolder.c_str())) status = 1;
    });
    const double randomMs = BestOf([&] {
        if (!names.OpenPacks(randomFolder.c_str())) status = 1;
    });
    const std::uintmax_t packBytes = fs::file_size(fs::path(floodedFolder) / titlegen::PackFileName(0));

    std::uint64_t totalDirectory = 0;
    for (std::uint64_t bytes : directoryBytes) totalDirectory += bytes;
    std::printf("packs: %d packs x %d entries, %.1f MiB of directory, blocks of %u entries\n", kPacks, kEntriesPerPack,
                totalDirectory / 1048576.0, kEntriesPerBlock);
    std::printf("OpenPacks                        %9.2f ms\n", openMs);
    std::printf("positional reads of the same     %9.2f ms\n", floorMs);
    // A ratio of 1 equals the floor and larger is slower: 30 ms against 10 ms prints 3.00.
    std::printf("RATIO OpenPacks in process vs positional reads     %6.2f (goal: within 5)\n", openMs / floorMs);
    std::printf("ReadEntry of a 64 MiB entry      %9.2f ms\n", readEntryMs);
    std::printf("plain positional read            %9.2f ms\n", plainReadMs);
    std::printf("RATIO ReadEntry vs a plain positional read        %6.2f (goal: within 1.2)\n",
                readEntryMs / plainReadMs);
    std::printf("OpenPacks of 65,536 names of one hash (%.1f MiB)\n", packBytes / 1048576.0);
    std::printf("  flooded                        %9.2f ms\n", floodedMs);
    std::printf("  random names of the same size  %9.2f ms\n", randomMs);
    std::printf("RATIO OpenPacks flooded vs random names            %6.2f (goal: within 3)\n", floodedMs / randomMs);
    if (status != 0) std::printf("some reads FAILED\n");
    // Gives the checksum a visible use, so the bytes the floors read count as needed by the
    // program.
    if (checksum == 1) std::printf(" ");

    std::error_code ec;
    // The error_code overload does not throw, so a failed cleanup leaves the benchmark's own
    // status as it was.
    fs::remove_all(root, ec);
    return status;
}
