// The conversion of the benchmarks' large actor (bench_actor_title.h) to glTF binary, with its
// pictures embedded and without textures, each against the time assimp needs to import the .glb
// file written, and each conversion's peak memory against the model entry (with the texture
// entries when they go in) and the output. Each conversion runs in a process of its own so that
// its peak is not mixed with the generator's or the importer's.
//
//   bench_convert_glb            generate, convert in child processes, import with assimp, report
//   bench_convert_glb --convert ASSETS OUT.glb RUNS [--no-textures]   (the child)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifdef TARVOX_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif

#include "app/convert_command.h"
#include "bench_actor_title.h"
#include "gamedata/listing.h"

namespace {

using namespace tarvox;
using namespace tarvox::benchtitle;

constexpr int kRuns = 3;

// The child: load the title, convert `runs` times, print the best time.
int ConvertChild(const char* assets, const char* output, int runs, bool textures) {
    LoadedTitle title;
    if (!LoadTitle(assets, title)) return 1;
    const ActorLine* actor = title.actor;
    const ConvertSources sources = title.Sources();
    ConvertChoices choices;
    choices.format = OutputFormat::kGlb;
    choices.exportTextures = textures;
    choices.chooseFileName = [&](std::string& fileName) {
        fileName = output;
        return true;
    };
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (ConvertCommand(sources, actor, choices) != ConvertOutcome::kWritten) return 1;
        best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
    }
    std::fprintf(stderr, "CONVERT_SECONDS %.6f\n", best);
    // The high-water mark of this program alone: it starts afresh at exec, unlike the peak the
    // parent sees, which counts the pages the fork shared before it.
    if (FILE* in = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, in))
            if (std::strncmp(line, "VmHWM:", 6) == 0) std::fprintf(stderr, "PEAK_KB %s", line + 6);
        std::fclose(in);
    }
    return 0;
}

// What the child processes measured of one output.
struct ChildRuns {
    double convertSeconds = 0;
    double peakBytes = 0;
    std::string breakdown;
};

// One conversion in a fresh process gives the peak memory (repeated conversions in one process
// would add the allocator's fragmentation); a second child gives the best time.
bool RunChildren(const char* self, const std::string& assets, const std::string& output, bool textures,
                 ChildRuns& result) {
    for (const int runs : {1, kRuns}) {
        const std::string timeFile = output + ".child_" + std::to_string(runs) + ".txt";
        // What is printed so far must not go out a second time from the child's copy of the buffer.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            std::freopen(timeFile.c_str(), "w", stderr);
            std::freopen("/dev/null", "w", stdout);
            const std::string runText = std::to_string(runs);
            ::execl("/proc/self/exe", self, "--convert", assets.c_str(), output.c_str(), runText.c_str(),
                    textures ? nullptr : "--no-textures", nullptr);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "bench_convert_glb: the conversion to %s failed\n", output.c_str());
            return false;
        }
        if (runs == 1) result.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
        if (FILE* in = std::fopen(timeFile.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, in)) {
                std::sscanf(line, "CONVERT_SECONDS %lf", &result.convertSeconds);
                double peakKb = 0;
                if (runs == 1 && std::sscanf(line, "PEAK_KB %lf", &peakKb) == 1) result.peakBytes = peakKb * 1024.0;
                if (std::strncmp(line, "BREAKDOWN ", 10) == 0) result.breakdown = line + 10;
            }
            std::fclose(in);
        }
    }
    return true;
}

// The best of kRuns imports of the file by assimp; negative when assimp cannot read it.
double ImportSeconds(const std::string& path) {
    double best = 1e30;
#ifdef TARVOX_HAVE_ASSIMP
    for (int run = 0; run < kRuns; ++run) {
        Assimp::Importer importer;
        const auto start = std::chrono::steady_clock::now();
        const aiScene* scene = importer.ReadFile(path, 0);
        best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
        if (scene == nullptr || scene->mNumMeshes == 0 || scene->mMeshes[0]->mNumBones == 0) {
            std::fprintf(stderr, "bench_convert_glb: assimp cannot read %s: %s\n", path.c_str(),
                         importer.GetErrorString());
            return -1;
        }
    }
#else
    std::printf("assimp is not installed: the import is not timed\n");
#endif
    return best;
}

// The glTF binary conversion against assimp's import of the .glb file it wrote.
bool ReportGlb(const char* self, const std::string& assets, const std::filesystem::path& folder,
               std::size_t entriesSize, bool textures) {
    const std::string output = (folder / (textures ? "Bench.glb" : "Bench_plain.glb")).string();
    ChildRuns runs;
    if (!RunChildren(self, assets, output, textures, runs)) return false;
    const double importSeconds = ImportSeconds(output);
    if (importSeconds < 0) return false;
    const double outputSize = static_cast<double>(std::filesystem::file_size(output));
    const double mib = 1024.0 * 1024.0;
    const double budget = 3.0 * (static_cast<double>(entriesSize) + outputSize);
    std::printf("== glTF binary, %s\n", textures ? "pictures embedded" : "without textures (--no-textures)");
    std::printf("output: %.1f MiB\n", outputSize / mib);
    std::printf("conversion (read, decode, build%s, write): %.3f s (best of %d)\n", textures ? ", textures" : "",
                runs.convertSeconds, kRuns);
    std::printf("assimp import of the written .glb:       %.3f s (best of %d)\n", importSeconds, kRuns);
    std::printf("RATIO glb conversion vs assimp's import of its file %6.2f (goal: at most 0.25) %s\n",
                runs.convertSeconds / importSeconds, runs.convertSeconds <= 0.25 * importSeconds ? "met" : "MISSED");
    std::printf(
        "peak memory of one conversion: %.1f MiB; 3 x (entries + output) = %.1f MiB; ratio %.2f (goal < 3.00) %s\n",
        runs.peakBytes / mib, budget / mib, runs.peakBytes / (budget / 3.0),
        runs.peakBytes < budget ? "met" : "MISSED");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "--convert") == 0) {
        const bool textures = argc == 5 || std::strcmp(argv[5], "--no-textures") != 0;
        return ConvertChild(argv[2], argv[3], std::atoi(argv[4]), textures);
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tarvox_bench_convert_glb_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string assets = (folder / "assets").string();
    std::size_t modelSize = 0;
    std::size_t textureSize = 0;
    if (!WriteTitle(assets, modelSize, textureSize)) return 1;

    // Both times suffer when other work shares the machine, the conversion's threads the most.
    double load[3] = {0, 0, 0};
    if (FILE* in = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(in, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = load[1] = load[2] = 0;
        std::fclose(in);
    }
    std::printf("actor: %d vertices, %d triangles, %d bones, 2 UV sets, normals, 4 DXT1 textures of %ux%u\n",
                kGrid * kGrid, 2 * (kGrid - 1) * (kGrid - 1), kBones, kTextureEdge, kTextureEdge);
    std::printf("machine: %u cores, load average %.2f %.2f %.2f\n", std::thread::hardware_concurrency(), load[0],
                load[1], load[2]);
    const bool measured = ReportGlb(argv[0], assets, folder, modelSize + textureSize, true) &&
                          ReportGlb(argv[0], assets, folder, modelSize, false);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return measured ? 0 : 1;
}
