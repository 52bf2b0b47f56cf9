// The whole conversion of one large skinned actor with four 2048 x 2048 DXT1 textures (read the
// entries, decode the mesh, build the scene, decode the textures and write them as PNG files,
// write the model) against the time assimp needs to import the file written plus the time
// ImageMagick's convert needs to turn the same four DDS files into PNG files, and the
// conversion's peak memory. The conversion runs in a process of its own so that its peak is
// not mixed with the generator's or the importer's.
//
//   bench_convert            generate, convert in a child process, import with assimp, report
//   bench_convert --convert ASSETS OUT.fbx RUNS   (the child)
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef TARVOX_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif

#include "app/convert_command.h"
#include "app/log.h"
#include "gamedata/listing.h"
#include "scene/scene_build.h"
#include "titlegen/dds_writer.h"
#include "titlegen/model_writer.h"
#include "titlegen/network_writer.h"
#include "titlegen/pack_writer.h"
#include "titlegen/palette_writer.h"

namespace {

using namespace tarvox;
using titlegen::VertexType;
using titlegen::VertexUsage;

constexpr int kGrid = 500;  // 500 x 500 = 250,000 vertices
constexpr int kBones = 40;
constexpr int kRuns = 3;
constexpr std::uint32_t kTextureEdge = 2048;
const char* const kTextureParameters[] = {"baseDiffuse", "normalMap", "specularMap", "emissiveMap"};

std::string TextureName(int i) { return "Bench_" + std::to_string(i) + "_D.dds"; }

// A different picture per texture, so that no two compress alike.
std::string TextureFile(int i) {
    const titlegen::Rgba left{static_cast<std::uint8_t>(40 * i), 120, 200, 255};
    const titlegen::Rgba right{220, static_cast<std::uint8_t>(60 * i), 30, 255};
    titlegen::Image image = titlegen::GradientImage(kTextureEdge, kTextureEdge, left, right);
    // Detail that block compression has to work for.
    for (std::uint32_t y = 0; y < kTextureEdge; ++y)
        for (std::uint32_t x = 0; x < kTextureEdge; ++x)
            if (((x >> (3 + i)) ^ (y >> 4)) & 1) image.At(x, y).g = static_cast<std::uint8_t>(image.At(x, y).g / 2);
    return titlegen::WriteDdsDxt1(image);
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

const char* kMaterials = R"(<Object class="MaterialDefinitionCollection">
 <array name="InputLayouts">
  <Object class="InputLayout" Name="BenchSkinned">
   <Array Name="entries">
    <object Class="LayoutEntry" Type="Float3" usage="Position" Stream="0" UsageIndex="0"/>
    <object Class="LayoutEntry" Type="Ubyte4n" usage="Normal" Stream="0" UsageIndex="0"/>
    <object Class="LayoutEntry" Type="Float16_2" usage="Texcoord" Stream="1" UsageIndex="0"/>
    <object Class="LayoutEntry" Type="Float16_2" usage="Texcoord" Stream="1" UsageIndex="1"/>
    <object Class="LayoutEntry" Type="Ubyte4" usage="BlendIndices" Stream="2" UsageIndex="0"/>
    <object Class="LayoutEntry" Type="Ubyte4n" usage="BlendWeight" Stream="2" UsageIndex="0"/>
   </Array>
  </Object>
 </array>
 <array name="MaterialDefinitions">
  <Object class="MaterialDefinition" Name="BenchSkin">
   <array Name="DrawStyles"><object Class="DrawStyle" Effect="skin" InputLayout="BenchSkinned" Name="normal"/></array>
   <array Name="Properties"><string>Skinned</string></array>
  </Object>
 </array>
</Object>
)";

std::string BoneName(int i) { return "Bone_" + std::to_string(i); }

// A rippled sheet bound to 40 bones along x, each vertex blending the two nearest.
titlegen::ModelData MakeModel() {
    titlegen::MeshData mesh;
    mesh.layout = {
        {0, VertexType::Float3, VertexUsage::Position, 0},     {0, VertexType::Ubyte4n, VertexUsage::Normal, 0},
        {1, VertexType::Float16_2, VertexUsage::Texcoord, 0},  {1, VertexType::Float16_2, VertexUsage::Texcoord, 1},
        {2, VertexType::Ubyte4, VertexUsage::BlendIndices, 0}, {2, VertexType::Ubyte4n, VertexUsage::BlendWeight, 0}};
    mesh.indexSize = 4;
    titlegen::MeshVertices& v = mesh.vertices;
    v.uvs.resize(2);
    for (int y = 0; y < kGrid; ++y) {
        for (int x = 0; x < kGrid; ++x) {
            const float u = static_cast<float>(x) / (kGrid - 1);
            const float w = static_cast<float>(y) / (kGrid - 1);
            v.positions.push_back({u * 4.0f, w * 4.0f, 0.05f * std::sin(u * 40.0f) * std::cos(w * 30.0f)});
            v.normals.push_back({0, 0, 1});
            v.uvs[0].push_back({u, w});
            v.uvs[1].push_back({w, u});
            const float along = u * (kBones - 1);
            const int first = std::min(static_cast<int>(along), kBones - 2);
            const float blend = along - static_cast<float>(first);
            v.blendIndices.push_back({static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(first + 1), 0, 0});
            v.blendWeights.push_back({1.0f - blend, blend, 0, 0});
        }
    }
    for (int y = 0; y + 1 < kGrid; ++y) {
        for (int x = 0; x + 1 < kGrid; ++x) {
            const std::uint32_t a = static_cast<std::uint32_t>(y * kGrid + x);
            const std::uint32_t b = a + 1;
            const std::uint32_t c = a + kGrid;
            const std::uint32_t d = c + 1;
            mesh.indices.insert(mesh.indices.end(), {a, b, d, a, d, c});
        }
    }
    std::vector<std::uint16_t> palette;
    for (int i = 0; i < kBones; ++i) palette.push_back(static_cast<std::uint16_t>(i));
    mesh.drawCalls = {titlegen::DrawAll(static_cast<std::uint32_t>(kGrid * kGrid), palette)};

    titlegen::ModelData model;
    model.meshes.push_back(std::move(mesh));
    for (int i = 0; i < kBones; ++i) model.bones.push_back(titlegen::BoneAt(BoneName(i), 0.1f * i, 0, 0));
    titlegen::PaletteData paletteData;
    paletteData.materials = {titlegen::MaterialNamed("BenchSkin")};
    for (int i = 0; i < 4; ++i) {
        paletteData.textures.push_back(TextureName(i));
        paletteData.materials[0].parameters.push_back(
            titlegen::TextureParameter(kTextureParameters[i], TextureName(i)));
    }
    model.palette = titlegen::WritePalette(paletteData);
    return model;
}

std::string MakeNetwork() {
    titlegen::NetworkSkeleton skeleton;
    skeleton.id = 1;
    for (int i = 0; i < kBones; ++i) {
        titlegen::NetworkBone bone;
        bone.name = BoneName(i);
        bone.parent = i - 1;
        bone.translation = {i == 0 ? 0.0f : 0.1f, 0, 0, 0};
        skeleton.bones.push_back(bone);
    }
    titlegen::NetworkData network;
    network.skeletons = {skeleton};
    network.names = {{"Bench", 1}};
    return titlegen::WriteNetwork(network);
}

bool WriteTitle(const std::string& folder, std::size_t& modelSize, std::size_t& textureSize) {
    std::string modelBytes;
    std::string error;
    if (!titlegen::WriteModel(MakeModel(), modelBytes, error)) {
        std::fprintf(stderr, "bench_convert: %s\n", error.c_str());
        return false;
    }
    modelSize = modelBytes.size();
    titlegen::PackSet set;
    set.packs.emplace_back();
    auto add = [&](const char* name, std::string data) {
        titlegen::PackEntryData entry;
        entry.name = name;
        entry.data = std::move(data);
        set.packs.back().entries.push_back(std::move(entry));
    };
    add("materials_3.xml", kMaterials);
    add("Bench.adr",
        "<ActorRuntime><Base fileName=\"Bench.dmod\"/>"
        "<AnimationNetwork fileName=\"Bench_Rig.mrn\" animSetName=\"Bench\"/></ActorRuntime>");
    add("Bench.dmod", std::move(modelBytes));
    add("Bench_Rig.mrn", MakeNetwork());
    for (int i = 0; i < 4; ++i) {
        std::string dds = TextureFile(i);
        // ImageMagick converts the same files from disk.
        std::FILE* out = std::fopen((std::filesystem::path(folder).parent_path() / TextureName(i)).c_str(), "wb");
        if (out == nullptr || std::fwrite(dds.data(), 1, dds.size(), out) != dds.size()) return false;
        std::fclose(out);
        textureSize += dds.size();
        add(TextureName(i).c_str(), std::move(dds));
    }
    if (!titlegen::WritePackSet(set, folder, error)) {
        std::fprintf(stderr, "bench_convert: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Where one conversion's time goes, step by step through the same functions ConvertCommand uses.
void PrintBreakdown(const ConvertSources& sources, const char* output) {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    ByteBuffer bytes(8192);
    Model model;
    MaterialPalette palette;
    ActorRuntime descriptor;
    descriptor.animationNetworkFileName.Assign("Bench_Rig.mrn");
    descriptor.animSetName.Assign("Bench");
    if (!sources.store->ReadEntry("Bench.dmod", bytes) || !ReadModel(model, bytes, palette)) return;
    const auto t1 = Clock::now();
    ActorScene scene;
    if (BuildActorScene(scene, "Bench.adr", descriptor, model, palette, *sources.materials, *sources.rigs, nullptr)
            .status != SceneBuildStatus::kBuilt)
        return;
    const auto t2 = Clock::now();
    ConvertState state;
    if (!InitConvertState(state, "Bench.adr") || !InitRigState(state, scene) ||
        !AddMeshToScene(state, scene.meshes[0], scene))
        return;
    const auto t3 = Clock::now();
    ExportFbxFile(state.manager, state.scene, [&](std::string& fileName) {
        fileName = output;
        return true;
    });
    const auto t4 = Clock::now();
    std::fprintf(stderr, "BREAKDOWN read+parse %.3f s, decode %.3f s, scene %.3f s, write %.3f s\n", Seconds(t1 - t0),
                 Seconds(t2 - t1), Seconds(t3 - t2), Seconds(t4 - t3));
    DestroyModel(model);
}

// The child: load the title, convert `runs` times, print the best time.
int ConvertChild(const char* assets, const char* output, int runs) {
    AssetStore store;
    MaterialLibrary materials;
    RigCatalog rigs;
    SortedActorList actors;
    if (!store.OpenPacks(assets)) return 1;
    ListingContext context;
    if (!store.ReadEntry("materials_3.xml", context.buffer) || !LoadMaterialLibrary(materials, context.buffer))
        return 1;
    ListGameData(context, store, rigs, actors);
    const ActorLine* actor = nullptr;
    for (const ActorLine& line : actors.Lines())
        if (line.name == "Bench.adr") actor = &line;
    if (actor == nullptr) return 1;

    ConvertSources sources{&store, &materials, &rigs, true};
    ConvertChoices choices;
    choices.chooseFileName = [&](std::string& fileName) {
        fileName = output;
        return true;
    };
    double best = 1e30;
    const std::filesystem::path textures = std::filesystem::path(output).parent_path() / "textures";
    for (int run = 0; run < runs; ++run) {
        // Each run writes its pictures afresh, as a first conversion does.
        std::error_code ec;
        std::filesystem::remove_all(textures, ec);
        const auto start = std::chrono::steady_clock::now();
        if (ConvertCommand(sources, actor, choices) != ConvertOutcome::kWritten) return 1;
        best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
    }
    std::fprintf(stderr, "CONVERT_SECONDS %.6f\n", best);
    if (runs > 1) PrintBreakdown(sources, output);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--convert") == 0) {
        return ConvertChild(argv[2], argv[3], std::atoi(argv[4]));
    }

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tarvox_bench_convert_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string assets = (folder / "assets").string();
    const std::string output = (folder / "Bench.fbx").string();
    std::size_t modelSize = 0;
    std::size_t textureSize = 0;
    if (!WriteTitle(assets, modelSize, textureSize)) return 1;

    // One conversion in a fresh process gives the peak memory (repeated conversions in one
    // process would add the allocator's fragmentation); a second child gives the best time.
    double convertSeconds = 0;
    double peakBytes = 0;
    std::string breakdown;
    for (const int runs : {1, kRuns}) {
        const std::string timeFile = (folder / ("child_" + std::to_string(runs) + ".txt")).string();
        const pid_t child = ::fork();
        if (child == 0) {
            std::freopen(timeFile.c_str(), "w", stderr);
            std::freopen("/dev/null", "w", stdout);
            const std::string runText = std::to_string(runs);
            ::execl("/proc/self/exe", argv[0], "--convert", assets.c_str(), output.c_str(), runText.c_str(), nullptr);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "bench_convert: the conversion failed\n");
            return 1;
        }
        if (runs == 1) peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
        if (FILE* in = std::fopen(timeFile.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, in)) {
                std::sscanf(line, "CONVERT_SECONDS %lf", &convertSeconds);
                if (std::strncmp(line, "BREAKDOWN ", 10) == 0) breakdown = line + 10;
            }
            std::fclose(in);
        }
    }
    // The output is the model file and its pictures.
    std::size_t outputSize = std::filesystem::file_size(output);
    std::size_t pngSize = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "textures")) pngSize += entry.file_size();
    outputSize += pngSize;
    // The inputs are the model entry and the texture entries.
    modelSize += textureSize;

    double importSeconds = 1e30;
#ifdef TARVOX_HAVE_ASSIMP
    for (int run = 0; run < kRuns; ++run) {
        Assimp::Importer importer;
        const auto start = std::chrono::steady_clock::now();
        const aiScene* scene = importer.ReadFile(output, 0);
        importSeconds = std::min(importSeconds, Seconds(std::chrono::steady_clock::now() - start));
        if (scene == nullptr || scene->mNumMeshes == 0 || scene->mMeshes[0]->mNumBones == 0) {
            std::fprintf(stderr, "bench_convert: assimp cannot read the file: %s\n", importer.GetErrorString());
            return 1;
        }
    }
#else
    std::printf("assimp is not installed: the import is not timed\n");
#endif

    // ImageMagick's convert of the four DDS files to PNG, one after the other as a user's script
    // would; the best of the runs.
    double magickSeconds = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 4; ++i) {
            const std::string dds = (folder / TextureName(i)).string();
            const std::string png = (folder / ("magick_" + std::to_string(i) + ".png")).string();
            const std::string command = "convert 'DDS:" + dds + "' '" + png + "' 2>/dev/null";
            if (std::system(command.c_str()) != 0) {
                std::fprintf(stderr, "bench_convert: ImageMagick's convert (package imagemagick) failed\n");
                return 1;
            }
        }
        magickSeconds = std::min(magickSeconds, Seconds(std::chrono::steady_clock::now() - start));
    }
    for (int i = 0; i < 4; ++i) {
        const std::string png = (folder / "textures" / ("Bench_" + std::to_string(i) + "_D.png")).string();
        if (!std::filesystem::exists(png)) {
            std::fprintf(stderr, "bench_convert: the conversion did not write %s\n", png.c_str());
            return 1;
        }
    }

    // Both times suffer when other work shares the machine, the conversion's threads the most.
    double load[3] = {0, 0, 0};
    if (FILE* in = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(in, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = load[1] = load[2] = 0;
        std::fclose(in);
    }
    const double mib = 1024.0 * 1024.0;
    const double budget = 3.0 * static_cast<double>(modelSize + outputSize);
    std::printf("actor: %d vertices, %d triangles, %d bones, 2 UV sets, normals, 4 DXT1 textures of %ux%u\n",
                kGrid * kGrid, 2 * (kGrid - 1) * (kGrid - 1), kBones, kTextureEdge, kTextureEdge);
    std::printf("machine: %u cores, load average %.2f %.2f %.2f\n", std::thread::hardware_concurrency(), load[0],
                load[1], load[2]);
    std::printf("entries: %.1f MiB (textures %.1f MiB), output: %.1f MiB (PNG files %.1f MiB)\n", modelSize / mib,
                textureSize / mib, outputSize / mib, pngSize / mib);
    std::printf("conversion (read, decode, build, textures, write): %.3f s (best of %d)\n", convertSeconds, kRuns);
    std::printf("  of which (model alone) %s", breakdown.c_str());
    std::printf("assimp import of the written file:       %.3f s (best of %d)\n", importSeconds, kRuns);
    std::printf("ImageMagick convert of the 4 DDS to PNG:  %.3f s (best of %d)\n", magickSeconds, kRuns);
    const double peer = importSeconds + magickSeconds;
    std::printf("conversion / (import + convert): %.2f (goal <= 0.50) %s\n", convertSeconds / peer,
                convertSeconds <= 0.5 * peer ? "met" : "MISSED");
    std::printf("RATIO conversion vs assimp's import of its file   %6.2f (goal: at most 0.25)\n",
                convertSeconds / importSeconds);
    std::printf(
        "peak memory of one conversion: %.1f MiB; 3 x (entries + output) = %.1f MiB; ratio %.2f (goal < 3.00) %s\n",
        peakBytes / mib, budget / mib, peakBytes / static_cast<double>(modelSize + outputSize),
        peakBytes < budget ? "met" : "MISSED");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
