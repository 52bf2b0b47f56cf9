// Every parallel loop of a title load and of a conversion takes its threads from the shared pool:
// once the pool runs, loading a title, converting an actor large enough for every loop to split
// its work (vertex decoding, mesh assembly, array compression, block-compressed textures) as FBX
// and as GLB, and a batch of such actors start no thread of their own, so a batch never puts
// more threads to work than the cores the process may use.
#include <atomic>
#include <cmath>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>

#include "app/batch_convert.h"
#include "app/convert_title.h"
#include "foundation/thread_pool.h"
#include "textures/compressed_dds.h"
#include "titlegen/dds_writer.h"
#include "titlegen/palette_writer.h"

namespace {

std::atomic<int> gThreadsStarted{0};

}  // namespace

// Every thread of this test program, the C++ library's and any library's own, starts here.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (next == nullptr) return EAGAIN;
    ++gThreadsStarted;
    return next(thread, attributes, start, argument);
}

namespace tarvox::exporttest {
namespace {

namespace fs = std::filesystem;

// A skinned grid of side x side vertices on the standard layout.
titlegen::MeshData GridMesh(int side) {
    titlegen::MeshData mesh;
    mesh.layout = SkinnedElements();
    mesh.indexSize = 4;
    mesh.vertices.uvs.resize(2);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(side - 1);
            const float v = static_cast<float>(y) / static_cast<float>(side - 1);
            mesh.vertices.positions.push_back({u, v, 0.1f * std::sin(9.0f * u) * std::cos(5.0f * v)});
            mesh.vertices.normals.push_back({0, 0, 1});
            mesh.vertices.uvs[0].push_back({u, v});
            mesh.vertices.uvs[1].push_back({v, u});
            mesh.vertices.blendIndices.push_back({0, 1, 0, 0});
            mesh.vertices.blendWeights.push_back({1.0f - u, u, 0, 0});
        }
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            const auto a = static_cast<std::uint32_t>(y * side + x);
            const auto c = a + static_cast<std::uint32_t>(side);
            mesh.indices.insert(mesh.indices.end(), {a, a + 1, c + 1, a, c + 1, c});
        }
    mesh.drawCalls = {titlegen::DrawAll(static_cast<std::uint32_t>(side * side), {0, 1, 2})};
    return mesh;
}

// Knight and three copies of it: a model of 90,000 vertices whose material names a DXT5 and an
// uncompressed texture.
std::map<std::string, std::string> LargeTexturedEntries() {
    std::map<std::string, std::string> entries = StandardEntries();
    titlegen::ModelData model;
    model.meshes = {GridMesh(300)};
    model.bones = StandardModelBones();
    titlegen::PaletteData palette;
    palette.materials = {titlegen::MaterialNamed("Skinned")};
    palette.textures = {"Knight_D.dds", "Knight_N.dds"};
    palette.materials[0].parameters = {titlegen::TextureParameter("baseDiffuse", "Knight_D.dds"),
                                       titlegen::TextureParameter("baseNormal", "Knight_N.dds")};
    model.palette = titlegen::WritePalette(palette);
    entries["Knight.dmod"] = ModelBytes(model);
    const titlegen::Image picture = titlegen::GradientImage(256, 256, {230, 20, 40, 255}, {10, 90, 250, 255});
    entries["Knight_D.dds"] = testing::CompressedDds(picture, squish::kDxt5, "DXT5");
    entries["Knight_N.dds"] = titlegen::WriteDdsBgra(picture);
    for (int i = 0; i < 3; ++i) entries["Copy" + std::to_string(i) + ".adr"] = entries["Knight.adr"];
    return entries;
}

ConvertOutcome ConvertTo(const DiskTitle& title, const std::string& path, OutputFormat format) {
    ConvertChoices choices;
    choices.format = format;
    choices.chooseFileName = [&](std::string& fileName) {
        fileName = path;
        return true;
    };
    LogCapture capture;
    return ConvertCommand(title.Sources(), title.Actor("Knight.adr"), choices);
}

TEST(SharedPoolThreads, ALoadConversionsAndABatchStartNoThreadOnceThePoolRuns) {
    // The entries are made first: the test's own DDS compressor may start threads of its own.
    const std::map<std::string, std::string> entries = LargeTexturedEntries();
    const std::string folder = TempPath("pool_threads");
    fs::create_directories(folder + "/batch");
    ThreadPool::Shared();
    const int before = gThreadsStarted.load();

    DiskTitle title;
    std::string error;
    ASSERT_TRUE(title.Load(entries, error)) << error;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ConvertTo(title, folder + "/Knight.fbx", OutputFormat::kFbx), ConvertOutcome::kWritten);
    EXPECT_EQ(ConvertTo(title, folder + "/Knight.glb", OutputFormat::kGlb), ConvertOutcome::kWritten);
    std::vector<ActorLine> actors;
    for (const char* name : {"Knight.adr", "Copy0.adr", "Copy1.adr", "Copy2.adr"}) {
        ASSERT_NE(title.Actor(name), nullptr) << name;
        actors.push_back(*title.Actor(name));
    }
    BatchOptions options;
    std::vector<std::string> reports;
    options.onReport = [&](const BatchReport& report) { reports.push_back(report.line); };
    const BatchSummary summary =
        RunBatch(title.Sources(), PlanBatch(actors, folder + "/batch", OutputFormat::kFbx), options);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(summary.converted, 4u) << ::testing::PrintToString(reports);
    EXPECT_EQ(summary.texturesMissing, 0u);
    EXPECT_EQ(gThreadsStarted.load(), before) << "threads started beside the shared pool's";

    // The count sees a thread started the ordinary way.
    std::thread([] {}).join();
    EXPECT_EQ(gThreadsStarted.load(), before + 1);
}

}  // namespace
}  // namespace tarvox::exporttest
