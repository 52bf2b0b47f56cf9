// The whole conversion of one large skinned actor with four 2048 x 2048 DXT1 textures (read the
// entries, decode the mesh, build the scene, decode the textures and write them as PNG files,
// write the model) against the time assimp needs to import the file written plus the time
// ImageMagick's convert needs to turn the same four DDS files into PNG files, and the
// conversion's peak memory. The conversion runs in a process of its own so that its peak is
// not mixed with the generator's or the importer's.
//
//   bench_convert            generate, convert in a child process, import with assimp, report
//   bench_convert --convert ASSETS OUT.fbx RUNS   (the child)
//   bench_convert --write-title FOLDER            writes the title into FOLDER/assets, to profile
//   bench_convert --convert-model ASSETS OUT.fbx RUNS   only the conversions without textures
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
#include "bench_actor_title.h"
#include "fbx_export/fbx_export.h"
#include "gamedata/listing.h"
#include "scene/scene_build.h"

namespace {

using namespace tarvox;
using namespace tarvox::benchtitle;

// Keep this above 1: ConvertChild prints its breakdown only for more than one run, and main names
// each child's text file after its run count.
constexpr int kRuns = 3;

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
    LoadedTitle title;
    if (!LoadTitle(assets, title)) return 1;
    const ActorLine* actor = title.actor;
    const ConvertSources sources = title.Sources();
    ConvertChoices choices;
    choices.chooseFileName = [&](std::string& fileName) {
        fileName = output;
        return true;
    };
    double best = 1e30;
    const std::filesystem::path textures = std::filesystem::path(output).parent_path() / "textures";
    for (int run = 0; run < runs; ++run) {
        // Each run writes its pictures and its model afresh, as a first conversion does: a model
        // file written over an old one costs the file system more (on ext4 the replacing rename
        // starts writing the new file out at once, about 4 ms for this one).
        std::error_code ec;
        std::filesystem::remove_all(textures, ec);
        std::filesystem::remove(output, ec);
        const auto start = std::chrono::steady_clock::now();
        if (ConvertCommand(sources, actor, choices) != ConvertOutcome::kWritten) return 1;
        best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
    }
    std::fprintf(stderr, "CONVERT_SECONDS %.6f\n", best);
    // The model alone, as --no-textures converts it.
    if (runs > 1) {
        choices.exportTextures = false;
        double model = 1e30;
        for (int run = 0; run < runs; ++run) {
            std::error_code ec;
            std::filesystem::remove(output, ec);
            const auto start = std::chrono::steady_clock::now();
            if (ConvertCommand(sources, actor, choices) != ConvertOutcome::kWritten) return 1;
            model = std::min(model, Seconds(std::chrono::steady_clock::now() - start));
        }
        std::fprintf(stderr, "MODEL_SECONDS %.6f\n", model);
    }
    if (runs > 1) PrintBreakdown(sources, output);
    return 0;
}

// Only the model's conversion, `runs` times, for a profiler to look at.
int ConvertModelOnly(const char* assets, const char* output, int runs) {
    LoadedTitle title;
    if (!LoadTitle(assets, title)) return 1;
    ConvertChoices choices;
    choices.exportTextures = false;
    choices.chooseFileName = [&](std::string& fileName) {
        fileName = output;
        return true;
    };
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        std::error_code ec;
        std::filesystem::remove(output, ec);
        const auto start = std::chrono::steady_clock::now();
        if (ConvertCommand(title.Sources(), title.actor, choices) != ConvertOutcome::kWritten) return 1;
        best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
    }
    std::fprintf(stderr, "MODEL_SECONDS %.6f\n", best);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--convert") == 0) {
        return ConvertChild(argv[2], argv[3], std::atoi(argv[4]));
    }
    if (argc == 5 && std::strcmp(argv[1], "--convert-model") == 0) {
        return ConvertModelOnly(argv[2], argv[3], std::atoi(argv[4]));
    }
    if (argc == 3 && std::strcmp(argv[1], "--write-title") == 0) {
        std::size_t modelSize = 0;
        std::size_t textureSize = 0;
        std::filesystem::create_directories(argv[2]);
        return WriteTitle((std::filesystem::path(argv[2]) / "assets").string(), modelSize, textureSize) ? 0 : 1;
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
    double modelSeconds = 0;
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
                std::sscanf(line, "MODEL_SECONDS %lf", &modelSeconds);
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
    std::printf("RATIO conversion with textures vs import + convert %6.2f (goal: at most 0.50)\n",
                convertSeconds / peer);
    std::printf("conversion without textures (--no-textures): %.3f s (best of %d)\n", modelSeconds, kRuns);
    std::printf("RATIO conversion vs assimp's import of its file   %6.2f (goal: at most 0.25)\n",
                modelSeconds / importSeconds);
    std::printf(
        "peak memory of one conversion: %.1f MiB; 3 x (entries + output) = %.1f MiB; ratio %.2f (goal < 3.00) %s\n",
        peakBytes / mib, budget / mib, peakBytes / static_cast<double>(modelSize + outputSize),
        peakBytes < budget ? "met" : "MISSED");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
