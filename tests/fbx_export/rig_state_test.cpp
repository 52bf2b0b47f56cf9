// The actor's root node, the bone nodes, the bind pose and the model-to-rig map.
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

#include "fbx_export/export_fixture.h"
#include "fbx_export/fbx_export.h"

namespace tarvox::exporttest {
namespace {

// Checks what InitRig builds, directly on the scene objects and without writing a file.
// InitConvertState has to come first; InitRig then finds a skeleton through the descriptor or the
// selector, hangs a node for each of its bones under the actor's root, adds the bind pose and
// fills the map from model bones to rig bones. The fixture stops before InitRig so that a test can
// still change the descriptor. Bone nodes, pose entries and map values share the rig's bone order:
// Root, Spine, Arm, Hand, Prop.
class RigState : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(StandardInputs(inputs_, error)) << error;
        ASSERT_TRUE(InitConvertState(state_, "Actors\\Knight.adr"));
    }

    // By default the selector is empty, which is enough for an actor that names its own network
    // and set.
    bool Init(const RigSelector& selector = nullptr) { return InitRig(state_, scene_, inputs_, selector); }

    // Needs the root node to exist. The names come in child order, so callers check the order as
    // well as the set of names.
    std::vector<std::string> RootChildren() const {
        std::vector<std::string> names;
        for (int i = 0; i < state_.rootNode->GetChildCount(); ++i)
            names.push_back(state_.rootNode->GetChild(i)->GetName());
        return names;
    }

    ExportInputs inputs_;
    ConvertState state_;
    ActorScene scene_;
};

TEST_F(RigState, RootNodeIsNamedAfterTheActorUnderTheSceneRoot) {
    ASSERT_TRUE(Init());
    ASSERT_NE(state_.rootNode, nullptr);
    EXPECT_STREQ(state_.rootNode->GetName(), "Knight");
    EXPECT_EQ(state_.rootNode->GetParent(), state_.scene->GetRootNode());
    // The actor's root is a skeleton node of its own kind, eRoot, unlike the bones below it, which
    // are limb nodes.
    ASSERT_NE(state_.rootNode->GetSkeleton(), nullptr);
    EXPECT_EQ(state_.rootNode->GetSkeleton()->GetSkeletonType(), fbx::FbxSkeleton::eRoot);
}

TEST_F(RigState, SetNameMatchesSkeletonNamesInAnyCase) {
    for (const char* set : {"combat", "COMBAT", "Combat"}) {
        // A new state and scene for each spelling, because InitRig adds nodes and a pose to the
        // state it is given. The bone count of 5 would not show one clean run if they were shared.
        ConvertState state;
        ActorScene scene;
        ASSERT_TRUE(InitConvertState(state, "Knight.adr"));
        inputs_.descriptor.animSetName.Assign(set);
        ASSERT_TRUE(InitRig(state, scene, inputs_));
        EXPECT_NE(scene.skeleton, nullptr) << set;
        EXPECT_EQ(state.boneNodes.size(), 5u) << set;
    }
}

// Descriptors and models for which no skeleton is built: the root node stands alone, no pose is
// added and the selection is never asked.
struct NoSkeletonCase {
    const char* what;
    // The network file name for the descriptor, with its extension; empty if the actor names none.
    const char* network;
    const char* set;
    // Allows the selector to be asked for a skeleton from elsewhere.
    bool borrow;
    bool modelHasBones;
};

class NoSkeleton : public ::testing::TestWithParam<NoSkeletonCase> {};

// In each row InitRig must succeed: having no skeleton is a normal outcome, and the map, nodes and
// pose are simply not built from one.
TEST_P(NoSkeleton, LeavesTheRootNodeAlone) {
    const NoSkeletonCase& c = GetParam();
    titlegen::ModelData data = StandardModel();
    if (!c.modelHasBones) {
        data.bones.clear();
        // The standard draw call lists bone slots. Once the bones are gone it would refer to bones
        // that do not exist, so it is replaced by one without slots.
        data.meshes[0].drawCalls = {titlegen::DrawAll(4)};
    }
    ExportInputs inputs;
    std::string error;
    ASSERT_TRUE(StandardInputs(inputs, data, error)) << error;
    inputs.descriptor.animationNetworkFileName.Assign(c.network);
    inputs.descriptor.animSetName.Assign(c.set);
    inputs.descriptor.borrowSkeleton = c.borrow;
    ConvertState state;
    ActorScene scene;
    ASSERT_TRUE(InitConvertState(state, "Knight.adr"));
    bool asked = false;
    // Declining means returning true with a null choice. Returning false is different: it makes
    // InitRig fail.
    const RigSelector selector = [&](const Model&, const RigSkeleton*& chosen) {
        asked = true;
        chosen = nullptr;
        return true;
    };
    ASSERT_TRUE(InitRig(state, scene, inputs, selector)) << c.what;
    EXPECT_EQ(scene.skeleton, nullptr) << c.what;
    EXPECT_TRUE(state.boneNodes.empty()) << c.what;
    EXPECT_EQ(state.rootNode->GetChildCount(), 0) << c.what;
    EXPECT_EQ(state.scene->GetPoseCount(), 0) << c.what;
    // The selector is consulted only for a borrowing actor whose model has bones and whose set
    // name is empty. The first row borrows but has no bones, so it expects false; the last row
    // meets all three conditions and expects true.
    EXPECT_EQ(asked, c.borrow && c.modelHasBones && std::string(c.set).empty()) << c.what;
}

// The middle four rows each break one link of the lookup: no set name, no network, a network
// outside the catalog, and a set that the network does not name.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoSkeleton,
    ::testing::Values(NoSkeletonCase{"model without bones", "Knight_Rig.mrn", "combat", true, false},
                      NoSkeletonCase{"network without a set name", "Knight_Rig.mrn", "", false, true},
                      NoSkeletonCase{"set name without a network", "", "combat", false, true},
                      NoSkeletonCase{"network not in the catalog", "Other.mrn", "combat", false, true},
                      NoSkeletonCase{"set the network does not name", "Knight_Rig.mrn", "idle", false, true},
                      NoSkeletonCase{"borrowing, selection declined", "", "", true, true}));

TEST_F(RigState, BorrowingActorTakesTheSelectedSkeleton) {
    inputs_.descriptor.animationNetworkFileName.Assign("");
    inputs_.descriptor.borrowSkeleton = true;
    // Points into the catalog held by inputs_. The scene keeps this very pointer, as the check
    // below shows, so the catalog must outlive the scene and must not be rearranged meanwhile.
    const RigSkeleton* offered = &inputs_.rigs.ValueAt(0).skeletons[0];
    ASSERT_TRUE(Init([&](const Model&, const RigSkeleton*& chosen) {
        chosen = offered;
        return true;
    }));
    EXPECT_EQ(scene_.skeleton, offered);
    EXPECT_EQ(state_.boneNodes.size(), 5u);
}

TEST_F(RigState, SelectorThatStopsFailsTheRigState) {
    inputs_.descriptor.animationNetworkFileName.Assign("");
    inputs_.descriptor.borrowSkeleton = true;
    // False from the selector stops the work, even though a true result without a choice would
    // have been accepted.
    EXPECT_FALSE(Init([](const Model&, const RigSkeleton*&) { return false; }));
}

TEST_F(RigState, TopBonesHangUnderTheRootInRigOrder) {
    ASSERT_TRUE(Init());
    // Root and Prop are the two bones without a parent; Spine, Arm and Hand hang further down and
    // do not appear here.
    EXPECT_EQ(RootChildren(), (std::vector<std::string>{"Root", "Prop"}));
    for (std::size_t i = 0; i < state_.boneNodes.size(); ++i) {
        ASSERT_NE(state_.boneNodes[i]->GetSkeleton(), nullptr);
        EXPECT_EQ(state_.boneNodes[i]->GetSkeleton()->GetSkeletonType(), fbx::FbxSkeleton::eLimbNode);
    }
    // Index 3 is Hand and index 2 is Arm, so nesting is checked as well as the top level.
    EXPECT_EQ(state_.boneNodes[3]->GetParent(), state_.boneNodes[2]);
}

TEST_F(RigState, RotationsBecomeEulerDegrees) {
    ASSERT_TRUE(Init());
    const fbx::FbxDouble3 identity = state_.boneNodes[0]->LclRotation.Get();
    EXPECT_EQ(identity, fbx::FbxDouble3(0, 0, 0));
    const fbx::FbxDouble3 arm = state_.boneNodes[2]->LclRotation.Get();
    // Arm's quarter turn about z must come out as (0, 0, 90) degrees. A tolerance is needed after
    // the conversion from a quaternion, while the unrotated Root is compared exactly.
    EXPECT_NEAR(arm[0], 0.0, 1e-4);
    EXPECT_NEAR(arm[1], 0.0, 1e-4);
    EXPECT_NEAR(arm[2], 90.0, 1e-4);
    EXPECT_EQ(state_.boneNodes[1]->LclTranslation.Get(), fbx::FbxDouble3(0, 1, 0));
}

TEST_F(RigState, BindPoseHoldsTheRootThenEveryBoneWithItsGlobalMatrix) {
    ASSERT_TRUE(Init());
    ASSERT_EQ(state_.scene->GetPoseCount(), 1);
    const fbx::FbxPose* pose = state_.scene->GetPose(0);
    EXPECT_TRUE(pose->IsBindPose());
    EXPECT_STREQ(pose->GetName(), "Knight");
    // One entry for the root node and five for the bones.
    ASSERT_EQ(pose->GetCount(), 6);
    EXPECT_EQ(pose->GetNode(0), state_.rootNode);
    for (int i = 0; i < 5; ++i) {
        // The root takes entry 0, so bone i is found at entry i + 1.
        EXPECT_EQ(pose->GetNode(i + 1), state_.boneNodes[static_cast<std::size_t>(i)]);
        // The matrices are stored as global ones; flagged as local, the same values would be
        // applied relative to the parent.
        EXPECT_FALSE(pose->IsLocalMatrix(i + 1));
        EXPECT_EQ(pose->GetMatrix(i + 1),
                  fbx::FbxMatrix(state_.boneNodes[static_cast<std::size_t>(i)]->EvaluateGlobalTransform()));
    }
}

TEST_F(RigState, ModelBonesMapToTheirRigBonesByNameHash) {
    ASSERT_TRUE(Init());
    // Model bones hand, Spine, Loose; rig bones Root, Spine, Arm, Hand, Prop.
    EXPECT_EQ(scene_.modelToRig, (std::vector<std::int32_t>{3, 1, -1}));
}

TEST(RigStateBones, TwoModelBonesOfOneNameLeaveTheSecondUnmatched) {
    titlegen::ModelData data = StandardModel();
    // The names differ only in case, so they share one hash. The first bone takes rig bone 3 and
    // the second is left at -1, which is not treated as an error.
    data.bones = {titlegen::BoneAt("Hand", 0, 0, 0), titlegen::BoneAt("HAND", 0, 0, 0)};
    ExportInputs inputs;
    std::string error;
    ASSERT_TRUE(StandardInputs(inputs, data, error)) << error;
    ConvertState state;
    ActorScene scene;
    ASSERT_TRUE(InitConvertState(state, "Knight.adr"));
    ASSERT_TRUE(InitRig(state, scene, inputs));
    EXPECT_EQ(scene.modelToRig, (std::vector<std::int32_t>{3, -1}));
}

TEST(RigStateBones, TwoRigBonesClaimingOneModelBoneFail) {
    ExportInputs inputs;
    std::string error;
    ASSERT_TRUE(StandardInputs(inputs, error)) << error;
    titlegen::NetworkData network;
    network.skeletons = {StandardSkeleton(3)};
    // "SPINE" has the same hash as the skeleton's own Spine, so two rig bones now claim model bone
    // 1. Unlike a repeated model bone, this makes InitRig fail.
    network.skeletons[0].bones.push_back({"SPINE", 0, {0, 0, 0, 0}, {0, 0, 0, 1}});
    network.names = {{"Twice", 3}};
    // The rig is added without the extension, while the descriptor refers to it as a .mrn file.
    ASSERT_TRUE(AddRig(inputs.rigs, "Twice_Rig", network));
    inputs.descriptor.animationNetworkFileName.Assign("Twice_Rig.mrn");
    inputs.descriptor.animSetName.Assign("Twice");
    ConvertState state;
    ActorScene scene;
    ASSERT_TRUE(InitConvertState(state, "Knight.adr"));
    EXPECT_FALSE(InitRig(state, scene, inputs));
}

TEST_F(RigState, EveryRigBoneIsReportedOnTheDebuggerOutput) {
    ::testing::internal::CaptureStderr();
    // The capture must already be running, because the lines are written while the bones are set
    // up.
    ASSERT_TRUE(Init());
    const std::string output = ::testing::internal::GetCapturedStderr();
    std::string expected;
    for (const char* name : {"Root", "Spine", "Arm", "Hand", "Prop"}) {
        char line[64];
        // One line per bone in rig order, with the name hash in upper-case hex and no leading
        // zeros. The longest line is 18 characters, well within the 64 available.
        std::snprintf(line, sizeof line, "%s -> %X\n", name, titlegen::PaletteNameHash(name));
        expected += line;
    }
    // An exact match, so any further output on stderr during InitRig fails the test as well.
    EXPECT_EQ(output, expected);
}

}  // namespace
}  // namespace tarvox::exporttest
