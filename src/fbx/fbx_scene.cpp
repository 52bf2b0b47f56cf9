/*
 * Creates scenes, poses and document infos, and keeps the lists of poses and textures a scene
 * refers to. Each Create goes through the manager or a container, and a scene then passes through
 * Finish to get its root node. Lookups by index tolerate a bad index, and adding reports lack of
 * memory by its return value.
 */
#include "fbx/fbx_scene.h"

#include <algorithm>

namespace tarvox::fbx {

FbxDocumentInfo* FbxDocumentInfo::Create(FbxManager* manager, const char* name) {
    return CreateInManager<FbxDocumentInfo>(manager, name);
}

FbxDocumentInfo* FbxDocumentInfo::Create(FbxObject* container, const char* name) {
    return CreateInContainer<FbxDocumentInfo>(container, name);
}

FbxPose* FbxPose::Create(FbxManager* manager, const char* name) { return CreateInManager<FbxPose>(manager, name); }

FbxPose* FbxPose::Create(FbxObject* container, const char* name) { return CreateInContainer<FbxPose>(container, name); }

// Searches the entries one by one, so a node keeps its first index. A failed allocation gives -1,
// as a null node does.
int FbxPose::Add(FbxNode* node, const FbxMatrix& matrix, bool localMatrix, bool multipleBindPose) {
    if (!node) return -1;
    for (int i = 0; i < GetCount(); ++i) {
        if (entries_[i].node != node) continue;
        if (!multipleBindPose) entries_[i] = Entry{node, matrix, localMatrix};
        return i;
    }
    try {
        entries_.push_back(Entry{node, matrix, localMatrix});
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return GetCount() - 1;
}

FbxNode* FbxPose::GetNode(int index) const { return index >= 0 && index < GetCount() ? entries_[index].node : nullptr; }

// An index out of range gives a default-constructed matrix, so compare with GetCount to tell it
// from an entry.
FbxMatrix FbxPose::GetMatrix(int index) const {
    return index >= 0 && index < GetCount() ? entries_[index].matrix : FbxMatrix();
}

bool FbxPose::IsLocalMatrix(int index) const { return index >= 0 && index < GetCount() && entries_[index].local; }

// Accepts null so that both Create overloads can pass on a failed creation unchecked. A scene is
// returned only with its root in place.
FbxScene* FbxScene::Finish(FbxScene* scene) {
    if (!scene) return nullptr;
    scene->root_ = FbxNode::Create(scene->GetFbxManager(), "RootNode");
    if (!scene->root_) return nullptr;
    scene->root_->sceneRoot_ = true;
    return scene;
}

FbxScene* FbxScene::Create(FbxManager* manager, const char* name) {
    return Finish(CreateInManager<FbxScene>(manager, name));
}

FbxScene* FbxScene::Create(FbxObject* container, const char* name) {
    return Finish(CreateInContainer<FbxScene>(container, name));
}

// Unlike AddPose, this does not look for duplicates: a texture added twice is listed twice.
bool FbxScene::AddTexture(const FbxFileTexture* texture) {
    if (!texture) return false;
    try {
        textures_.push_back(texture);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool FbxScene::AddPose(FbxPose* pose) {
    if (!pose || std::find(poses_.begin(), poses_.end(), pose) != poses_.end()) return false;
    try {
        poses_.push_back(pose);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

FbxPose* FbxScene::GetPose(int index) const { return index >= 0 && index < GetPoseCount() ? poses_[index] : nullptr; }

}  // namespace tarvox::fbx
