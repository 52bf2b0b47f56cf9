// Which skeletons fit a model's bones, and which one a borrowing model gets.
#include <gtest/gtest.h>

#include "app/rig_select.h"
#include "fbx_export/export_fixture.h"

namespace tarvox::exporttest {
namespace {

// Checks when a skeleton fits a model and which skeleton is picked for a model that borrows one.
// Both sides are built in memory from lists of bone names: the model keeps hashes of the names,
// the skeleton keeps the text. The SelectRig tests fill a catalog with rigs that fit or not and
// check two results, the returned flag that says whether to go on and the chosen pointer, which is
// null when no skeleton is used. Expected pointers are taken from the catalog after the last rig
// has been added.
Model ModelWithBones(const std::vector<std::string>& names) {
    Model model;
    for (const std::string& name : names) {
        ModelBone bone;
        bone.nameHash = titlegen::PaletteNameHash(name);
        model.bones.push_back(bone);
    }
    return model;
}

RigSkeleton SkeletonWithBones(const std::vector<std::string>& names, std::uint32_t id = 0) {
    RigSkeleton skeleton;
    skeleton.id = id;
    for (const std::string& name : names) {
        RigBone bone;
        bone.name.Assign(name.c_str());
        skeleton.bones.push_back(std::move(bone));
    }
    return skeleton;
}

// The cases follow one rule: the number of skeleton bones the model names, ignoring case, must
// equal the number of model bones. In the first case ROOT, spine and Head match and Tail does not,
// so 3 equals 3.
TEST(IsSkeletonCompatible, CountsSkeletonBonesThatTheModelNames) {
    const struct {
        std::vector<std::string> model;
        std::vector<std::string> skeleton;
        bool fits;
    } cases[] = {
        {{"Root", "Spine", "Head"}, {"ROOT", "spine", "Head", "Tail"}, true},
        {{"Root", "Spine", "Head"}, {"Root", "Spine"}, false},
        {{"Root"}, {"Root", "root"}, false},  // two matches for one model bone
        {{}, {}, true},
        {{"Root"}, {}, false},
        {{}, {"Root"}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSkeletonCompatible(ModelWithBones(c.model), SkeletonWithBones(c.skeleton)), c.fits)
            << ::testing::PrintToString(c.model) << " / " << ::testing::PrintToString(c.skeleton);
    }
}

class SelectRigTest : public ::testing::Test {
  protected:
    // Rigs in catalog order, each with skeletons that fit the model or not.
    void AddRig(const char* name, std::vector<RigSkeleton> skeletons,
                std::vector<std::pair<const char*, std::uint32_t>> names) {
        Rig* rig = catalog_.FindOrInsert(name);
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_NE(rig, nullptr);
        rig->skeletons = std::move(skeletons);
        for (const auto& [text, id] : names) {
            SkeletonName entry;
            entry.name.Assign(text);
            entry.id = id;
            rig->skeletonNames.push_back(std::move(entry));
        }
    }

    RigSkeleton Fitting(std::uint32_t id) { return SkeletonWithBones({"Root", "Spine", "Head"}, id); }
    // Matches one of the model's three bones, so it does not fit.
    RigSkeleton Unfitting(std::uint32_t id) { return SkeletonWithBones({"Root"}, id); }

    Model model_ = ModelWithBones({"Root", "Spine", "Head"});
    RigCatalog catalog_;
};

TEST_F(SelectRigTest, NoCandidateGivesNoneWithoutAsking) {
    AddRig("A", {Unfitting(1)}, {});
    bool asked = false;
    // Starts at a real skeleton so that the test sees the pointer being cleared; starting from
    // null, an untouched value would pass.
    const RigSkeleton* chosen = &catalog_.ValueAt(0).skeletons[0];
    EXPECT_TRUE(SelectRig(
        model_, catalog_,
        [&](const std::vector<RigCandidate>&) {
            asked = true;
            return RigChoice{RigChoice::kChosen, 0};
        },
        chosen));
    EXPECT_EQ(chosen, nullptr);
    EXPECT_FALSE(asked);
}

TEST_F(SelectRigTest, OneCandidateIsTakenWithoutAsking) {
    AddRig("A", {Unfitting(1), Fitting(2)}, {});
    const RigSkeleton* chosen = nullptr;
    // The chooser can be null because a single candidate is not put to it. The skeleton that does
    // not fit is not counted.
    EXPECT_TRUE(SelectRig(model_, catalog_, nullptr, chosen));
    EXPECT_EQ(chosen, &catalog_.ValueAt(0).skeletons[1]);
}

TEST_F(SelectRigTest, SeveralCandidatesAreOfferedInCatalogOrderWithTheirNames) {
    // Names are matched by id: "Other" belongs to 9, which this rig lacks, so skeleton 4 gets
    // "Body", the first of its two names.
    AddRig("First", {Fitting(4)}, {{"Other", 9}, {"Body", 4}, {"Body_Alias", 4}});
    AddRig("Second", {Unfitting(1), Fitting(2)}, {});
    std::vector<RigCandidate> offered;
    const RigChooser remember = [&](const std::vector<RigCandidate>& candidates) {
        offered = candidates;
        return RigChoice{RigChoice::kChosen, 1};
    };
    const RigSkeleton* chosen = nullptr;
    ASSERT_TRUE(SelectRig(model_, catalog_, remember, chosen));
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_TRUE(offered[0].hasName);
    EXPECT_EQ(offered[0].name, "Body");
    EXPECT_EQ(offered[0].rigName, "First");
    EXPECT_FALSE(offered[1].hasName);
    EXPECT_EQ(offered[1].rigName, "Second");
    // The choice counts candidates, not rigs or skeletons: candidate 1 is the second skeleton of
    // the second rig, behind one that does not fit.
    EXPECT_EQ(chosen, &catalog_.ValueAt(1).skeletons[1]);
}

TEST_F(SelectRigTest, ChooserOutcomes) {
    AddRig("First", {Fitting(4)}, {});
    AddRig("Second", {Fitting(5)}, {});
    // Two candidates make 0 and 1 the valid picks. An index of 2 is treated like declining: the
    // conversion goes on without a skeleton.
    const struct {
        const char* what;
        RigChoice choice;
        bool goesOn;
        bool choosesSecond;
    } cases[] = {
        {"declined (Cancel)", {RigChoice::kDeclined, 0}, true, false},
        {"picked outside the list", {RigChoice::kChosen, 2}, true, false},
        {"stopped", {RigChoice::kStop, 0}, false, false},
        {"picked the second", {RigChoice::kChosen, 1}, true, true},
    };
    for (const auto& c : cases) {
        const RigSkeleton* chosen = nullptr;
        const bool goesOn = SelectRig(
            model_, catalog_, [&](const std::vector<RigCandidate>&) { return c.choice; }, chosen);
        EXPECT_EQ(goesOn, c.goesOn) << c.what;
        EXPECT_EQ(chosen, c.choosesSecond ? &catalog_.ValueAt(1).skeletons[0] : nullptr) << c.what;
    }
}

}  // namespace
}  // namespace tarvox::exporttest
