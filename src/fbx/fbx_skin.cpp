#include "fbx/fbx_skin.h"

namespace tarvox::fbx {

FbxSkin* FbxSkin::Create(FbxManager* manager, const char* name) { return CreateInManager<FbxSkin>(manager, name); }

FbxSkin* FbxSkin::Create(FbxObject* container, const char* name) {
    return CreateInContainer<FbxSkin>(container, name);
}

bool FbxSkin::AddCluster(FbxCluster* cluster) {
    if (!cluster || cluster->skin_) return false;
    try {
        clusters_.push_back(cluster);
    } catch (const std::bad_alloc&) {
        return false;
    }
    cluster->skin_ = this;
    return true;
}

FbxCluster* FbxSkin::GetCluster(int index) const {
    return index >= 0 && index < GetClusterCount() ? clusters_[index] : nullptr;
}

FbxCluster* FbxCluster::Create(FbxManager* manager, const char* name) {
    return CreateInManager<FbxCluster>(manager, name);
}

FbxCluster* FbxCluster::Create(FbxObject* container, const char* name) {
    return CreateInContainer<FbxCluster>(container, name);
}

void FbxCluster::AddControlPointIndex(int index, double weight) {
    if (index < 0) return;
    try {
        indices_.push_back(index);
        weights_.push_back(weight);
    } catch (const std::bad_alloc&) {
        indices_.resize(weights_.size());
        failed_ = true;
    }
}

void FbxCluster::ReserveControlPoints(int count) {
    if (count <= 0) return;
    try {
        indices_.reserve(indices_.size() + static_cast<std::size_t>(count));
        weights_.reserve(weights_.size() + static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        failed_ = true;
    }
}

}  // namespace tarvox::fbx
