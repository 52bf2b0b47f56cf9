/*
 * Puts an actor's skeleton into the FBX scene held by the shared ConvertState. InitRigState makes
 * the root node and, for an actor with a skeleton, has the bone nodes created and parented, then
 * the bind pose recorded. That order matters: the pose stores global transforms, which depend on
 * the finished hierarchy.
 */
#include "fbx_export/rig_state.h"

#include <new>

namespace tarvox {

namespace {

using fbx::FbxAMatrix;
using fbx::FbxDouble3;
using fbx::FbxMatrix;
using fbx::FbxNode;
using fbx::FbxQuaternion;
using fbx::FbxSkeleton;

FbxNode* MakeSkeletonNode(fbx::FbxScene* scene, const char* name, FbxSkeleton::EType type) {
    FbxSkeleton* attribute = FbxSkeleton::Create(scene, name);
    if (attribute == nullptr) return nullptr;
    attribute->SetSkeletonType(type);
    FbxNode* node = FbxNode::Create(scene, name);
    if (node == nullptr) return nullptr;
    node->SetNodeAttribute(attribute);
    return node;
}

// The bone's rotation as XYZ Euler angles in degrees.
FbxDouble3 EulerDegrees(const SceneBone& bone) {
    FbxAMatrix matrix;
    // FbxQuaternion takes x, y, z, w, so rotation[3] is the scalar part.
    matrix.SetQ(FbxQuaternion(bone.rotation[0], bone.rotation[1], bone.rotation[2], bone.rotation[3]));
    return FbxDouble3(matrix.GetR());
}

// All nodes are created before any is linked, so a bone may come before its parent in the list.
// For example, bone 0 with parent 2 finds boneNodes[2] already filled.
bool BuildBoneNodes(ConvertState& state, const std::vector<SceneBone>& bones) {
    const std::size_t count = bones.size();
    try {
        state.boneNodes.assign(count, nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const SceneBone& bone = bones[i];
        FbxNode* node = MakeSkeletonNode(state.scene, bone.name.c_str(), FbxSkeleton::eLimbNode);
        if (node == nullptr) return false;
        node->LclTranslation.Set(FbxDouble3(bone.translation[0], bone.translation[1], bone.translation[2]));
        node->LclRotation.Set(EulerDegrees(bone));
        state.boneNodes[i] = node;
    }
    // Children keep rig order under each parent.
    for (std::size_t i = 0; i < count; ++i) {
        // A negative parent means a root bone; any other value must be an index into the bones.
        const std::int32_t parent = bones[i].parent;
        FbxNode* parentNode = parent >= 0 ? state.boneNodes[static_cast<std::size_t>(parent)] : state.rootNode;
        parentNode->AddChild(state.boneNodes[i]);
    }
    return true;
}

void AddBindPose(ConvertState& state, fbx::FbxPose* pose) {
    pose->SetIsBindPose(true);
    pose->Add(state.rootNode, FbxMatrix(state.rootNode->EvaluateGlobalTransform()), false, true);
    for (FbxNode* node : state.boneNodes) pose->Add(node, FbxMatrix(node->EvaluateGlobalTransform()), false, true);
    state.scene->AddPose(pose);
}

}  // namespace

bool InitRigState(ConvertState& state, const ActorScene& scene) {
    if (state.scene == nullptr) return false;
    const char* name = state.name.Text();
    FbxNode* root = MakeSkeletonNode(state.scene, name, FbxSkeleton::eRoot);
    fbx::FbxPose* pose = fbx::FbxPose::Create(state.scene, name);
    if (root == nullptr || pose == nullptr) return false;
    state.scene->GetRootNode()->AddChild(root);
    // BuildBoneNodes and AddBindPose both read rootNode, so it is set before either runs.
    state.rootNode = root;

    if (scene.skeleton == nullptr) return true;
    if (!BuildBoneNodes(state, scene.bones)) return false;
    AddBindPose(state, pose);
    return true;
}

}  // namespace tarvox
