/*
 * Checks how a skeleton is looked up by name: the name leads to an id and the id to a skeleton.
 * The first test uses a parsed network, the second a Rig filled by hand with duplicates that show
 * which match is taken.
 */
#include <gtest/gtest.h>

#include "gamedata/rig_fixture.h"

namespace tarvox {
namespace {

TEST(FindSkeleton, ByNameWithoutRegardToCase) {
    Rig rig;
    ASSERT_TRUE(test::Parse(rig, titlegen::WriteNetwork(test::TwoSkeletonNetwork())));
    struct Case {
        const char* name;
        int expectedId;  // -1: none
    };
    // "Bod" and "Body_LOD_2" show that a name must match in full, neither as a prefix nor as an
    // extension.
    const Case cases[] = {{"body_lod", 3}, {"BODY", 5}, {"Body", 5}, {"Bod", -1}, {"Body_LOD_2", -1}, {"", -1}};
    for (const Case& c : cases) {
        const RigSkeleton* skeleton = FindSkeleton(rig, c.name);
        if (c.expectedId < 0) {
            EXPECT_EQ(skeleton, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(skeleton, nullptr) << c.name;
        EXPECT_EQ(skeleton->id, std::uint32_t(c.expectedId)) << c.name;
    }
    EXPECT_EQ(FindSkeleton(rig, nullptr), nullptr);
}

TEST(FindSkeleton, FirstNameAndFirstSkeletonWin) {
    Rig rig;
    rig.skeletons.resize(3);
    rig.skeletons[0].id = 4;
    rig.skeletons[1].id = 8;
    rig.skeletons[2].id = 8;
    rig.skeletonNames.resize(3);
    rig.skeletonNames[0].name.Assign("Combat");
    rig.skeletonNames[0].id = 8;
    rig.skeletonNames[1].name.Assign("COMBAT");
    rig.skeletonNames[1].id = 4;
    rig.skeletonNames[2].name.Assign("Orphan");
    rig.skeletonNames[2].id = 99;
    // "Combat" comes before "COMBAT", so id 8 is used rather than 4, and of the two skeletons with
    // id 8 the first is returned.
    EXPECT_EQ(FindSkeleton(rig, "combat"), &rig.skeletons[1]);
    // The first entry of a name decides, even when its id has no skeleton.
    EXPECT_EQ(FindSkeleton(rig, "orphan"), nullptr);
    EXPECT_EQ(FindSkeletonName(rig, 4), &rig.skeletonNames[1]);
    EXPECT_EQ(FindSkeletonName(rig, 5), nullptr);
}

}  // namespace
}  // namespace tarvox
