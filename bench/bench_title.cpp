// The load of a title at the scale of a real one - 256 packs x 2,000 entries, 20,000 actors,
// 3,000 animation networks of 30 to 80 bones, a 5 MB materials_3.xml - as whole processes side
// by side with floors that only read what the load must read:
//   title load: tarvox-cli actors against preads of every directory block and every network's
//     bytes and a plain document parse of the material file, on one thread;
//   pack index: tarvox-cli entries with a pattern that matches nothing against the preads of
//     the directory blocks alone.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <libxml/parser.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "gamedata/asset_store.h"
#include "peer_process.h"
#include "titlegen/materials_writer.h"
#include "titlegen/network_writer.h"
#include "titlegen/pack_writer.h"

namespace {

namespace fs = std::filesystem;
namespace titlegen = tarvox::titlegen;

// Builds a large synthetic title in a scratch folder, then runs tarvox-cli and a floor on it as
// separate processes and compares their times. This program is its own floor: main starts the same
// executable again with a --floor option, and that process goes straight to Floor. WriteTitle
// links the two sides, writing the packs and also a text plan of the byte ranges that Floor later
// reads back. The title and its plan must therefore be complete before a process is started.
// Failures of the writer or of a run end in the exit code, while the goals are only printed.
constexpr int kPacks = 256;
constexpr int kEntriesPerPack = 2000;
constexpr int kActors = 20000;
constexpr int kNetworks = 3000;
constexpr std::uint32_t kEntriesPerBlock = 200;

// Returns exactly the length asked for. The modulus leaves out the terminating zero of the letter
// table, which would otherwise end up inside names.
std::string RandomPart(std::mt19937& random, std::size_t length) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz_0123456789";
    std::string part;
    while (part.size() < length) part += letters[random() % (sizeof letters - 1)];
    return part;
}

// Draws the bone count and the bone names from the caller's generator, so each call also shifts
// the names and networks that come after it.
std::string Network(std::mt19937& random, int n) {
    titlegen::NetworkData network;
    titlegen::NetworkSkeleton skeleton;
    skeleton.id = 1;
    // The remainder runs from 0 to 50, which gives 30 to 80 bones.
    const int bones = 30 + static_cast<int>(random() % 51);
    for (int b = 0; b < bones; ++b) {
        titlegen::NetworkBone bone;
        bone.name = "bone_" + std::to_string(b) + "_" + RandomPart(random, 6);
        // The bones form one chain: bone 0 gets -1 as its parent, and each later bone hangs from
        // the one before it.
        bone.parent = b - 1;
        bone.translation = {0.0f, 0.1f * static_cast<float>(b), 0.0f, 0.0f};
        skeleton.bones.push_back(bone);
    }
    network.skeletons.push_back(skeleton);
    network.names.push_back({"skeleton_" + std::to_string(n), 1});
    return titlegen::WriteNetwork(network);
}

// Generates the whole file again with a quarter more layouts and definitions until it reaches 5
// MiB: 1500 and 5000, then 1875 and 6250, then 2343 and 7812. The result may overshoot, which is
// why WriteTitle prints the real size. The loop ends only because larger counts make a longer
// text.
std::string MaterialFile() {
    std::uint32_t layouts = 1500;
    std::uint32_t definitions = 5000;
    for (;;) {
        std::string text = titlegen::WriteMaterialsXml(titlegen::GenerateMaterialFile(layouts, definitions, 11));
        if (text.size() >= (5u << 20)) return text;
        layouts += layouts / 4;
        definitions += definitions / 4;
    }
}

// The title, and the plan of what a floor reads: "D|N|M PACK OFFSET LENGTH" lines for directory
// blocks, networks and the material file.
bool WriteTitle(const std::string& folder, const std::string& planPath) {
    // One fixed seed feeds names and networks in entry order. An added or removed draw changes
    // everything generated after it.
    std::mt19937 random(2024);
    titlegen::PackSet set;
    int actors = 0;
    int networks = 0;
    for (int p = 0; p < kPacks; ++p) {
        titlegen::PackLayout layout;
        layout.blockSizes = {kEntriesPerBlock};
        for (int e = 0; e < kEntriesPerPack; ++e) {
            titlegen::PackEntryData entry;
            // The random part has 12 to 41 characters. It is drawn for the material entry too,
            // although that entry does not use it.
            const std::string stem = "p" + std::to_string(p) + "/" + RandomPart(random, 12 + random() % 30);
            if (p == 0 && e == 0) {
                // The size printed at the end is read from the first entry of pack 0, so the
                // material file has to stay in this place.
                entry.name = "materials_3.xml";
                entry.data = MaterialFile();
            } else if (actors * kPacks * kEntriesPerPack < kActors * (p * kEntriesPerPack + e)) {
                entry.name = stem + ".adr";
                entry.data = "actor";
                ++actors;
            } else if (networks * kPacks * kEntriesPerPack < kNetworks * (p * kEntriesPerPack + e)) {
                entry.name = stem + ".mrn";
                entry.data = Network(random, networks);
                ++networks;
            } else {
                entry.name = stem + (e % 2 ? ".dds" : ".mdl");
                entry.data = "12345678";
            }
            layout.entries.push_back(std::move(entry));
        }
        set.packs.push_back(std::move(layout));
    }
    std::string error;
    if (!titlegen::WritePackSet(set, folder, error)) {
        std::fprintf(stderr, "bench_title: %s\n", error.c_str());
        return false;
    }
    FILE* plan = std::fopen(planPath.c_str(), "w");
    if (plan == nullptr) return false;
    for (int p = 0; p < kPacks; ++p) {
        std::vector<titlegen::PackPiece> pieces;
        // Works out the layout again from the same set that was just written, so the set must not
        // change in between or the offsets would no longer fit the files.
        if (!titlegen::LayOutPack(set.packs[p], pieces, error)) return false;
        for (const titlegen::PackPiece& piece : pieces)
            if (piece.isDirectory)
                std::fprintf(plan, "D %d %llu %zu\n", p, static_cast<unsigned long long>(piece.offset),
                             piece.bytes.size());
    }
    // The positions of networks and the material file come from opening the written packs, while
    // the directory ranges above come from the layout.
    tarvox::AssetStore store;
    if (!store.OpenPacks(folder.c_str())) return false;
    store.ForEachEntry([&](const char* name, const tarvox::PackEntry* entry) {
        const std::size_t length = std::strlen(name);
        // The length test keeps the pointer from stepping back before the start of a short name.
        const bool network = length > 4 && std::strcmp(name + length - 4, ".mrn") == 0;
        if (network || std::strcmp(name, "materials_3.xml") == 0)
            std::fprintf(plan, "%c %u %u %u\n", network ? 'N' : 'M', entry->packNumber, entry->offset, entry->length);
        return true;
    });
    // Closing flushes the buffered lines, which has to happen before the floor process opens the
    // plan.
    std::fclose(plan);
    std::printf("title: %d packs x %d entries, %d actors, %d networks, materials_3.xml of %.1f MiB\n", kPacks,
                kEntriesPerPack, actors, networks,
                static_cast<double>(set.packs[0].entries[0].data.size()) / 1048576.0);
    return true;
}

// The floor process: reads what the plan lists (the directories only, or everything) on one
// thread, and parses the material file into a document.
int Floor(const char* folder, const char* planPath, bool everything) {
    FILE* plan = std::fopen(planPath, "r");
    if (plan == nullptr) return 1;
    // One descriptor per pack, with -1 for a pack not opened yet. A pack is opened at the first
    // plan line that needs it and then reused for its other lines.
    std::vector<int> files(kPacks, -1);
    std::vector<char> bytes;
    std::vector<char> materials;
    char kind = 0;
    unsigned pack = 0;
    unsigned long long offset = 0;
    unsigned long long length = 0;
    std::uint64_t checksum = 0;
    // Stops at the end of the plan or at the first line that does not give all four fields. The
    // leading space in the format skips the previous line break.
    while (std::fscanf(plan, " %c %u %llu %llu", &kind, &pack, &offset, &length) == 4) {
        // The pack number is checked before it is used as an index. The pack floor passes over the
        // N and M lines, since it measures directories alone.
        if (pack >= files.size() || (!everything && kind != 'D')) continue;
        if (files[pack] < 0) {
            char name[32];
            // The precision pads to three digits, so pack 7 becomes /assets_007.pack. This must
            // match the names the pack writer gives its files.
            std::snprintf(name, sizeof name, "/assets_%.3u.pack", pack);
            files[pack] = open((std::string(folder) + name).c_str(), O_RDONLY);
            if (files[pack] < 0) return 1;
        }
        // The material bytes get their own buffer because they are parsed after the loop. Other
        // reads overwrite one shared buffer, which keeps its capacity when a shorter range
        // follows.
        std::vector<char>& into = kind == 'M' ? materials : bytes;
        into.resize(length);
        // A short read counts as a failure too, so the floor cannot look fast by reading less than
        // planned.
        if (pread(files[pack], into.data(), length, static_cast<off_t>(offset)) != static_cast<ssize_t>(length))
            return 1;
        checksum += static_cast<unsigned char>(into[length / 2]);
    }
    std::fclose(plan);
    if (everything) {
        // The document is freed at once, since only the cost of building it belongs in the floor.
        // XML_PARSE_NONET keeps the parser from fetching anything over the network.
        xmlDocPtr document = xmlReadMemory(materials.data(), static_cast<int>(materials.size()), "materials_3.xml",
                                           nullptr, XML_PARSE_NONET);
        if (document == nullptr) return 1;
        xmlFreeDoc(document);
    }
    for (int fd : files)
        if (fd >= 0) close(fd);
    return checksum == 1 ? 1 : 0;
}

std::string CliPath() {
    // Expects tarvox-cli in the same folder as this benchmark's executable.
    return (fs::path(tarvox::bench::peer_detail::SelfPath()).parent_path() / "tarvox-cli").string();
}

void Report(const char* what, const tarvox::bench::ProcessRun& ours, const tarvox::bench::ProcessRun& floor,
            const char* goal) {
    // FAILED is added when either process failed; the ratio below is still printed, and then means
    // nothing.
    std::printf("%-40s %8.1f ms   floor %8.1f ms%s\n", what, ours.ms, floor.ms, ours.ok && floor.ok ? "" : "  FAILED");
    std::printf("  processor time (user and system)       %8.1f ms   floor %8.1f ms\n", ours.cpuMs, floor.cpuMs);
    // The ratio uses elapsed time only. Processor time is printed beside it for reading, and shows
    // work that several threads shared.
    std::printf("RATIO %-44s %6.2f (goal: %s)\n", what, ours.ms / floor.ms, goal);
}

}  // namespace

int main(int argc, char** argv) {
    // The helper roles are settled before a scratch folder is made, so a process started as a
    // floor reads its parent's title and does not write one of its own.
    if (tarvox::bench::IsMeasureCall(argc, argv)) return tarvox::bench::MeasureMain(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--floor-title") == 0) return Floor(argv[2], argv[3], true);
    if (argc == 4 && std::strcmp(argv[1], "--floor-packs") == 0) return Floor(argv[2], argv[3], false);

    std::string root = (fs::temp_directory_path() / "tarvox-bench-title-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr) return 1;
    const std::string folder = root + "/assets";
    const std::string plan = root + "/plan.txt";
    int status = 0;
    if (WriteTitle(folder, plan)) {
        const std::string self = tarvox::bench::peer_detail::SelfPath();
        const std::string cli = CliPath();
        // The four processes run one after another, so they do not compete with each other for
        // disk or processor.
        const auto load = tarvox::bench::RunProcess({cli, "actors", "--assets", folder});
        const auto loadFloor = tarvox::bench::RunProcess({self, "--floor-title", folder, plan});
        // Generated names begin with "p" and a pack number, or are materials_3.xml, so this
        // pattern selects nothing and the run has no entries to list.
        const auto index = tarvox::bench::RunProcess({cli, "entries", "--assets", folder, "no such entry*"});
        const auto indexFloor = tarvox::bench::RunProcess({self, "--floor-packs", folder, plan});
        Report("title load (tarvox-cli actors)", load, loadFloor, "at most 1.00");
        Report("pack index (tarvox-cli entries, no match)", index, indexFloor, "at most 2.00");
        if (!load.ok || !loadFloor.ok || !index.ok || !indexFloor.ok) status = 1;
    } else {
        status = 1;
    }
    std::error_code ec;
    // Setting the variable to any value, even an empty one, keeps the title and its plan for a
    // later look.
    if (std::getenv("TARVOX_BENCH_KEEP_TITLE") != nullptr)
        std::printf("title kept in %s\n", root.c_str());
    else
        fs::remove_all(root, ec);
    return status;
}
