// The demo title is what the demo shows: its parts must fit together the way the tool reads
// them (discovery, title load, descriptors, models, materials and skeletons).
#include <gtest/gtest.h>

#include <filesystem>

#include "app/init_game_data.h"
#include "app/log.h"
#include "formats/formats.h"
#include "gamedata/pack_test_support.h"
#include "titlegen/demo_content.h"
#include "titlegen/demo_descriptors.h"

namespace tarvox {
namespace {

struct NoTitleBoxLimit final : ITitleBox {
    bool AddTitle(const char* title, int index) override {
        titles.emplace_back(title, index);
        return true;
    }
    std::vector<std::pair<std::string, int>> titles;
};

std::string BaseName(const std::string& path) {
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    return name.substr(0, name.rfind('.'));
}

bool Fits(const Model& model, const RigSkeleton& skeleton) {
    size_t matches = 0;
    for (const RigBone& bone : skeleton.bones) {
        const uint32_t hash = UpperNameHash(bone.name.Text());
        for (const ModelBone& modelBone : model.bones)
            if (modelBone.nameHash == hash) {
                ++matches;
                break;
            }
    }
    return matches == model.bones.size();
}

class DemoTitle : public ::testing::Test {
 protected:
    void SetUp() override {
        previous_ = SetLogSink([this](const std::string& line) { log_.push_back(line); });
        std::string error;
        ASSERT_TRUE(titlegen::WriteDemoInstall(root_.Path(), error)) << error;
        ASSERT_TRUE(DiscoverTitles(root_.File("userdata").c_str(), discovery_, &box_,
                                   [this](const std::string& line) { log_.push_back(line); }));
    }
    void TearDown() override { SetLogSink(previous_); }

    packtest::ScratchFolder root_;
    TitleDiscovery discovery_;
    NoTitleBoxLimit box_;
    GameData data_;
    SortedActorList actors_;
    std::vector<std::string> log_;
    LogSink previous_;
};

TEST_F(DemoTitle, DiscoveryFindsTheInstallAndTheTitleLoads) {
    EXPECT_EQ(box_.titles, (std::vector<std::pair<std::string, int>>{{"Corvane", 0}, {"Skarn Test", 5}}));
    ASSERT_EQ(discovery_.titleToLoad, 0);
    EXPECT_EQ(std::string(discovery_.installFolders[0].Text()).substr(discovery_.installFolders[0].Length() - 16),
              "\\install\\Corvane");

    ASSERT_TRUE(InitGameData(data_, 0, discovery_.installFolders, actors_));
    EXPECT_EQ(log_.back(), "Loaded materials_3.xml.");
    std::vector<std::string> names;
    for (const ActorLine& line : actors_.Lines()) names.push_back(line.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Guard.adr", "Hero.adr", "Hero_Crimson.adr", "Lantern.adr", "Supply_Crate.adr"}));
    std::vector<std::string> rigs;
    for (uint32_t i = 0; i < data_.rigs.Count(); ++i) rigs.push_back(data_.rigs.KeyAt(i).Text());
    EXPECT_EQ(rigs, (std::vector<std::string>{"Hero_Rig", "Soldier_Rig", "Lantern_Rig"}));

    // The title without packs fails the way a wrong install does.
    GameData other;
    SortedActorList otherActors;
    EXPECT_FALSE(InitGameData(other, 5, discovery_.installFolders, otherActors));
    EXPECT_EQ(log_.back(), "Failed to read materials_3.xml.");
}

TEST_F(DemoTitle, EveryActorsModelMaterialsAndSkeletonFit) {
    ASSERT_TRUE(InitGameData(data_, 0, discovery_.installFolders, actors_));
    for (const titlegen::DemoActor& demo : titlegen::DemoActors()) {
        SCOPED_TRACE(demo.name);
        ByteBuffer bytes;
        ASSERT_TRUE(data_.store.ReadEntry(demo.name.c_str(), bytes));
        ActorRuntime actor;
        ASSERT_TRUE(ParseActorRuntime(actor, bytes));
        ASSERT_TRUE(data_.store.ReadEntry(actor.fileName.Text(), bytes));
        Model model;
        MaterialPalette palette;
        ASSERT_TRUE(ReadModel(model, bytes, palette));
        if (!actor.paletteName.Empty()) {
            ByteBuffer paletteBytes;
            ASSERT_TRUE(data_.store.ReadEntry(actor.paletteName.Text(), paletteBytes));
            palette = MaterialPalette{};
            ByteReader reader(paletteBytes);
            ASSERT_TRUE(ReadPalette(palette, reader));
        }
        ASSERT_EQ(palette.materials.size(), model.meshes.size());

        // Each mesh's streams have the strides its material's "normal" layout gives them.
        for (size_t m = 0; m < model.meshes.size(); ++m) {
            const MaterialDefinition* definition = FindMaterialDefinition(data_.materials, palette.materials[m].definitionHash);
            ASSERT_NE(definition, nullptr) << m;
            const InputLayout* layout = nullptr;
            for (uint32_t s = 0; s < definition->drawStyleCount; ++s)
                if (std::string(definition->drawStyles[s].name.Text()) == "normal") layout = definition->drawStyles[s].inputLayout;
            ASSERT_NE(layout, nullptr) << m;
            ASSERT_EQ(layout->streamCount, model.meshes[m].streams.size()) << m;
            for (const VertexStream& stream : model.meshes[m].streams)
                EXPECT_EQ(stream.stride, layout->streamStrides[stream.streamIndex]) << m;
        }

        size_t fitting = 0;
        for (uint32_t r = 0; r < data_.rigs.Count(); ++r)
            for (const RigSkeleton& skeleton : data_.rigs.ValueAt(r).skeletons) fitting += Fits(model, skeleton) ? 1 : 0;
        if (!demo.network.empty()) {
            const Rig* rig = FindRig(data_.rigs, BaseName(actor.animationNetworkFileName.Text()).c_str());
            ASSERT_NE(rig, nullptr);
            const RigSkeleton* skeleton = FindSkeleton(*rig, actor.animSetName.Text());
            ASSERT_NE(skeleton, nullptr);
            EXPECT_TRUE(Fits(model, *skeleton));
        } else if (actor.borrowSkeleton) {
            EXPECT_EQ(fitting, 2u);
        } else {
            EXPECT_TRUE(model.bones.empty());
        }
        DestroyModel(model);
    }
}

}  // namespace
}  // namespace tarvox
