// Ownership, hierarchy, layers, polygons, skins and poses of the scene graph.
#include <gtest/gtest.h>

#include "fbx/fbx.h"

namespace tarvox::fbx {
namespace {

// Gives each test a manager and a scene of its own, so nothing carries over between tests. The
// tests keep plain pointers and delete nothing; destroying the manager ends the life of what they
// created.
class SceneGraph : public ::testing::Test {
  protected:
    void SetUp() override {
        manager_ = FbxManager::Create();
        ASSERT_NE(manager_, nullptr);
        scene_ = FbxScene::Create(manager_, "Tarvox");
        ASSERT_NE(scene_, nullptr);
    }
    void TearDown() override { manager_->Destroy(); }
    FbxNode* Node(const char* name) { return FbxNode::Create(scene_, name); }

    FbxManager* manager_ = nullptr;
    FbxScene* scene_ = nullptr;
};

TEST_F(SceneGraph, CreateNeedsAContainer) {
    // The cast picks the overload, as a bare nullptr would not say which container is meant.
    EXPECT_EQ(FbxNode::Create(static_cast<FbxObject*>(nullptr), "x"), nullptr);
    EXPECT_EQ(FbxScene::Create(static_cast<FbxManager*>(nullptr), "x"), nullptr);
    EXPECT_EQ(FbxLayerElementUV::Create(nullptr, "UVChannel_1"), nullptr);
    FbxNode* node = Node("a");
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetName(), "a");
    EXPECT_NE(node->GetUniqueID(), Node("b")->GetUniqueID());
    // Turned into a std::string so that the characters are compared and not two pointers.
    EXPECT_EQ(scene_->GetName(), std::string("Tarvox"));
}

// Builds the chain root, a, b, c and then tries the links that would break the tree. A refused
// call must leave everything as it was; an accepted one takes the child away from its old parent.
TEST_F(SceneGraph, AddChildRefusesCyclesAndMovesNodes) {
    FbxNode* a = Node("a");
    FbxNode* b = Node("b");
    FbxNode* c = Node("c");
    ASSERT_TRUE(scene_->GetRootNode()->AddChild(a));
    ASSERT_TRUE(a->AddChild(b));
    ASSERT_TRUE(b->AddChild(c));
    struct Case {
        FbxNode* parent;
        FbxNode* child;
        const char* why;
    };
    // Putting a under c would close the loop a, b, c, a; putting it under b closes a shorter one.
    // The scene root may not become a child at all.
    const Case refused[] = {{a, nullptr, "null"},
                            {a, a, "itself"},
                            {c, a, "an ancestor"},
                            {b, a, "its parent"},
                            {a, scene_->GetRootNode(), "the scene root"}};
    for (const Case& r : refused) EXPECT_FALSE(r.parent->AddChild(r.child)) << r.why;
    // Shows that the refused calls did not detach a on the way.
    EXPECT_EQ(a->GetParent(), scene_->GetRootNode());
    ASSERT_TRUE(a->AddChild(c));  // moves c from b to a, after b
    EXPECT_EQ(b->GetChildCount(), 0);
    ASSERT_EQ(a->GetChildCount(), 2);
    EXPECT_EQ(a->GetChild(0), b);
    EXPECT_EQ(a->GetChild(1), c);
    EXPECT_EQ(c->GetParent(), a);
    EXPECT_EQ(a->GetChild(2), nullptr);
}

// SetNodeAttribute returns the attribute the node had before. Null can therefore mean that there
// was none or that the call was refused, and the getters have to tell the two apart.
TEST_F(SceneGraph, AnAttributeBelongsToOneNode) {
    FbxSkeleton* bone = FbxSkeleton::Create(scene_, "bone");
    bone->SetSkeletonType(FbxSkeleton::eLimbNode);
    FbxNode* a = Node("a");
    FbxNode* b = Node("b");
    EXPECT_EQ(a->SetNodeAttribute(bone), nullptr);
    // Refused, since the bone already belongs to a; the next line shows that b got nothing.
    EXPECT_EQ(b->SetNodeAttribute(bone), nullptr);
    EXPECT_EQ(b->GetNodeAttribute(), nullptr);
    EXPECT_EQ(a->GetSkeleton(), bone);
    EXPECT_EQ(a->GetMesh(), nullptr);
    FbxMesh* mesh = FbxMesh::Create(scene_, "mesh");
    // Replacing the bone hands it back and frees it from its node, which is why b can take it
    // further down.
    EXPECT_EQ(a->SetNodeAttribute(mesh), bone);
    EXPECT_EQ(bone->GetNode(), nullptr);
    EXPECT_EQ(a->GetMesh(), mesh);
    EXPECT_EQ(b->SetNodeAttribute(bone), nullptr);
    EXPECT_EQ(b->GetSkeleton(), bone);
}

// A new element goes to the first layer that has none of its kind. Normals and materials thus
// share layer 0, and only the second set of normals opens layer 1.
TEST_F(SceneGraph, ElementsFillLayerZeroFirst) {
    FbxMesh* mesh = FbxMesh::Create(scene_, "Mesh_0");
    EXPECT_EQ(mesh->GetLayer(0), nullptr);
    FbxLayerElementNormal* normals = mesh->CreateElementNormal();
    ASSERT_NE(normals, nullptr);
    ASSERT_EQ(mesh->GetLayerCount(), 1);
    EXPECT_EQ(mesh->GetLayer(0)->GetNormals(), normals);
    FbxLayerElementMaterial* materials = mesh->CreateElementMaterial();
    EXPECT_EQ(mesh->GetLayer(0)->GetMaterials(), materials);
    EXPECT_EQ(materials->GetMappingMode(), FbxLayerElement::eAllSame);
    EXPECT_EQ(mesh->GetLayerCount(), 1);
    FbxLayerElementNormal* second = mesh->CreateElementNormal();
    EXPECT_EQ(mesh->GetLayerCount(), 2);
    EXPECT_EQ(mesh->GetLayer(1)->GetNormals(), second);
    // Returns the index of the new layer, 2 here because layers 0 and 1 exist.
    EXPECT_EQ(mesh->CreateLayer(), 2);
    EXPECT_EQ(mesh->GetLayer(3), nullptr);
    EXPECT_EQ(mesh->GetLayer(-1), nullptr);

    FbxMesh* other = FbxMesh::Create(scene_, "Mesh_1");
    FbxLayerElementUV* foreign = FbxLayerElementUV::Create(other, "UVChannel_1");
    // The element was created for another mesh, so the layer must not take it.
    mesh->GetLayer(0)->SetUVs(foreign, FbxLayerElement::eTextureDiffuse);
    EXPECT_EQ(mesh->GetLayer(0)->GetUVs(), nullptr) << "a layer took another mesh's element";
}

// The first polygon ends up with corners 0, 2, 1 and the second with corner 3 alone, which makes 2
// polygons and 4 corners. Starting a polygon while one is open closes the open one.
TEST_F(SceneGraph, PolygonsCloseAndDropEmptyOnes) {
    FbxMesh* mesh = FbxMesh::Create(scene_, "Mesh_0");
    mesh->InitControlPoints(4);
    mesh->AddPolygon(0);  // outside a polygon: ignored
    mesh->BeginPolygon();
    mesh->AddPolygon(0);
    mesh->AddPolygon(2);
    mesh->AddPolygon(-1);  // ignored
    mesh->AddPolygon(1);
    mesh->BeginPolygon();  // closes the first
    mesh->AddPolygon(3);
    mesh->EndPolygon();
    mesh->BeginPolygon();
    mesh->EndPolygon();  // empty: dropped
    ASSERT_EQ(mesh->GetPolygonCount(), 2);
    EXPECT_EQ(mesh->GetPolygonSize(0), 3);
    EXPECT_EQ(mesh->GetPolygonVertex(0, 1), 2);
    EXPECT_EQ(mesh->GetPolygonSize(1), 1);
    // A corner or polygon index outside the range gives -1, which no stored corner can be, as
    // negative ones are ignored.
    EXPECT_EQ(mesh->GetPolygonVertex(1, 1), -1);
    EXPECT_EQ(mesh->GetPolygonVertex(2, 0), -1);
    mesh->BeginPolygon();
    mesh->AddPolygon(1);  // left open: not a polygon yet
    // The open polygon and its corner are left out of the counts until it is closed, so these stay
    // at 2 and 4.
    EXPECT_EQ(mesh->GetPolygonCount(), 2);
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 4);
    EXPECT_EQ(mesh->GetPolygonSize(1), 1);
    mesh->SetControlPointAt(FbxVector4(1, 2, 3), 3);
    mesh->SetControlPointAt(FbxVector4(9, 9, 9), 4);  // outside: ignored
    EXPECT_EQ(mesh->GetControlPointAt(3), FbxVector4(1, 2, 3));
    EXPECT_EQ(mesh->GetControlPointsCount(), 4);
}

// Polygons added in one step follow those added corner by corner, stored as the file holds
// them; a negative corner or an open polygon adds nothing.
TEST_F(SceneGraph, PolygonsAddedInOneStep) {
    FbxMesh* mesh = FbxMesh::Create(scene_, "Mesh_0");
    mesh->BeginPolygon();
    mesh->AddPolygon(5);
    EXPECT_FALSE(mesh->AddPolygons(1, 3, [](int, int k) { return k; }));  // a polygon is open
    mesh->EndPolygon();
    // The function is asked for the corner k of polygon p, both counted from 0 within this call:
    // the corners are 0, 1, 2 and 3, 4, 5. The mesh has no control points here, so corners are not
    // checked against their number.
    ASSERT_TRUE(mesh->AddPolygons(2, 3, [](int p, int k) { return 3 * p + k; }));
    // Only the very last corner is negative, yet the valid ones before it must not stay behind
    // either.
    EXPECT_FALSE(mesh->AddPolygons(2, 3, [](int p, int k) { return p == 1 && k == 2 ? -1 : 0; }));
    EXPECT_FALSE(mesh->AddPolygons(1, 0, [](int, int) { return 0; }));
    ASSERT_EQ(mesh->GetPolygonCount(), 3);
    EXPECT_EQ(mesh->GetPolygonSize(0), 1);
    EXPECT_EQ(mesh->GetPolygonSize(2), 3);
    EXPECT_EQ(mesh->GetPolygonVertex(2, 2), 5);
    // The last corner of each polygon is stored as -(corner + 1), so 5 becomes -6 and 2 becomes
    // -3. The sign marks where a polygon ends without a separate list of sizes.
    EXPECT_EQ(mesh->FilePolygonVertices(), (std::vector<int>{-6, 0, 1, -3, 3, 4, -6}));
    // A refused call is reported by its return value alone and does not mark the mesh as failed.
    EXPECT_FALSE(mesh->Failed());
}

// Enough polygons to be written on several threads: every one lands in its place, and a
// negative corner far from the first run still adds nothing.
TEST_F(SceneGraph, ManyPolygonsAddedInOneStep) {
    constexpr int kCount = 200000;
    FbxMesh* mesh = FbxMesh::Create(scene_, "Mesh_0");
    mesh->BeginPolygon();
    mesh->AddPolygon(5);
    mesh->EndPolygon();
    // The negative corner sits in polygon 199993. Afterwards the mesh must again hold just the one
    // polygon and the one corner it had before.
    EXPECT_FALSE(mesh->AddPolygons(kCount, 3, [](int p, int k) { return p == kCount - 7 && k == 1 ? -1 : p; }));
    EXPECT_EQ(mesh->GetPolygonCount(), 1);
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 1);
    ASSERT_TRUE(mesh->AddPolygons(kCount, 3, [](int p, int k) { return 3 * p + k; }));
    ASSERT_EQ(mesh->GetPolygonCount(), kCount + 1);
    const std::vector<int>& corners = mesh->FilePolygonVertices();
    ASSERT_EQ(corners.size(), std::size_t{3} * kCount + 1);
    // Collected in one flag, so that an error does not print hundreds of thousands of messages.
    bool inPlace = true;
    for (int p = 0; p < kCount; ++p) {
        // The single corner added first takes slot 0, so polygon p starts at 1 + 3p. For p = 2
        // that is slot 7, holding 6, 7 and -9. For the same reason its index in the mesh is p + 1.
        const std::size_t at = 1 + std::size_t{3} * static_cast<std::size_t>(p);
        inPlace = inPlace && corners[at] == 3 * p && corners[at + 1] == 3 * p + 1 && corners[at + 2] == -(3 * p + 3);
        inPlace = inPlace && mesh->GetPolygonSize(p + 1) == 3 && mesh->GetPolygonVertex(p + 1, 0) == 3 * p;
    }
    EXPECT_TRUE(inPlace);
}

// Points appended in one step follow those added one by one and are set in place.
TEST_F(SceneGraph, ClusterPointsAppendedInOneStep) {
    FbxCluster* cluster = FbxCluster::Create(scene_, "");
    cluster->AddControlPointIndex(7, 0.5);
    // Returns the index of the first new point, 1 because one point was there before. New points
    // start with index 0, as slot 1 shows below, since only slot 2 is set.
    ASSERT_EQ(cluster->AppendControlPoints(2), 1);
    cluster->MutableControlPointIndices()[2] = 9;
    cluster->MutableControlPointWeights()[2] = 0.25;
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 3);
    EXPECT_EQ(cluster->GetControlPointIndices()[0], 7);
    EXPECT_EQ(cluster->GetControlPointIndices()[1], 0);
    EXPECT_EQ(cluster->GetControlPointIndices()[2], 9);
    EXPECT_EQ(cluster->GetControlPointWeights()[2], 0.25);
    EXPECT_FALSE(cluster->Failed());
    // A negative count adds nothing, returns -1 and, unlike a refused AddPolygons, marks the
    // object as failed. The points already there are kept.
    EXPECT_EQ(cluster->AppendControlPoints(-1), -1);
    EXPECT_TRUE(cluster->Failed());
    EXPECT_EQ(cluster->GetControlPointIndicesCount(), 3);
}

// A cluster belongs to one skin and a skin to one mesh. Adding the skin again to its own mesh
// returns the index it already has, 0, without a second entry, while another mesh gets -1.
TEST_F(SceneGraph, SkinsAndClustersBelongToOneOwner) {
    FbxMesh* a = FbxMesh::Create(scene_, "a");
    FbxMesh* b = FbxMesh::Create(scene_, "b");
    FbxSkin* skin = FbxSkin::Create(scene_, "");
    FbxSkin* otherSkin = FbxSkin::Create(scene_, "");
    FbxCluster* cluster = FbxCluster::Create(scene_, "");
    EXPECT_TRUE(skin->AddCluster(cluster));
    EXPECT_FALSE(otherSkin->AddCluster(cluster));
    EXPECT_FALSE(skin->AddCluster(nullptr));
    EXPECT_EQ(a->AddDeformer(skin), 0);
    EXPECT_EQ(a->AddDeformer(skin), 0);
    EXPECT_EQ(a->GetDeformerCount(), 1);
    EXPECT_EQ(b->AddDeformer(skin), -1);
    EXPECT_EQ(skin->GetGeometry(), a);
    cluster->AddControlPointIndex(-1, 1.0);  // ignored
    cluster->AddControlPointIndex(2, 0.5);
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 1);
    EXPECT_EQ(cluster->GetControlPointIndices()[0], 2);
    EXPECT_EQ(cluster->GetControlPointWeights()[0], 0.5);
}

// Add returns the index of the node's entry, or -1 for a null node. For a node already held the
// last argument decides: true keeps the stored matrix, false replaces it. The count stays 1 either
// way.
TEST_F(SceneGraph, APoseHoldsEachNodeOnce) {
    FbxPose* pose = FbxPose::Create(scene_, "pose");
    FbxNode* n = Node("n");
    FbxAMatrix first, second;
    second.SetT(FbxVector4(1, 0, 0));
    EXPECT_EQ(pose->Add(nullptr, FbxMatrix(first)), -1);
    EXPECT_EQ(pose->Add(n, FbxMatrix(first), false, true), 0);
    EXPECT_EQ(pose->Add(n, FbxMatrix(second), false, true), 0);
    EXPECT_EQ(pose->GetMatrix(0), FbxMatrix(first)) << "multiple bind poses keep the first matrix";
    EXPECT_EQ(pose->Add(n, FbxMatrix(second), false, false), 0);
    EXPECT_EQ(pose->GetMatrix(0), FbxMatrix(second));
    EXPECT_EQ(pose->GetCount(), 1);
    EXPECT_TRUE(scene_->AddPose(pose));
    // The scene refuses a pose it already holds, so the count below stays at 1.
    EXPECT_FALSE(scene_->AddPose(pose));
    EXPECT_EQ(scene_->GetPoseCount(), 1);
}

TEST_F(SceneGraph, SettingsAndUnitsKeepWhatIsSet) {
    FbxIOSettings* settings = FbxIOSettings::Create(manager_, "IOSRoot");
    manager_->SetIOSettings(settings);
    EXPECT_EQ(manager_->GetIOSettings(), settings);
    // Nothing was set under this name, so the second argument comes back as the default.
    EXPECT_TRUE(settings->GetBoolProp("Export|AdvOptGrp|Fbx|Material", true));
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|EMBEDDED", false);
    // The default passed is the opposite of the stored value, so false can only come from
    // SetBoolProp.
    EXPECT_FALSE(settings->GetBoolProp("Export|AdvOptGrp|Fbx|EMBEDDED", true));
    scene_->GetGlobalSettings().SetSystemUnit(FbxSystemUnit(100.0, 1.0));
    EXPECT_EQ(scene_->GetGlobalSettings().GetSystemUnit().GetScaleFactor(), 100.0);
    EXPECT_EQ(scene_->GetGlobalSettings().GetSystemUnit().GetMultiplier(), 1.0);
}

}  // namespace
}  // namespace tarvox::fbx
