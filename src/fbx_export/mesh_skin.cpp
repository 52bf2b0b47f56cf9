#include "fbx_export/mesh_skin.h"

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

namespace tarvox {

namespace {

class SkinBuilder {
public:
    SkinBuilder(ConvertState& state, fbx::FbxSkin& skin, std::vector<fbx::FbxCluster*>& clusters)
        : state_(state), skin_(skin), clusters_(clusters) {}

    // The cluster of rig bone r, made on first use; null when it cannot be created.
    fbx::FbxCluster* ClusterOf(std::size_t r) {
        if (clusters_[r] != nullptr) return clusters_[r];
        fbx::FbxCluster* cluster = fbx::FbxCluster::Create(state_.scene, "");
        if (cluster == nullptr) return nullptr;
        fbx::FbxNode* bone = state_.boneNodes[r];
        cluster->SetLink(bone);
        cluster->SetTransformMatrix(identity_);
        cluster->SetLinkMode(fbx::FbxCluster::eTotalOne);
        cluster->SetTransformLinkMatrix(bone->EvaluateGlobalTransform());
        skin_.AddCluster(cluster);
        clusters_[r] = cluster;
        return cluster;
    }

private:
    ConvertState& state_;
    fbx::FbxSkin& skin_;
    std::vector<fbx::FbxCluster*>& clusters_;
    const fbx::FbxAMatrix identity_;
};

// The rig bone an influence weights, -1 for none.
std::int32_t RigBoneOf(const BoneInfluence& influence, const ConvertState& state, std::size_t modelBones) {
    if (!(influence.weight > 0.0f)) return -1;
    const std::int32_t b = influence.bone;
    if (b < 0 || static_cast<std::size_t>(b) >= modelBones) return -1;
    const std::int32_t r = state.modelToRig[static_cast<std::size_t>(b)];
    return static_cast<std::size_t>(r) < state.boneNodes.size() ? r : -1;
}

// The influences are counted per bone first, so that each cluster's arrays are made once at
// their final size. Clusters are made in the order their bones are first used.
bool AddWeights(SkinBuilder& builder, const ExportMesh& mesh, const ConvertState& state, std::size_t modelBones) {
    const BoneInfluence* influences = mesh.influences.Data();
    const std::size_t total = static_cast<std::size_t>(mesh.vertexCount) * kExportInfluencesPerVertex;
    std::vector<std::size_t> counts;
    try {
        counts.assign(state.boneNodes.size(), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t i = 0; i < total; ++i) {
        const std::int32_t r = RigBoneOf(influences[i], state, modelBones);
        if (r < 0) continue;
        if (counts[static_cast<std::size_t>(r)]++ == 0 && builder.ClusterOf(static_cast<std::size_t>(r)) == nullptr)
            return false;
    }
    for (std::size_t r = 0; r < counts.size(); ++r)
        if (counts[r] > 0)
            builder.ClusterOf(r)->ReserveControlPoints(static_cast<int>(std::min<std::size_t>(counts[r], INT_MAX)));
    for (std::size_t i = 0; i < total; ++i) {
        const std::int32_t r = RigBoneOf(influences[i], state, modelBones);
        if (r < 0) continue;
        const int v = static_cast<int>(i / kExportInfluencesPerVertex);
        builder.ClusterOf(static_cast<std::size_t>(r))->AddControlPointIndex(v, static_cast<double>(influences[i].weight));
    }
    return true;
}

// Walks up from every bone that weights vertices; the walk is bounded by the bone count so a
// malformed parent chain cannot loop.
bool AddAncestors(SkinBuilder& builder, const ConvertState& state, const std::vector<fbx::FbxCluster*>& clusters) {
    const std::vector<RigBone>& bones = state.skeleton->bones;
    for (const std::int32_t r : state.modelToRig) {
        if (r < 0 || clusters[static_cast<std::size_t>(r)] == nullptr) continue;
        std::int32_t p = bones[static_cast<std::size_t>(r)].parent;
        for (std::size_t steps = 0; p >= 0 && static_cast<std::size_t>(p) < bones.size() && steps < bones.size();
             ++steps) {
            if (builder.ClusterOf(static_cast<std::size_t>(p)) == nullptr) return false;
            p = bones[static_cast<std::size_t>(p)].parent;
        }
    }
    return true;
}

}  // namespace

bool AddSkin(ConvertState& state, fbx::FbxMesh& fbxMesh, const ExportMesh& mesh, const Model& model) {
    if ((mesh.flags & kExportInfluences) == 0 || state.skeleton == nullptr || state.boneNodes.empty()) return true;
    fbx::FbxSkin* skin = fbx::FbxSkin::Create(state.scene, "");
    if (skin == nullptr) return false;

    std::vector<fbx::FbxCluster*> clusters;
    try {
        clusters.assign(state.boneNodes.size(), nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    }
    SkinBuilder builder(state, *skin, clusters);
    const std::size_t modelBones = model.bones.size() < state.modelToRig.size() ? model.bones.size()
                                                                                : state.modelToRig.size();
    if (!AddWeights(builder, mesh, state, modelBones)) return false;
    if (!AddAncestors(builder, state, clusters)) return false;
    fbxMesh.AddDeformer(skin);
    return true;
}

}  // namespace tarvox
