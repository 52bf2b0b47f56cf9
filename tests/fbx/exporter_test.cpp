// The exporter's file handling and the scene faults the writer refuses to lay out.
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

#include "fbx/fbx.h"
#include "fbx/skinned_scene.h"

namespace tarvox::fbx {
namespace {

namespace fs = std::filesystem;

// Gives each test a directory of its own, a freshly built scene and an exporter made from that
// scene's manager. The tests call Initialize themselves, because the path and the state of the
// directory beforehand are what they vary.
class Exporter : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tarvox_fbx_exporter_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        built_ = std::make_unique<test::BuiltScene>(test::SkinnedSceneRecipe());
        exporter_ = FbxExporter::Create(built_->manager, "");
        ASSERT_NE(exporter_, nullptr);
        // The byte comparison with the memory writer depends on both sides getting the same
        // options.
        exporter_->SetWriteOptions(test::FixedTimeOptions());
    }
    void TearDown() override {
        // The exporter is not destroyed here: some tests have already called Destroy and left the
        // pointer set, so a second call would reach a destroyed object.
        built_.reset();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path dir_;
    std::unique_ptr<test::BuiltScene> built_;
    FbxExporter* exporter_ = nullptr;
};

TEST_F(Exporter, WritesTheSameBytesAsTheMemoryWriter) {
    const fs::path path = dir_ / "knight.fbx";
    // Old content at the target makes the comparison below also prove that the file was replaced,
    // not appended to.
    std::ofstream(path) << "an older file, replaced once the new one is complete";
    const int format = built_->manager->GetIOPluginRegistry()->GetNativeWriterFormat();
    ASSERT_TRUE(exporter_->Initialize(path.c_str(), format, built_->manager->GetIOSettings()))
        << exporter_->GetStatus().GetErrorString();
    EXPECT_TRUE(exporter_->SetFileExportVersion("FBX201200", FbxSceneRenamer::eNone));
    ASSERT_TRUE(exporter_->Export(built_->scene)) << exporter_->GetStatus().GetErrorString();
    // Destroying the exporter first means the file is read back only after the exporter is done
    // with it.
    exporter_->Destroy();
    EXPECT_FALSE(fs::exists(dir_ / "knight.fbx.part"));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<unsigned char> memory;
    std::string error;
    ASSERT_TRUE(
        WriteFbxScene(*built_->scene, built_->manager->GetIOSettings(), test::FixedTimeOptions(), memory, error));
    EXPECT_EQ(file, memory);
}

TEST_F(Exporter, RefusesBadArgumentsWithAReason) {
    struct Case {
        std::string name;
        int format;
    };
    // Each case has one thing wrong: an empty name, a directory that does not exist, and a format
    // number that is refused although its path is usable.
    const Case cases[] = {{"", -1}, {(dir_ / "missing" / "x.fbx").string(), -1}, {(dir_ / "x.fbx").string(), 7}};
    for (const Case& c : cases) {
        EXPECT_FALSE(exporter_->Initialize(c.name.c_str(), c.format)) << c.name;
        EXPECT_TRUE(exporter_->GetStatus().Error());
        EXPECT_STRNE(exporter_->GetStatus().GetErrorString(), "") << c.name;
    }
    EXPECT_FALSE(exporter_->Initialize(nullptr));
    // No Initialize has succeeded so far, so Export has no target and must say so by returning
    // false.
    EXPECT_FALSE(exporter_->Export(built_->scene)) << "exported without a file";
    EXPECT_FALSE(exporter_->SetFileExportVersion("FBX201400"));
    // This path lies in an existing directory, so a refused Initialize could have created the
    // file; it must not.
    EXPECT_FALSE(fs::exists(dir_ / "x.fbx"));
}

// A file that already has the target's name plus ".part" belongs to someone else. The exporter
// must neither overwrite nor remove it, and still has to deliver the target.
TEST_F(Exporter, LeavesAnUnrelatedPartFileAlone) {
    const fs::path path = dir_ / "knight.fbx";
    std::ofstream(dir_ / "knight.fbx.part") << "someone else's";
    ASSERT_TRUE(exporter_->Initialize(path.c_str()));
    ASSERT_TRUE(exporter_->Export(built_->scene)) << exporter_->GetStatus().GetErrorString();
    std::ifstream in(dir_ / "knight.fbx.part");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "someone else's");
    // The size shows that a real scene arrived at the target, not an empty or barely started file.
    EXPECT_GT(fs::file_size(path), 1000u);
}

TEST_F(Exporter, LeavesNoFileWhenNothingIsWritten) {
    const fs::path path = dir_ / "dropped.fbx";
    ASSERT_TRUE(exporter_->Initialize(path.c_str()));
    exporter_->Destroy();
    // Looking at the whole directory catches a leftover under whatever temporary name was used,
    // not just the target.
    EXPECT_TRUE(fs::is_empty(dir_)) << "a file was left behind";
}

TEST_F(Exporter, KeepsAnExistingFileWhenTheSceneCannotBeWritten) {
    const fs::path path = dir_ / "broken.fbx";
    std::ofstream(path) << "earlier";
    FbxMesh* mesh = built_->meshNodes[1]->GetMesh();
    // Adds a triangle with corners 0, 1 and 4, where 3 is the last valid index.
    mesh->BeginPolygon();
    mesh->AddPolygon(0);
    mesh->AddPolygon(1);
    mesh->AddPolygon(4);  // the mesh has four points
    mesh->EndPolygon();
    // Initialize succeeds because it is not given the scene; the bad corner can only surface in
    // Export.
    ASSERT_TRUE(exporter_->Initialize(path.c_str()));
    EXPECT_FALSE(exporter_->Export(built_->scene));
    // The reason has to name the mesh, so that a user can find the fault in a scene with several.
    EXPECT_NE(std::string(exporter_->GetStatus().GetErrorString()).find("Mesh_1"), std::string::npos)
        << exporter_->GetStatus().GetErrorString();
    std::ifstream in(path);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "earlier");
    // Destroy has not been called yet, so the failed Export itself must have cleaned up.
    EXPECT_FALSE(fs::exists(dir_ / "broken.fbx.part"));
}

// Every fault yields false and a reason naming what is wrong, instead of a file readers reject.
TEST(SceneFaults, AreRefusedWithAReason) {
    // Each case damages a sound scene through spoil and gives a fragment that the writer's reason
    // must contain.
    struct Case {
        const char* what;
        std::function<void(test::BuiltScene&)> spoil;
        const char* reasonMentions;
    };
    auto mesh0 = [](test::BuiltScene& b) { return b.meshNodes[0]->GetMesh(); };
    // The cast is unchecked, so the recipe's first mesh must have a skin as its first deformer.
    // mesh0 is captured by copy, which keeps this lambda independent of the other's lifetime.
    auto firstCluster = [mesh0](test::BuiltScene& b) {
        return static_cast<FbxSkin*>(mesh0(b)->GetDeformer(0))->GetCluster(0);
    };
    // The cases capture the helpers above by reference, so the table must not outlive this
    // function.
    const Case cases[] = {
        {"cluster index past the points", [&](test::BuiltScene& b) { firstCluster(b)->AddControlPointIndex(8, 1.0); },
         "control point 8"},
        {"cluster without link", [&](test::BuiltScene& b) { firstCluster(b)->SetLink(nullptr); }, "links to no node"},
        {"cluster linking outside the scene",
         [&](test::BuiltScene& b) { firstCluster(b)->SetLink(FbxNode::Create(b.scene, "loose")); }, "links to no node"},
        {"too few normals", [&](test::BuiltScene& b) { mesh0(b)->GetElementNormal()->GetDirectArray().Resize(7); },
         "normal element"},
        {"UV index past the values",
         [&](test::BuiltScene& b) {
             FbxLayerElementUV* uv = mesh0(b)->GetLayer(1)->GetUVs();
             // The index array only counts in this mode. The loop then adds 0, 1, 2, 3, 4, 8, 6,
             // 7, so a single entry points past the values.
             uv->SetReferenceMode(FbxLayerElement::eIndexToDirect);
             for (int i = 0; i < 8; ++i) uv->GetIndexArray().Add(i == 5 ? 8 : i);
         },
         "indexes past"},
        {"material index per polygon missing",
         [&](test::BuiltScene& b) { mesh0(b)->GetElementMaterial()->SetMappingMode(FbxLayerElement::eByPolygon); },
         "material element"},
        {"polygon corners past the points far into a large mesh: the first is named",
         [&](test::BuiltScene& b) {
             // Polygon 60000 has 12 at its three corners and polygon 130000 has 9; the others use
             // 0, 1, 2. The reason must name 12, the first in polygon order, so a check that
             // splits the mesh into parts may not report whichever part fails first.
             mesh0(b)->AddPolygons(150000, 3, [](int p, int k) { return p == 60000 ? 12 : p == 130000 ? 9 : k; });
         },
         "control point 12 of"},
        {"pose node outside the scene",
         [](test::BuiltScene& b) { b.scene->GetPose(0)->Add(FbxNode::Create(b.scene, "loose"), FbxMatrix()); }, "pose"},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case keeps one fault from hiding or causing the next.
        test::BuiltScene built(test::SkinnedSceneRecipe());
        c.spoil(built);
        std::vector<unsigned char> bytes;
        std::string error;
        // Calls the memory writer directly, so a refusal here comes from the scene and not from
        // file handling.
        EXPECT_FALSE(WriteFbxScene(*built.scene, nullptr, test::FixedTimeOptions(), bytes, error)) << c.what;
        EXPECT_NE(error.find(c.reasonMentions), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
}  // namespace tarvox::fbx
