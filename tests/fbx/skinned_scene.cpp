/*
 * Supplies a small skinned test scene in two forms: a recipe of plain numbers and the scene graph
 * built from it. SkinnedSceneRecipe fills in bones, meshes and weights, and BuiltScene turns a
 * recipe into nodes, skeletons, a bind pose, meshes, skins and materials. RecipeBoneGlobal works
 * out a bone's global transform from the recipe alone, without the nodes, so the two can be
 * compared. BuiltScene links all bones before it evaluates a global transform, because the pose
 * and the clusters depend on the finished hierarchy.
 */
#include "fbx/skinned_scene.h"

#include <cmath>
#include <numbers>

namespace tarvox::fbx::test {
namespace {

// Expects an axis of length 1, as the slanted one of Hand_L is: 0.6 squared plus 0.8 squared is 1.
// The angle is halved and turned into radians in one step by dividing by 360.
FbxQuaternion AxisAngle(double x, double y, double z, double degrees) {
    const double h = degrees * std::numbers::pi / 360.0;
    return FbxQuaternion(x * std::sin(h), y * std::sin(h), z * std::sin(h), std::cos(h));
}

// The quaternion is stored in the order x, y, z, w.
BoneRecipe Bone(const char* name, int parent, double tx, double ty, double tz, const FbxQuaternion& q) {
    return BoneRecipe{name, parent, {tx, ty, tz}, {q[0], q[1], q[2], q[3]}};
}

}  // namespace

SceneRecipe SkinnedSceneRecipe() {
    SceneRecipe s;
    // Parents are indices into this list, with -1 for a bone without one. Hips and Prop are both
    // such bones. Weights use the same indices, so moving a bone means changing both.
    s.bones = {
        Bone("Hips", -1, 0.0, 1.0, 0.0, AxisAngle(0, 1, 0, 30)),
        Bone("Spine", 0, 0.0, 0.5, 0.0, AxisAngle(1, 0, 0, 20)),
        Bone("Head", 1, 0.0, 0.4, 0.1, FbxQuaternion(0, 0, 0, 1)),
        Bone("Arm_L", 1, 0.3, 0.3, 0.0, AxisAngle(0, 0, 1, -45)),
        Bone("Hand_L", 3, 0.4, 0.0, 0.0, AxisAngle(0.6, 0.0, 0.8, 70)),
        Bone("Prop", -1, 1.0, 0.0, -0.5, FbxQuaternion(0, 0, 0, 1)),
    };

    MeshRecipe body;
    body.name = "Mesh_0";
    // The bits of i pick the corner of a box: bit 0 chooses x, bit 1 y and bit 2 z. Point 5 is
    // therefore (0.25, 0.8, 0.2).
    for (int i = 0; i < 8; ++i)
        body.points.emplace_back((i & 1) ? 0.25 : -0.25, (i & 2) ? 1.8 : 0.8, (i & 4) ? 0.2 : -0.2);
    body.triangles = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                      2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    // Normals point away from the centre of the box at (0, 1.3, 0), where 1.3 lies halfway between
    // 0.8 and 1.8. No point is at the centre, so the length is not zero; it is about 0.594 for all
    // eight.
    for (const FbxVector4& p : body.points) {
        const double len = std::sqrt(p[0] * p[0] + (p[1] - 1.3) * (p[1] - 1.3) + p[2] * p[2]);
        body.normals.emplace_back(p[0] / len, (p[1] - 1.3) / len, p[2] / len, 0.0);
    }
    body.uvs.resize(2);
    // Two different UV sets, so that a mix-up of channels is visible: point 4 gets (0.5, 0.75) in
    // the first and (0.5, 0.45) in the second.
    for (int i = 0; i < 8; ++i) {
        body.uvs[0].emplace_back(0.125 * i, 1.0 - 0.0625 * i);
        body.uvs[1].emplace_back(0.5, 0.25 + 0.05 * i);
    }
    // Points 0-3 follow the hips, 4-7 blend spine and arm; the hand gets one point.
    body.weights = {{0, 0, 1.0}, {0, 1, 1.0}, {0, 2, 0.75}, {1, 2, 0.25}, {0, 3, 1.0}, {1, 4, 0.5},
                    {3, 4, 0.5}, {1, 5, 0.6}, {3, 5, 0.4},  {1, 6, 1.0},  {3, 7, 0.3}, {4, 7, 0.7}};

    // No normals are given, so this mesh is built without a normal element. All its points follow
    // bone 5 alone, which gives a skin with a single cluster.
    MeshRecipe prop;
    prop.name = "Mesh_1";
    prop.points = {{0.9, 0.0, -0.6, 1.0}, {1.1, 0.0, -0.6, 1.0}, {1.1, 0.2, -0.4, 1.0}, {0.9, 0.2, -0.4, 1.0}};
    prop.triangles = {0, 1, 2, 0, 2, 3};
    prop.uvs = {{{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}};
    prop.weights = {{5, 0, 1.0}, {5, 1, 1.0}, {5, 2, 1.0}, {5, 3, 1.0}};
    prop.diffuse = FbxDouble3(0.25, 0.5, 1.0);

    s.meshes = {body, prop};
    return s;
}

// Multiplies the parent's global transform by the local one, up to the bone with parent -1; the
// parents must not form a loop. For Spine, the offset (0, 0.5, 0) is unchanged by the turn of Hips
// about Y, so it ends up at (0, 1.5, 0).
FbxAMatrix RecipeBoneGlobal(const SceneRecipe& recipe, int bone) {
    const BoneRecipe& b = recipe.bones[bone];
    FbxAMatrix local;
    local.SetTQS(FbxVector4(b.t[0], b.t[1], b.t[2]), FbxQuaternion(b.q[0], b.q[1], b.q[2], b.q[3]),
                 FbxVector4(1, 1, 1));
    return b.parent < 0 ? local : RecipeBoneGlobal(recipe, b.parent) * local;
}

BuiltScene::BuiltScene(const SceneRecipe& recipe) {
    manager = FbxManager::Create();
    scene = FbxScene::Create(manager, "Tarvox");
    manager->SetIOSettings(FbxIOSettings::Create(manager, "IOSRoot"));
    FbxDocumentInfo* info = FbxDocumentInfo::Create(manager, "SceneInfo");
    info->mTitle = "Tarvox export";
    info->mSubject = "Model exported by Tarvox";
    info->mAuthor = "Tarvox.exe";
    info->mRevision = "1.0";
    scene->SetDocumentInfo(info);
    // The scale factor counts centimetres per unit, so 100 makes one unit a metre.
    const FbxSystemUnit metre(100.0, 1.0);
    scene->GetGlobalSettings().SetSystemUnit(metre);
    scene->GetGlobalSettings().SetOriginalSystemUnit(metre);

    FbxSkeleton* rootAttr = FbxSkeleton::Create(scene, recipe.actor.c_str());
    rootAttr->SetSkeletonType(FbxSkeleton::eRoot);
    root = FbxNode::Create(scene, recipe.actor.c_str());
    root->SetNodeAttribute(rootAttr);
    FbxPose* pose = FbxPose::Create(scene, recipe.actor.c_str());
    scene->GetRootNode()->AddChild(root);

    for (const BoneRecipe& b : recipe.bones) {
        FbxSkeleton* attr = FbxSkeleton::Create(scene, b.name.c_str());
        attr->SetSkeletonType(FbxSkeleton::eLimbNode);
        FbxNode* node = FbxNode::Create(scene, b.name.c_str());
        node->SetNodeAttribute(attr);
        // Used only to turn the quaternion into XYZ angles in degrees, the form in which a node
        // keeps its rotation.
        FbxAMatrix m;
        m.SetQ(FbxQuaternion(b.q[0], b.q[1], b.q[2], b.q[3]));
        node->LclTranslation.Set(FbxDouble3(b.t[0], b.t[1], b.t[2]));
        node->LclRotation.Set(m.GetR());
        bones.push_back(node);
    }
    // A second pass, so that a bone may name a parent that comes later in the list. Bones without
    // a parent go under the actor's root node.
    for (std::size_t i = 0; i < recipe.bones.size(); ++i)
        (recipe.bones[i].parent < 0 ? root : bones[recipe.bones[i].parent])->AddChild(bones[i]);
    pose->SetIsBindPose(true);
    // Taken only now that the bones are linked; earlier, a global transform would lack the
    // parents' share.
    pose->Add(root, FbxMatrix(root->EvaluateGlobalTransform()), false, true);
    for (FbxNode* bone : bones) pose->Add(bone, FbxMatrix(bone->EvaluateGlobalTransform()), false, true);
    scene->AddPose(pose);

    for (const MeshRecipe& ms : recipe.meshes) {
        FbxMesh* mesh = FbxMesh::Create(scene, ms.name.c_str());
        mesh->InitControlPoints(static_cast<int>(ms.points.size()));
        for (std::size_t v = 0; v < ms.points.size(); ++v) mesh->SetControlPointAt(ms.points[v], static_cast<int>(v));
        if (!ms.normals.empty()) {
            FbxGeometryElementNormal* n = mesh->CreateElementNormal();
            n->SetMappingMode(FbxGeometryElement::eByControlPoint);
            n->SetReferenceMode(FbxGeometryElement::eDirect);
            for (const FbxVector4& v : ms.normals) n->GetDirectArray().Add(v);
        }
        FbxNode* node = FbxNode::Create(scene, ms.name.c_str());
        node->SetNodeAttribute(mesh);
        root->AddChild(node);
        meshNodes.push_back(node);
        for (std::size_t k = 0; k < ms.uvs.size(); ++k) {
            FbxLayer* layer = mesh->GetLayer(static_cast<int>(k));
            // Normals, when present, have already made layer 0, and the first UV set joins them
            // there. Otherwise, as for Mesh_1, and for each further set, a layer is added; since k
            // rises by one, the new index is k.
            if (!layer) layer = mesh->GetLayer(mesh->CreateLayer());
            const std::string uvName = "UVChannel_" + std::to_string(k + 1);
            FbxLayerElementUV* uv = FbxLayerElementUV::Create(mesh, uvName.c_str());
            uv->SetMappingMode(FbxLayerElement::eByControlPoint);
            uv->SetReferenceMode(FbxLayerElement::eDirect);
            for (const FbxVector2& t : ms.uvs[k]) uv->GetDirectArray().Add(t);
            layer->SetUVs(uv, FbxLayerElement::eTextureDiffuse);
        }
        if (!ms.weights.empty()) {
            FbxSkin* skin = FbxSkin::Create(scene, "");
            std::vector<FbxCluster*> clusters(recipe.bones.size(), nullptr);
            // Creates the cluster of a bone on first use and returns the same one afterwards, so
            // bones without weights in this mesh, such as Head in Mesh_0, get none. The clusters
            // join the skin in the order of first use.
            auto clusterOf = [&](int b) {
                if (clusters[b]) return clusters[b];
                FbxCluster* c = FbxCluster::Create(scene, "");
                c->SetLink(bones[b]);
                // Identity, as neither the mesh node nor the root above it is given a transform.
                // The link matrix below is the bone's global transform at binding, the same one
                // that the pose holds.
                c->SetTransformMatrix(FbxAMatrix());
                c->SetLinkMode(FbxCluster::eTotalOne);
                c->SetTransformLinkMatrix(bones[b]->EvaluateGlobalTransform());
                skin->AddCluster(c);
                return clusters[b] = c;
            };
            for (const auto& w : ms.weights) clusterOf(w.bone)->AddControlPointIndex(w.point, w.weight);
            // These bones get a cluster without points, unless the weights already made one. A
            // mesh without any weights has no skin and skips this too.
            for (int b : ms.emptyClusterBones) clusterOf(b);
            mesh->AddDeformer(skin);
        }
        // Takes whole triangles only; with 8 indices it would stop after the second and leave out
        // the last two.
        for (std::size_t t = 0; t + 2 < ms.triangles.size(); t += 3) {
            mesh->BeginPolygon();
            for (int c = 0; c < 3; ++c) mesh->AddPolygon(ms.triangles[t + c]);
            mesh->EndPolygon();
        }
        FbxGeometryElementMaterial* me = mesh->CreateElementMaterial();
        me->SetMappingMode(FbxGeometryElement::eAllSame);
        me->SetReferenceMode(FbxGeometryElement::eIndexToDirect);
        // One index of 0 for the whole mesh refers to the node's first material, the one added at
        // the end of this loop.
        me->GetIndexArray().Add(0);
        FbxSurfacePhong* phong = FbxSurfacePhong::Create(manager, ms.name.c_str());
        phong->Diffuse.Set(ms.diffuse);
        phong->DiffuseFactor.Set(1.0);
        node->AddMaterial(phong);
    }
}

BuiltScene::~BuiltScene() {
    // Ends the life of the scene as well, so the pointers in root, bones and meshNodes must not be
    // used after it.
    if (manager) manager->Destroy();
}

// A fixed creation time keeps the clock out of the file, so that writing the same scene twice does
// not differ by the time of writing.
FbxWriteOptions FixedTimeOptions() {
    FbxWriteOptions o;
    o.creationTime = FbxDateTime{2026, 12, 18, 12, 0, 0, 0};
    return o;
}

}  // namespace tarvox::fbx::test
