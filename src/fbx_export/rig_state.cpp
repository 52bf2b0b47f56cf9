#include "fbx_export/rig_state.h"

#include <new>

#include "fbx_export/file_base_name.h"
#include "foundation/debug_print.h"

namespace tarvox {

namespace {

using fbx::FbxAMatrix;
using fbx::FbxDouble3;
using fbx::FbxMatrix;
using fbx::FbxNode;
using fbx::FbxQuaternion;
using fbx::FbxSkeleton;
using fbx::FbxVector4;

FbxNode* MakeSkeletonNode(fbx::FbxScene* scene, const char* name, FbxSkeleton::EType type) {
    FbxSkeleton* attribute = FbxSkeleton::Create(scene, name);
    if (attribute == nullptr) return nullptr;
    attribute->SetSkeletonType(type);
    FbxNode* node = FbxNode::Create(scene, name);
    if (node == nullptr) return nullptr;
    node->SetNodeAttribute(attribute);
    return node;
}

// The skeleton named by the descriptor's network and set, the selector's choice for a borrowing
// actor, or none. False when the selector ends the conversion.
bool FindActorSkeleton(const ActorRuntime& descriptor, const Model& model, const RigCatalog& catalog,
                       const RigSelector& selectRig, const RigSkeleton*& skeleton) {
    skeleton = nullptr;
    if (!descriptor.animationNetworkFileName.Empty() && !descriptor.animSetName.Empty()) {
        const std::string rigName = FileBaseName(descriptor.animationNetworkFileName.Text());
        const Rig* rig = FindRig(catalog, rigName.c_str());
        if (rig != nullptr) skeleton = FindSkeleton(*rig, descriptor.animSetName.Text());
        return true;
    }
    if (descriptor.borrowSkeleton && selectRig) return selectRig(model, skeleton);
    return true;
}

// The rig bone's rotation as XYZ Euler angles in degrees.
FbxDouble3 EulerDegrees(const RigBone& bone) {
    FbxAMatrix matrix;
    matrix.SetQ(FbxQuaternion(bone.rotation[0], bone.rotation[1], bone.rotation[2], bone.rotation[3]));
    return FbxDouble3(matrix.GetR());
}

bool BuildBoneNodes(ConvertState& state, const RigSkeleton& skeleton) {
    const std::size_t count = skeleton.bones.size();
    try {
        state.boneNodes.assign(count, nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const RigBone& bone = skeleton.bones[i];
        FbxNode* node = MakeSkeletonNode(state.scene, bone.name.Text(), FbxSkeleton::eLimbNode);
        if (node == nullptr) return false;
        node->LclTranslation.Set(FbxDouble3(bone.translation[0], bone.translation[1], bone.translation[2]));
        node->LclRotation.Set(EulerDegrees(bone));
        state.boneNodes[i] = node;
    }
    // Children keep rig order under each parent; a parent outside the skeleton counts as none.
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t parent = skeleton.bones[i].parent;
        const bool hasParent =
            parent >= 0 && static_cast<std::size_t>(parent) < count && static_cast<std::size_t>(parent) != i;
        FbxNode* parentNode = hasParent ? state.boneNodes[static_cast<std::size_t>(parent)] : state.rootNode;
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

// Each rig bone claims the first model bone of its name hash; meeting one already claimed means
// the skeleton names a bone twice, and the skin could not tell the two apart.
bool MapModelBones(ConvertState& state, const RigSkeleton& skeleton, const Model& model) {
    try {
        state.modelToRig.assign(model.bones.size(), -1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t i = 0; i < skeleton.bones.size(); ++i) {
        const char* name = skeleton.bones[i].name.Text();
        const std::uint32_t hash = UpperNameHash(name);
        DebugPrintA("%s -> %X\n", name, hash);
        for (std::size_t j = 0; j < model.bones.size(); ++j) {
            if (model.bones[j].nameHash != hash) continue;
            if (state.modelToRig[j] != -1) return false;
            state.modelToRig[j] = static_cast<std::int32_t>(i);
            break;
        }
    }
    return true;
}

}  // namespace

bool InitRigState(ConvertState& state, const ActorRuntime& descriptor, const Model& model, const RigCatalog& catalog,
                  const RigSelector& selectRig) {
    if (state.scene == nullptr) return false;
    const char* name = state.name.Text();
    FbxNode* root = MakeSkeletonNode(state.scene, name, FbxSkeleton::eRoot);
    fbx::FbxPose* pose = fbx::FbxPose::Create(state.scene, name);
    if (root == nullptr || pose == nullptr) return false;
    state.scene->GetRootNode()->AddChild(root);
    state.rootNode = root;

    if (model.bones.empty()) return true;

    const RigSkeleton* skeleton = nullptr;
    if (!FindActorSkeleton(descriptor, model, catalog, selectRig, skeleton)) return false;
    if (skeleton == nullptr) return true;

    state.skeleton = skeleton;
    if (!BuildBoneNodes(state, *skeleton)) return false;
    AddBindPose(state, pose);
    return MapModelBones(state, *skeleton, model);
}

}  // namespace tarvox
