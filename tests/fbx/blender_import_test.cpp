// The written file imported by Blender in background mode: armature, skin, UVs, materials.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "fbx/fbx.h"
#include "fbx/skinned_scene.h"

namespace tarvox::fbx {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Walks PATH by hand and returns the first entry that holds an executable of that name, or an
// empty string when PATH is unset or nothing matches. SetUp relies on the empty result to tell
// that Blender cannot be run.
std::string FindOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return "";
    std::string all = path;
    std::size_t start = 0;
    // The bound is inclusive and a missing colon is clamped to the length, so the last entry is
    // handled like the others. For "/usr/bin:/bin", 13 characters, end is 8 and then 13, after
    // which start is 14 and the loop stops.
    while (start <= all.size()) {
        const std::size_t end = std::min(all.find(':', start), all.size());
        const fs::path candidate = fs::path(all.substr(start, end - start)) / program;
        // An empty entry, as between two colons, has end equal to start and is skipped.
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return "";
}

json Vec(double x, double y, double z) { return json::array({x, y, z}); }

// Derives the expected import from the same recipe the scene is built from, so a changed recipe
// changes both sides together. Keys such as "armature", "positions" and "uvs" are left out when
// the recipe has nothing for them.
json Expectations(const test::SceneRecipe& recipe) {
    json result = json::object();
    json bones = json::array();
    for (std::size_t b = 0; b < recipe.bones.size(); ++b) {
        // Heads are the translation of the bone's global transform, not its offset from the
        // parent.
        const FbxVector4 head = test::RecipeBoneGlobal(recipe, static_cast<int>(b)).GetT();
        // A negative parent index marks a root and becomes null. Wrapping both branches in json
        // gives the conditional a single type.
        bones.push_back(
            {{"name", recipe.bones[b].name},
             {"parent", recipe.bones[b].parent < 0 ? json(nullptr) : json(recipe.bones[recipe.bones[b].parent].name)},
             {"head", Vec(head[0], head[1], head[2])}});
    }
    json meshes = json::array();
    for (const test::MeshRecipe& m : recipe.meshes) {
        json mesh = {{"name", m.name}, {"vertex_count", m.points.size()}};
        if (!recipe.bones.empty()) mesh["armature"] = recipe.actor;
        for (const FbxVector4& p : m.points) mesh["positions"].push_back(Vec(p[0], p[1], p[2]));
        for (const FbxVector4& n : m.normals) mesh["normals"].push_back(Vec(n[0], n[1], n[2]));
        // Set to an array up front so that a mesh without UVs states an empty list; push_back
        // alone would leave the key missing. The same holds for the empty "vertex_groups" object
        // below.
        mesh["uv_layers"] = json::array();
        for (std::size_t k = 0; k < m.uvs.size(); ++k) {
            // Layer names count from one: UV set 0 is expected as "UVChannel_1".
            const std::string name = "UVChannel_" + std::to_string(k + 1);
            mesh["uv_layers"].push_back(name);
            for (const FbxVector2& uv : m.uvs[k]) mesh["uvs"][name].push_back(json::array({uv[0], uv[1]}));
        }
        mesh["materials"] =
            json::array({{{"name", m.name}, {"diffuse", Vec(m.diffuse[0], m.diffuse[1], m.diffuse[2])}}});
        mesh["vertex_groups"] = json::object();
        // Weights are regrouped by bone name as [point, weight] pairs. A bone without weights gets
        // no key, and w.bone must be a valid index into recipe.bones.
        for (const auto& w : m.weights)
            mesh["vertex_groups"][recipe.bones[w.bone].name].push_back(json::array({w.point, w.weight}));
        meshes.push_back(mesh);
    }
    if (!recipe.bones.empty()) result["armature"] = {{"name", recipe.actor}, {"bones", bones}, {"exact", true}};
    result["meshes"] = meshes;
    return result;
}

struct RunResult {
    // Stays -1 when the pipe cannot be opened, which no normal exit status can equal.
    int exitCode = -1;
    std::string output;
};

RunResult RunBlender(const std::string& blender, const fs::path& fbx, const fs::path& expect) {
    const std::string script = std::string(TARVOX_SOURCE_DIR) + "/tests/fbx/blender_import_check.py";
    // Blender leaves what follows "--" to the script, and --factory-startup keeps the user's own
    // settings out of the result. Merging stderr into stdout puts script errors into the text that
    // failing tests print.
    const std::string command = "'" + blender + "' -b --factory-startup --python '" + script + "' -- '" + fbx.string() +
                                "' '" + expect.string() + "' 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> chunk;
    std::size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) result.output.append(chunk.data(), n);
    // The output is read to its end before pclose, so Blender is not cut off while still writing.
    // pclose returns a wait status, which has to be decoded; death by a signal gives -1.
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class BlenderImport : public ::testing::Test {
  protected:
    void SetUp() override {
        blender_ = FindOnPath("blender");
        // A failed assertion here skips the test body, but TearDown still runs, with dir_ still
        // empty.
        ASSERT_FALSE(blender_.empty()) << "blender is not on PATH: the Blender import check cannot run";
        // Process id and test name together keep tests that run in parallel out of each other's
        // directories.
        dir_ = fs::temp_directory_path() / ("tarvox_fbx_blender_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        recipe_ = test::SkinnedSceneRecipe();
        // Expectations does not read this list, so the empty cluster must not change the vertex
        // groups expected from the weights.
        recipe_.meshes[0].emptyClusterBones = {2};
        WriteScene();
    }
    // Builds a scene from the current recipe_ and writes it to knight.fbx. A test that edits
    // recipe_ has to call this again, or Blender would import the file SetUp wrote.
    void WriteScene() {
        test::BuiltScene built(recipe_);
        FbxExporter* exporter = FbxExporter::Create(built.manager, "");
        ASSERT_TRUE(exporter->Initialize((dir_ / "knight.fbx").c_str(), -1, built.manager->GetIOSettings()))
            << exporter->GetStatus().GetErrorString();
        ASSERT_TRUE(exporter->Export(built.scene)) << exporter->GetStatus().GetErrorString();
        exporter->Destroy();
    }
    void TearDown() override {
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }

    RunResult Check(const json& expect) {
        const fs::path path = dir_ / "expect.json";
        // The temporary stream closes at the end of this statement, so the whole JSON is on disk
        // before Blender starts.
        std::ofstream(path) << expect.dump(1);
        return RunBlender(blender_, dir_ / "knight.fbx", path);
    }

    std::string blender_;
    fs::path dir_;
    test::SceneRecipe recipe_;
};

TEST_F(BlenderImport, FindsTheArmatureSkinUVsAndMaterials) {
    const RunResult r = Check(Expectations(recipe_));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Blender can exit with 0 even after a script has raised an exception, so the closing message
    // is required as well.
    EXPECT_NE(r.output.find("BLENDER IMPORT CHECK: OK"), std::string::npos) << r.output;
}

// An actor without a skeleton: the root node alone above unskinned meshes.
TEST_F(BlenderImport, ImportsMeshesWithoutASkeleton) {
    recipe_.bones.clear();
    for (auto& m : recipe_.meshes) {
        // Weights refer to bones by index, so they have to go along with the bones; Expectations
        // would otherwise index an empty list.
        m.weights.clear();
        m.emptyClusterBones.clear();
    }
    WriteScene();
    json expect = Expectations(recipe_);
    expect["armature_absent"] = true;
    const RunResult r = Check(expect);
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// The check must notice what it is there to notice.
TEST_F(BlenderImport, ReportsAMismatch) {
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
        const char* expectedText;
    };
    // The expectations are spoiled and the exported file stays correct. Each new value has to
    // differ from the recipe's, as "UVChannel_3" does where the second layer is "UVChannel_2".
    const Case cases[] = {
        {"weight", [](json& e) { e["meshes"][0]["vertex_groups"]["Hips"][0][1] = 0.5; }, "weight"},
        {"bone rest position", [](json& e) { e["armature"]["bones"][1]["head"][0] = 0.5; }, "rests at"},
        {"UV layer name", [](json& e) { e["meshes"][0]["uv_layers"][1] = "UVChannel_3"; }, "UV layers"},
        {"diffuse colour", [](json& e) { e["meshes"][0]["materials"][0]["diffuse"][2] = 1.0; }, "diffuse"},
    };
    json spoiled = Expectations(recipe_);
    // The four faults go into one document to need just one Blender run, so the script has to
    // carry on past its first mismatch for all four texts to appear.
    for (const Case& c : cases) c.spoil(spoiled);
    const RunResult r = Check(spoiled);
    // Exactly 1 is wanted, since -1 would mean that Blender did not run or was killed.
    EXPECT_EQ(r.exitCode, 1) << r.output;
    for (const Case& c : cases)
        EXPECT_NE(r.output.find(c.expectedText), std::string::npos) << c.what << "\n" << r.output;
}

}  // namespace
}  // namespace tarvox::fbx
