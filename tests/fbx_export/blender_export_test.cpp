// The standard actor as Blender imports it: armature, bone heads, vertex groups with their
// weights, UV layers, normals and the yellow material. Fails where Blender is not installed
// (`./tarvox setup` installs it).
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

#include "fbx_export/export_fixture.h"

namespace tarvox::exporttest {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The exit code and the printed text both come from RunBlenderScript, which merges stderr into the
// text, so a failing assertion shows Python errors too. exitCode is not touched when the process
// cannot be started.
std::string RunBlender(const std::string& blender, const std::string& fbx, const std::string& expect, int& exitCode) {
    return RunBlenderScript(blender, std::string(TARVOX_SOURCE_DIR) + "/tests/fbx/blender_import_check.py", fbx, expect,
                            exitCode);
}

TEST(BlenderImport, StandardActorKeepsItsRigSkinUvsAndMaterial) {
    const std::string blender = FindBlender();
    ASSERT_FALSE(blender.empty()) << "blender is not on PATH: the Blender import check cannot run";

    // Vertex 1 splits its weight between Hand and Spine.
    titlegen::ModelData model = StandardModel();
    // The slots index StandardModelBones: 0 is "hand" and 1 is "Spine". The expected groups below
    // use the rig's spelling, "Hand".
    model.meshes[0].vertices.blendIndices[1] = {0, 1, 0, 0};
    model.meshes[0].vertices.blendWeights[1] = {0.5f, 0.5f, 0, 0};
    ExportInputs inputs;
    std::string error;
    ASSERT_TRUE(StandardInputs(inputs, model, error)) << error;
    const std::string path = TempPath("Knight.fbx");
    ASSERT_EQ(ExportScene("Actors\\Knight.adr", inputs, path), "");

    // Heads are global positions composed from the local ones in StandardSkeleton. Arm sits at (1,
    // 1, 0) and turns 90 degrees about z, so Hand's offset (1, 0, 0) becomes (0, 1, 0) and its
    // head lands at (1, 2, 0).
    const json bones = json::array({
        {{"name", "Root"}, {"parent", nullptr}, {"head", {0, 0, 0}}},
        {{"name", "Spine"}, {"parent", "Root"}, {"head", {0, 1, 0}}},
        {{"name", "Arm"}, {"parent", "Spine"}, {"head", {1, 1, 0}}},
        {{"name", "Hand"}, {"parent", "Arm"}, {"head", {1, 2, 0}}},
        {{"name", "Prop"}, {"parent", nullptr}, {"head", {5, 0, 0}}},
    });
    json positions = json::array();
    json normals = json::array();
    json uv1 = json::array();
    json uv2 = json::array();
    for (const titlegen::Vec3f& p : model.meshes[0].vertices.positions) {
        positions.push_back({p.x, p.y, p.z});
        normals.push_back({0, 0, 1});
        // V is expected flipped against the model: corner (1, 0) has (1, 0) in set 0 and must
        // arrive as (1, 1). Set 1 holds (y, x), so the same corner gives (0, 0) there.
        uv1.push_back({p.x, 1.0f - p.y});
        uv2.push_back({p.y, 1.0f - p.x});
    }
    // Vertex 1 is listed in both groups with 0.5, the others in Hand alone with 1.0. Loose has no
    // rig bone and must not appear.
    const json expect = {
        {"armature", {{"name", "Knight"}, {"bones", bones}, {"exact", true}}},
        {"meshes", json::array({{{"name", "Mesh_0"},
                                 {"vertex_count", 4},
                                 {"positions", positions},
                                 {"normals", normals},
                                 {"uv_layers", {"UVChannel_1", "UVChannel_2"}},
                                 {"uvs", {{"UVChannel_1", uv1}, {"UVChannel_2", uv2}}},
                                 {"materials", json::array({{{"name", "Mesh_0"}, {"diffuse", {1.0, 1.0, 0.0}}}})},
                                 {"vertex_groups",
                                  {{"Hand", json::array({{0, 1.0}, {1, 0.5}, {2, 1.0}, {3, 1.0}})},
                                   {"Spine", json::array({{1, 0.5}})}}},
                                 {"armature", "Knight"}}})},
    };
    const std::string expectPath = fs::path(path).parent_path() / "expect.json";
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // Blender reads it.
    std::ofstream(expectPath) << expect.dump(1);
    // Stays -1 if Blender never starts, which fails the check below.
    int exitCode = -1;
    const std::string output = RunBlender(blender, path, expectPath, exitCode);
    EXPECT_EQ(exitCode, 0) << output;
    // Blender can exit with 0 although its Python script raised an error, so the script's own
    // success line is required as well.
    EXPECT_NE(output.find("BLENDER IMPORT CHECK: OK"), std::string::npos) << output;
}

}  // namespace
}  // namespace tarvox::exporttest
