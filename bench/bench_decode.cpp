// Decoding speed of the export mesh builder: one mesh of a million vertices in a typical layout
// (stream 0: Float3 position, Ubyte4n normal and tangent; stream 1: two Float16_2 UV sets,
// Ubyte4 blend indices, Ubyte4n weights; 16-bit indices, one draw call with a 64-bone palette),
// against a floor loop that reads every stream byte once and writes every byte of the output
// vertex array once. Both write into freshly allocated arrays, as the builder does. The builder
// writes only the fields the layout holds, one array per field, and decodes large meshes on
// several threads, so the single-threaded floor over whole vertices bounds it from above.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "descriptors/descriptors.h"
#include "formats/formats.h"
#include "foundation/allocation.h"
#include "titlegen/model_writer.h"
#include "titlegen/palette_writer.h"

using namespace tarvox;
using titlegen::VertexType;
using titlegen::VertexUsage;

namespace {

// Generates a model in memory, reads it once through ReadModel, then times the export builder side
// by side with a plain copy loop over the same streams. BuildModelBytes writes the vertex bytes
// and MakeLayout describes them separately, so the two must agree on streams, element order and
// types. Each round in main runs the builder, the loop into a new array and the loop into a warm
// one, and keeps the smallest time of each. All three feed one checksum, printed at the end so
// that their results have a use.
constexpr std::uint32_t kVertices = 1000000;
constexpr std::uint32_t kPaletteBones = 64;
constexpr int kRuns = 7;

// A linear congruential step modulo 2^32, relying on unsigned wraparound. The low bits of such a
// generator repeat after short periods, so the lowest 8 are dropped; results stay below 2^24.
std::uint32_t Next(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

std::string BuildModelBytes() {
    titlegen::RawModel raw;
    std::string s0, s1;
    s0.reserve(static_cast<std::size_t>(kVertices) * 20);
    s1.reserve(static_cast<std::size_t>(kVertices) * 16);
    // The fixed start state makes the generated bytes the same on every run, so timings of
    // different runs compare like with like.
    std::uint32_t state = 12345;
    for (std::uint32_t v = 0; v < kVertices; ++v) {
        for (int k = 0; k < 3; ++k) titlegen::AppendF32(s0, static_cast<float>(Next(state) % 2000) * 0.001f - 1.0f);
        for (int k = 0; k < 8; ++k) s0.push_back(static_cast<char>(Next(state) & 0xFF));
        for (int k = 0; k < 4; ++k) {
            // Multiples of 1/1024 below 1 fit a half float exactly. Four of them, low byte first,
            // take 8 bytes; with the 4 index and 4 weight bytes below they make the stride of 16.
            const std::uint16_t h = titlegen::FloatToHalf(static_cast<float>(Next(state) % 1024) / 1024.0f);
            s1.push_back(static_cast<char>(h & 0xFF));
            s1.push_back(static_cast<char>(h >> 8));
        }
        // The remainder keeps blend indices in 0..63, inside the 64-bone palette of the single
        // draw call.
        for (int k = 0; k < 4; ++k) s1.push_back(static_cast<char>(Next(state) % kPaletteBones));
        for (int k = 0; k < 4; ++k) s1.push_back(static_cast<char>(Next(state) & 0xFF));
    }
    std::string indices;
    indices.reserve(static_cast<std::size_t>(kVertices) * 2);
    // Only the low 16 bits of i are stored, so the indices wrap: 65535 is followed by 0, and i =
    // 65537 is stored as 1.
    for (std::uint32_t i = 0; i < kVertices; ++i) {
        indices.push_back(static_cast<char>(i & 0xFF));
        indices.push_back(static_cast<char>((i >> 8) & 0xFF));
    }
    raw.meshes.push_back(
        titlegen::MakeRawMesh({titlegen::RawStream{20, std::move(s0)}, titlegen::RawStream{16, std::move(s1)}},
                              kVertices, 2, std::move(indices), 0, 1, kPaletteBones));
    raw.drawCalls = {{0, 0, kPaletteBones, 0, 0, 0, kVertices, 0, 0}};
    // The high half holds b and the low half 63 - b: entry 0 is 63, entry 1 is 65536 + 62 = 65598.
    for (std::uint32_t b = 0; b < kPaletteBones; ++b) raw.boneMap.push_back(b << 16 | (kPaletteBones - 1 - b));
    raw.bones.resize(kPaletteBones);
    return titlegen::WriteRawModel(raw);
}

void MakeLayout(InputLayout& layout) {
    // The rows follow the order in which BuildModelBytes appends the elements within each stream;
    // a row moved or retyped here would describe other bytes than those written.
    const titlegen::VertexLayout elements = {
        {0, VertexType::Float3, VertexUsage::Position, 0},    {0, VertexType::Ubyte4n, VertexUsage::Normal, 0},
        {0, VertexType::Ubyte4n, VertexUsage::Tangent, 0},    {1, VertexType::Float16_2, VertexUsage::Texcoord, 0},
        {1, VertexType::Float16_2, VertexUsage::Texcoord, 1}, {1, VertexType::Ubyte4, VertexUsage::BlendIndices, 0},
        {1, VertexType::Ubyte4n, VertexUsage::BlendWeight, 0}};
    layout.entries = static_cast<LayoutEntry*>(MemAllocate(sizeof(LayoutEntry) * elements.size()));
    layout.entryCount = static_cast<std::uint32_t>(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // Starting from a default entry gives the fields not set below a defined value instead of
        // whatever the allocated block held.
        layout.entries[i] = LayoutEntry{};
        layout.entries[i].stream = elements[i].stream;
        layout.entries[i].type = static_cast<std::uint32_t>(elements[i].type);
        layout.entries[i].usage = static_cast<std::uint32_t>(elements[i].usage);
        layout.entries[i].usageIndex = elements[i].usageIndex;
    }
    // Runs last because it works on the streams and types filled in above.
    ComputeLayoutOffsets(layout);
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every stream byte read once, every output byte written once: into a fresh array (as the
// builder writes), or into `warm`, an array whose pages are already in memory.
double FloorLoop(const ModelMesh& mesh, std::uint64_t& checksum, DecodedArray<ExportVertex>* warm = nullptr) {
    // The clock starts before the allocation, so a fresh array's allocation and the first touch of
    // its pages count, as they do for the builder.
    const auto start = std::chrono::steady_clock::now();
    DecodedArray<ExportVertex> fresh;
    if (!warm && !fresh.Allocate(mesh.vertexCount)) return 0;
    DecodedArray<ExportVertex>& out = warm ? *warm : fresh;
    const std::uint8_t* s0 = mesh.streams[0].data.Data();
    const std::uint8_t* s1 = mesh.streams[1].data.Data();
    for (std::uint32_t v = 0; v < mesh.vertexCount; ++v) {
        // The 20 + 16 = 36 stream bytes go to the front and the zeroed rest is copied along, so
        // the whole vertex is written. This needs an ExportVertex of at least 36 bytes; the bytes
        // are moved, not decoded.
        alignas(ExportVertex) unsigned char bytes[sizeof(ExportVertex)] = {};
        std::memcpy(bytes, s0 + static_cast<std::size_t>(v) * 20, 20);
        std::memcpy(bytes + 20, s1 + static_cast<std::size_t>(v) * 16, 16);
        std::memcpy(&out[v], bytes, sizeof bytes);
    }
    const double seconds = Seconds(start);
    // Reading one element back after the clock has stopped gives the writes a use at no cost to
    // the measured time.
    checksum += static_cast<std::uint64_t>(out[mesh.vertexCount / 2].position.x * 1000);
    return seconds;
}

}  // namespace

int main() {
    const std::string bytes = BuildModelBytes();
    ByteBuffer buffer(8192);
    if (!buffer.Resize(static_cast<std::uint32_t>(bytes.size()))) return 1;
    std::memcpy(buffer.Data(), bytes.data(), bytes.size());
    Model model;
    MaterialPalette palette;
    if (!ReadModel(model, buffer, palette)) {
        std::fprintf(stderr, "bench_decode: the generated model does not read\n");
        return 1;
    }
    InputLayout layout;
    MakeLayout(layout);
    const ModelMesh& mesh = model.meshes[0];

    double best = 1e9, bestFloor = 1e9, bestWarmFloor = 1e9;
    std::uint64_t checksum = 0;
    DecodedArray<ExportVertex> warm;
    if (!warm.Allocate(kVertices)) return 1;
    // Writing the whole array once brings its pages into memory, so the warm loop pays no page
    // faults in the timed rounds.
    std::memset(warm.Data(), 0, sizeof(ExportVertex) * kVertices);
    for (int run = 0; run < kRuns; ++run) {
        // A new mesh in each round makes the builder allocate every time; it is destroyed at the
        // end of the round, outside the timed span.
        ExportMesh out;
        const auto start = std::chrono::steady_clock::now();
        if (!BuildExportMesh(out, model, mesh, &layout, kPropertySkinned)) {
            std::fprintf(stderr, "bench_decode: the mesh does not build\n");
            return 1;
        }
        best = std::min(best, Seconds(start));
        // Takes the first influence of vertex number `run`, so each round reads a different part
        // of the result.
        checksum += static_cast<std::uint64_t>(out.influences[run * kExportInfluencesPerVertex].bone);
        bestFloor = std::min(bestFloor, FloorLoop(mesh, checksum));
        bestWarmFloor = std::min(bestWarmFloor, FloorLoop(mesh, checksum, &warm));
    }
    const double rate = kVertices / best;
    const double ratio = best / bestFloor;
    std::printf("BuildExportMesh: %u vertices, best of %d runs: %.2f ms, %.1f million vertices per second\n", kVertices,
                kRuns, best * 1e3, rate / 1e6);
    std::printf("floor loop (read %zu stream bytes, write %zu output bytes per vertex): %.2f ms\n", std::size_t{36},
                sizeof(ExportVertex), bestFloor * 1e3);
    std::printf("ratio to the floor: %.2fx (goal: within 3x) %s\n", ratio, ratio <= 3.0 ? "met" : "NOT met");
    // The thread count is worked out here, not reported by the builder. hardware_concurrency may
    // return 0, which becomes 1; 4 stays 4 and 16 is capped at 8.
    std::printf("(the builder writes %zu bytes per vertex for this layout, on up to %u threads)\n",
                sizeof(Float3) * 2 + sizeof(Float2) * 2 + sizeof(BoneInfluence) * kExportInfluencesPerVertex,
                std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    std::printf(
        "floor loop into an array already in memory: %.2f ms; ratio %.2fx (the builder's own array is "
        "always new)\n",
        bestWarmFloor * 1e3, best / bestWarmFloor);
    std::printf("(checksum %llu)\n", static_cast<unsigned long long>(checksum));
    return 0;
}
