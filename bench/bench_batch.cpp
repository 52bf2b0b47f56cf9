// Batch conversion scaling: tarvox-cli convert --all of 64 actors of 20,000 vertices, as a whole
// process on one core and on several (the process's CPU affinity narrowed to them), and the
// efficiency: the speed-up over one core divided by the cores used. A control that divides
// perfectly runs beside it on the same cores.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include <zlib.h>

#ifdef TARVOX_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include "peer_process.h"
#include "quiet_cores.h"
#include "titlegen/model_writer.h"
#include "titlegen/network_writer.h"
#include "titlegen/pack_writer.h"
#include "titlegen/palette_writer.h"

namespace {

namespace fs = std::filesystem;
namespace titlegen = tarvox::titlegen;
using titlegen::VertexType;
using titlegen::VertexUsage;

// Writes a title of many small skinned actors into a temporary folder, then times child processes
// that convert it on one core and on several. The same executable also plays the control: started
// with --control it splits a fixed amount of work over threads and exits. The driver in main
// interleaves conversions and controls, gathers their times in Series objects and prints ratios of
// the best ones. Total work must stay the same whatever the core count, or the efficiencies mean
// nothing.
constexpr int kActors = 64;
constexpr int kGrid = 142;  // 142 x 142 = 20,164 vertices
constexpr int kBones = 20;
// An upper limit: main works with as many cores as QuietestCores returns, which may be fewer.
// Above 6, kDeflateUnits no longer divides evenly among the lanes and the control would lose
// efficiency by itself.
constexpr unsigned kCores = 6;

// The layout entries mirror `mesh.layout` in MakeModel, and "BatchSkin" is the material name given
// there; change them together.
const char* kMaterials = R"(<Object class="MaterialDefinitionCollection">
 <array name="InputLayouts">
  <Object class="InputLayout" Name="BatchSkinned">
   <Array Name="entries">
    <object Class="LayoutEntry" Type="Float3" usage="Position" Stream="0" UsageIndex="0"/>
    <object Class="LayoutEntry" Type="Ubyte4n" usage="Normal" Stream="0" UsageIndex="0"/>
    <object Class="LayoutEntry" Type="Float16_2" usage="Texcoord" Stream="1" UsageIndex="0"/>
    <object Class="LayoutEntry" Type="Ubyte4" usage="BlendIndices" Stream="2" UsageIndex="0"/>
    <object Class="LayoutEntry" Type="Ubyte4n" usage="BlendWeight" Stream="2" UsageIndex="0"/>
   </Array>
  </Object>
 </array>
 <array name="MaterialDefinitions">
  <Object class="MaterialDefinition" Name="BatchSkin">
   <array Name="DrawStyles"><object Class="DrawStyle" Effect="skin" InputLayout="BatchSkinned" Name="normal"/></array>
  </Object>
 </array>
</Object>
)";

std::string BoneName(int i) { return "Bone_" + std::to_string(i); }

// `actor` changes only the ripple's frequency, from sin(10u) for actor 0 to sin(73u) for actor 63.
// The positions thus differ between actors while vertex count, bones and material stay equal, so
// each conversion is about the same size of job.
titlegen::ModelData MakeModel(int actor) {
    titlegen::MeshData mesh;
    mesh.layout = {{0, VertexType::Float3, VertexUsage::Position, 0},
                   {0, VertexType::Ubyte4n, VertexUsage::Normal, 0},
                   {1, VertexType::Float16_2, VertexUsage::Texcoord, 0},
                   {2, VertexType::Ubyte4, VertexUsage::BlendIndices, 0},
                   {2, VertexType::Ubyte4n, VertexUsage::BlendWeight, 0}};
    mesh.indexSize = 4;
    titlegen::MeshVertices& v = mesh.vertices;
    v.uvs.resize(1);
    for (int y = 0; y < kGrid; ++y) {
        for (int x = 0; x < kGrid; ++x) {
            const float u = static_cast<float>(x) / (kGrid - 1);
            const float w = static_cast<float>(y) / (kGrid - 1);
            v.positions.push_back({u, w, 0.05f * std::sin(u * (10.0f + actor)) * std::cos(w * 7.0f)});
            v.normals.push_back({0, 0, 1});
            v.uvs[0].push_back({u, w});
            const float along = u * (kBones - 1);
            // Capped at 18 so that `first + 1` is at most bone 19. The last column has `along` 19,
            // which gives first 18, blend 1 and weights 0 and 1. At x = 70 `along` is about 9.43,
            // so bones 9 and 10 share the vertex at about 0.57 and 0.43.
            const int first = std::min(static_cast<int>(along), kBones - 2);
            const float blend = along - static_cast<float>(first);
            v.blendIndices.push_back({static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(first + 1), 0, 0});
            v.blendWeights.push_back({1.0f - blend, blend, 0, 0});
        }
    }
    for (int y = 0; y + 1 < kGrid; ++y)
        for (int x = 0; x + 1 < kGrid; ++x) {
            const auto a = static_cast<std::uint32_t>(y * kGrid + x);
            const std::uint32_t c = a + kGrid;
            // Two triangles a cell with the same winding: cell 0 gives 0, 1, 143 and 0, 143, 142.
            // The whole grid has 2 x 141 x 141 = 39,762 triangles.
            mesh.indices.insert(mesh.indices.end(), {a, a + 1, c + 1, a, c + 1, c});
        }
    std::vector<std::uint16_t> palette;
    for (int i = 0; i < kBones; ++i) palette.push_back(static_cast<std::uint16_t>(i));
    mesh.drawCalls = {titlegen::DrawAll(static_cast<std::uint32_t>(kGrid * kGrid), palette)};
    titlegen::ModelData model;
    model.meshes.push_back(std::move(mesh));
    for (int i = 0; i < kBones; ++i) model.bones.push_back(titlegen::BoneAt(BoneName(i), 0.05f * i, 0, 0));
    titlegen::PaletteData paletteData;
    paletteData.materials = {titlegen::MaterialNamed("BatchSkin")};
    model.palette = titlegen::WritePalette(paletteData);
    return model;
}

std::string MakeNetwork() {
    titlegen::NetworkSkeleton skeleton;
    skeleton.id = 1;
    for (int i = 0; i < kBones; ++i) {
        titlegen::NetworkBone bone;
        bone.name = BoneName(i);
        // A single chain whose root has parent -1. Steps of 0.05 add up to the 0.05 * i that
        // MakeModel passes to BoneAt.
        bone.parent = i - 1;
        bone.translation = {i == 0 ? 0.0f : 0.05f, 0, 0, 0};
        skeleton.bones.push_back(bone);
    }
    titlegen::NetworkData network;
    network.skeletons = {skeleton};
    // The 1 repeats `skeleton.id`; "Batch" is the animSetName in every actor's .adr entry.
    network.names = {{"Batch", 1}};
    return titlegen::WriteNetwork(network);
}

// One pack holds everything. The material file and the rig are stored once and shared by all
// actors, each of which adds an .adr entry and the .dmod it names. Stops with false at the first
// model that cannot be written.
bool WriteTitle(const std::string& folder) {
    titlegen::PackSet set;
    set.packs.emplace_back();
    auto add = [&](const std::string& name, std::string data) {
        titlegen::PackEntryData entry;
        entry.name = name;
        entry.data = std::move(data);
        set.packs.back().entries.push_back(std::move(entry));
    };
    std::string error;
    add("materials_3.xml", kMaterials);
    add("Batch_Rig.mrn", MakeNetwork());
    for (int a = 0; a < kActors; ++a) {
        const std::string name = "Actor" + std::to_string(a);
        std::string model;
        if (!titlegen::WriteModel(MakeModel(a), model, error)) {
            std::fprintf(stderr, "bench_batch: %s\n", error.c_str());
            return false;
        }
        add(name + ".adr", "<ActorRuntime><Base fileName=\"" + name +
                               ".dmod\"/><AnimationNetwork fileName=\"Batch_Rig.mrn\" animSetName=\"Batch\"/>"
                               "</ActorRuntime>");
        add(name + ".dmod", std::move(model));
    }
    if (!titlegen::WritePackSet(set, folder, error)) {
        std::fprintf(stderr, "bench_batch: %s\n", error.c_str());
        return false;
    }
    return true;
}

// The controls: work that divides perfectly, in one process on `threads` threads, each lane
// with its own data. Their efficiency is what the chosen cores allow at the time, side by side
// with the batch's. "compute" stays in the core's own cache; "deflate" compresses arrays like an
// actor's (about 1.8 MB of doubles and indices) with the library and level the writer uses, so
// that what the memory and the cores' shared units cost many lanes at once shows without the
// conversion around it.
constexpr int kComputeUnits = 600;
constexpr int kDeflateUnits = 60;  // divides by every count of cores up to 6
volatile std::uint64_t gControlSink = 0;

// Runs a xorshift generator over a 256 KiB buffer private to the lane. A unit is 12 passes over
// 32,768 words, or 393,216 steps, and each step needs the one before it, so time grows evenly with
// the units.
std::uint64_t ComputeLane(int first, int end) {
    std::vector<std::uint64_t> buffer(32768);
    // The state must not be zero, because xorshift would then stay at zero. Adding `first` gives
    // each lane a sequence of its own.
    std::uint64_t x = 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(first);
    for (int unit = first; unit < end; ++unit)
        for (int pass = 0; pass < 12; ++pass)
            for (std::uint64_t& word : buffer) {
                x ^= x << 13;
                x ^= x >> 7;
                x ^= x << 17;
                word += x;
            }
    // The result depends on the final state and on the buffer, so neither can be dropped as
    // unused.
    return buffer[x % buffer.size()];
}

// Lays out positions, normals and UVs as doubles, then four ints a cell. For 20,164 vertices and
// 19,881 cells that is 483,936 + 483,936 + 322,624 + 318,096 = 1,608,592 bytes.
std::vector<unsigned char> ActorLikeArrays() {
    std::vector<unsigned char> bytes;
    // Appends the value's raw bytes, so the argument's type sets the size: 0.0 adds eight bytes
    // where a plain 0 would add four.
    auto put = [&bytes](const auto& value) {
        const auto* at = reinterpret_cast<const unsigned char*>(&value);
        bytes.insert(bytes.end(), at, at + sizeof value);
    };
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) {
            const double u = static_cast<double>(x) / (kGrid - 1);
            const double w = static_cast<double>(y) / (kGrid - 1);
            put(u), put(w), put(0.05 * std::sin(u * 10.0) * std::cos(w * 7.0));
        }
    for (int i = 0; i < kGrid * kGrid; ++i) put(0.0), put(0.0), put(1.0);
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x)
            put(static_cast<double>(x) / (kGrid - 1)), put(static_cast<double>(y) / (kGrid - 1));
    for (int y = 0; y + 1 < kGrid; ++y)
        for (int x = 0; x + 1 < kGrid; ++x) {
            const int a = y * kGrid + x;
            // The fourth int is a bitwise complement and so negative, the way FBX marks the last
            // index of a polygon. Cell 0 gives 0, 1, 143, -1.
            put(a), put(a + 1), put(a + kGrid + 1), put(~a);
        }
    return bytes;
}

std::uint64_t DeflateLane(int first, int end) {
    // Every lane builds its own copy, so lanes share no input. The building happens once a lane
    // and is part of the process's measured time.
    const std::vector<unsigned char> raw = ActorLikeArrays();
    // Room for input that does not shrink at all: an eighth more and 1 KiB on top, which exceeds
    // what either library needs at worst.
    std::vector<unsigned char> packed(raw.size() + raw.size() / 8 + 1024);
    std::uint64_t total = 0;
    for (int unit = first; unit < end; ++unit) {
        // Set anew for each unit, because it goes in as the buffer's capacity and comes out as the
        // packed length.
        uLongf size = static_cast<uLongf>(packed.size());
#ifdef TARVOX_HAVE_LIBDEFLATE
        // Allocated and freed for each unit, so no compressor is shared between lanes and the
        // allocation counts as part of the work.
        libdeflate_compressor* compressor = libdeflate_alloc_compressor(1);
        size = static_cast<uLongf>(libdeflate_zlib_compress(compressor, raw.data(), raw.size(), packed.data(), size));
        libdeflate_free_compressor(compressor);
#else
        compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 1);
#endif
        total += size;
    }
    return total;
}

// Expects at least one thread, which main ensures. An unknown kind returns 2 before any thread
// starts.
int ControlMain(const std::string& kind, int threads) {
    const bool deflate = kind == "deflate";
    if (!deflate && kind != "compute") return 2;
    const int units = deflate ? kDeflateUnits : kComputeUnits;
    std::vector<std::thread> lanes;
    // Each lane writes only every eighth element. Results are 64 bytes apart, so two lanes never
    // write to the same 64-byte cache line.
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(threads) * 8);
    for (int t = 0; t < threads; ++t)
        lanes.emplace_back([=, &sums] {
            // Multiplying before dividing makes each lane end where the next begins, with no unit
            // lost or done twice. With 60 units on 4 threads, lane 1 takes 15 up to 30. `t` is
            // captured by value because the loop goes on changing it.
            const int first = units * t / threads;
            const int end = units * (t + 1) / threads;
            sums[static_cast<std::size_t>(t) * 8] = deflate ? DeflateLane(first, end) : ComputeLane(first, end);
        });
    // The lanes write into `sums` by reference, so all must finish before it is read or destroyed.
    for (std::thread& lane : lanes) lane.join();
    // Kept where the compiler must assume it is read, so that the work is not optimised away.
    gControlSink = sums[0];
    return 0;
}

// Samples stay in the order they were added, which lets main pair two series round by round. A
// failed run is still recorded, and `ok` then stays false for good.
struct Series {
    std::vector<double> ms;
    std::vector<double> cpuMs;
    bool ok = true;

    void Add(const tarvox::bench::ProcessRun& run) {
        ms.push_back(run.ms);
        cpuMs.push_back(run.cpuMs);
        ok = ok && run.ok;
    }
    // Best, Worst and BestCpu dereference the iterator they find, so at least one run must have
    // been added.
    double Best() const { return *std::min_element(ms.begin(), ms.end()); }
    double Worst() const { return *std::max_element(ms.begin(), ms.end()); }
    double BestCpu() const { return *std::min_element(cpuMs.begin(), cpuMs.end()); }
};

// Must be at least 1 for Series. An odd count gives the median printed at the end a true middle
// value.
constexpr int kRounds = 5;

}  // namespace

int main(int argc, char** argv) {
    if (tarvox::bench::IsMeasureCall(argc, argv)) return tarvox::bench::MeasureMain(argc, argv);
    // atoi yields 0 for text that is no number, which the lower bound turns into one thread.
    if (argc == 4 && std::strcmp(argv[1], "--control") == 0)
        return ControlMain(argv[2], std::max(1, std::atoi(argv[3])));
    // mkdtemp replaces the X's in place, so the template has to be a writable string ending in six
    // of them.
    std::string root = (fs::temp_directory_path() / "tarvox-bench-batch-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr) return 1;
    const std::string assets = root + "/assets";
    const std::string out = root + "/out";
    // Stays 1 unless the measuring block runs to its end, so a title that could not be written or
    // a lack of cores still reports failure after the clean-up.
    int status = 1;
    const tarvox::bench::CoreChoice choice = tarvox::bench::QuietestCores(kCores);
    const auto cores = static_cast<unsigned>(choice.cpus.size());
    if (cores == 0) std::fprintf(stderr, "bench_batch: no core to run on\n");
    if (cores > 0 && WriteTitle(assets)) {
        const std::string self = tarvox::bench::peer_detail::SelfPath();
        // The converter is looked for beside this executable, so both must be built into one
        // folder.
        const std::string cli = (fs::path(self).parent_path() / "tarvox-cli").string();
        const std::vector<std::string> convert = {cli, "convert", "--assets", assets, "--all", "-o", out, "--force"};
        const std::string oneCore = tarvox::bench::CpuArgument(choice, 1);
        const std::string allCores = tarvox::bench::CpuArgument(choice, cores);
        // Starts this program again in control mode, so that a control is timed as a whole process
        // just as the conversion is.
        auto control = [&](const char* kind, unsigned threads) {
            return std::vector<std::string>{self, "--control", kind, std::to_string(threads)};
        };
        // Each conversion run writes into an empty folder: replacing the files of the run before
        // frees their blocks, which the filesystem may discard on the disk while the renaming
        // thread waits. That is measured apart, after.
        auto fresh = [&](const std::string& cpus) {
            std::error_code removed;
            // Done before the child starts, so the removal is not part of its time. The error_code
            // overload keeps a failed removal from throwing.
            fs::remove_all(out, removed);
            return tarvox::bench::RunProcessOn(convert, 1, cpus);
        };
        // Side by side, round after round, so that what others run meanwhile falls on all of them.
        Series one, several, computeOne, computeAll, deflateOne, deflateAll, replaceOne, replaceSeveral;
        for (int round = 0; round < kRounds; ++round) {
            one.Add(fresh(oneCore));
            several.Add(fresh(allCores));
            computeOne.Add(tarvox::bench::RunProcessOn(control("compute", 1), 1, oneCore));
            computeAll.Add(tarvox::bench::RunProcessOn(control("compute", cores), 1, allCores));
            deflateOne.Add(tarvox::bench::RunProcessOn(control("deflate", 1), 1, oneCore));
            deflateAll.Add(tarvox::bench::RunProcessOn(control("deflate", cores), 1, allCores));
        }
        // Here `out` is left alone. The last fresh run has filled it, so already the first run of
        // this loop meets existing files.
        for (int round = 0; round < kRounds; ++round) {
            replaceOne.Add(tarvox::bench::RunProcessOn(convert, 1, oneCore));
            replaceSeveral.Add(tarvox::bench::RunProcessOn(convert, 1, allCores));
        }
        std::printf("cores, the quietest of the affinity, one per physical core%s: %s\n",
                    choice.siblingsLeftOut ? " (their hardware-thread siblings left out)" : "",
                    tarvox::bench::DescribeCores(choice).c_str());
        std::printf(
            "convert --all of %d actors of %d vertices into an empty folder, best of %d (worst): 1 core %.0f ms "
            "(%.0f), %u cores %.0f ms (%.0f)%s\n",
            kActors, kGrid * kGrid, kRounds, one.Best(), one.Worst(), cores, several.Best(), several.Worst(),
            one.ok && several.ok ? "" : " (a run FAILED)");
        std::printf("processor time: 1 core %.0f ms, %u cores %.0f ms (what the cores' runs add in work)\n",
                    one.BestCpu(), cores, several.BestCpu());
        // Efficiency is the one-core time over the several-core time multiplied by the cores: 600
        // ms against 110 ms on 6 cores gives 600 / 660 = 0.91.
        auto printControl = [&](const char* what, const Series& a, const Series& b) {
            std::printf(
                "control, %s: 1 core %.0f ms, %u cores %.0f ms, efficiency %.2f; processor time %.0f ms, %.0f "
                "ms\n",
                what, a.Best(), cores, b.Best(), a.Best() / (b.Best() * cores), a.BestCpu(), b.BestCpu());
        };
        printControl("computing in each core's cache", computeOne, computeAll);
        printControl("deflating actor-like arrays", deflateOne, deflateAll);
        std::printf(
            "replacing the files of an earlier run (--force): 1 core %.0f ms (%.0f), %u cores %.0f ms (%.0f), "
            "efficiency %.2f\n",
            replaceOne.Best(), replaceOne.Worst(), cores, replaceSeveral.Best(), replaceSeveral.Worst(),
            replaceOne.Best() / (replaceSeveral.Best() * cores));
        // Each round's two runs lie a second apart; the spread of their ratios shows how much the
        // machine moved meanwhile.
        std::vector<double> rounds;
        // Index r is the same round in both series, since each round adds one run to each.
        for (std::size_t r = 0; r < one.ms.size() && r < several.ms.size(); ++r)
            rounds.push_back(one.ms[r] / (several.ms[r] * cores));
        std::sort(rounds.begin(), rounds.end());
        // With five rounds this is index 2 of the sorted ratios. An even count would give the
        // upper of the two middle ones.
        std::printf("efficiency of each round's pair: median %.2f, from %.2f to %.2f\n", rounds[rounds.size() / 2],
                    rounds.front(), rounds.back());
        // Divides the best times, which may come from different rounds, so it can differ from the
        // median above.
        std::printf("RATIO batch efficiency on %u cores (speed-up / cores) %6.2f (goal: at least 0.90)\n", cores,
                    one.Best() / (several.Best() * cores));
        const bool controlsOk = computeOne.ok && computeAll.ok && deflateOne.ok && deflateAll.ok;
        // Only failed runs make the exit status 1. An efficiency below the goal is printed but
        // does not change it.
        status = one.ok && several.ok && replaceOne.ok && replaceSeveral.ok && controlsOk ? 0 : 1;
    }
    // Reached after a failure too. Setting the variable to any value keeps the folder and prints
    // its path; otherwise title and output are both deleted, and an error in doing so is ignored.
    std::error_code ec;
    if (std::getenv("TARVOX_BENCH_KEEP_TITLE") != nullptr)
        std::printf("title kept in %s\n", root.c_str());
    else
        fs::remove_all(root, ec);
    return status;
}
