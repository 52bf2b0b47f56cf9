/*
 * Builds skins and clusters and keeps them consistent when memory runs out: a cluster joins at
 * most one skin, its index and weight arrays stay equally long, and a failure while adding points
 * is remembered in failed_, which nothing here resets.
 */
#include "fbx/fbx_skin.h"

#include <climits>
#include <new>

namespace tarvox::fbx {

FbxSkin* FbxSkin::Create(FbxManager* manager, const char* name) { return CreateInManager<FbxSkin>(manager, name); }

FbxSkin* FbxSkin::Create(FbxObject* container, const char* name) { return CreateInContainer<FbxSkin>(container, name); }

bool FbxSkin::AddCluster(FbxCluster* cluster) {
    if (!cluster || cluster->skin_) return false;
    try {
        clusters_.push_back(cluster);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Set after the push succeeded, so a cluster that could not be stored remains free for another
    // try.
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
        // The index may have been stored before the weight failed; cutting back to the weight
        // count drops it.
        indices_.resize(weights_.size());
        failed_ = true;
    }
}

int FbxCluster::AppendControlPoints(int count) {
    const std::size_t start = indices_.size();
    // Keeps positions and counts within int, since callers receive them as int.
    if (count < 0 || start + static_cast<std::size_t>(count) > static_cast<std::size_t>(INT_MAX)) {
        failed_ = true;
        return -1;
    }
    try {
        indices_.resize(start + static_cast<std::size_t>(count), 0);
        weights_.resize(start + static_cast<std::size_t>(count), 0.0);
    } catch (const std::bad_alloc&) {
        indices_.resize(start);
        weights_.resize(start);
        failed_ = true;
        return -1;
    }
    return static_cast<int>(start);
}

}  // namespace tarvox::fbx
