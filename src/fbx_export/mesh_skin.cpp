/*
 * Builds a mesh's skin in two stages that share one table of clusters, indexed by rig bone.
 * AddWeights counts the influences in parallel, creates and sizes the clusters on the calling
 * thread, then fills them in parallel. AddAncestors afterwards starts from the bones that have a
 * cluster and adds empty ones up their parent chains. SkinBuilder makes the clusters for both
 * stages, so a bone gets at most one per mesh.
 */
#include "fbx_export/mesh_skin.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "foundation/parallel_runs.h"

namespace tarvox {

namespace {

// Holds references only: the table belongs to AddSkin, must outlive the builder and needs one slot
// per entry of boneNodes. A null slot means the bone has no cluster yet, which is also how
// AddAncestors tells used bones from unused ones.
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
        // The identity stands for the mesh's own bind matrix, as SetControlPoints copies the
        // positions without transforming them.
        cluster->SetTransformMatrix(identity_);
        cluster->SetLinkMode(fbx::FbxCluster::eTotalOne);
        // Whatever pose the bone node has now becomes its bind pose, so the rig must be posed
        // before any skin is added.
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

// The rig bone an influence weights, -1 for none. The scene has mapped influences to rig bones.
std::int32_t RigBoneOf(const BoneInfluence& influence, std::size_t bones) {
    // Written as a negation so that a NaN weight is rejected along with zero and negative ones.
    if (!(influence.weight > 0.0f)) return -1;
    const std::int32_t r = influence.bone;
    return r >= 0 && static_cast<std::size_t>(r) < bones ? r : -1;
}

// The influences are counted per bone and run of vertices first, so that each cluster's
// arrays are made once at their final size and every run writes its own part of them. Clusters
// are made in the order their bones are first used, and list their points in vertex order.
constexpr std::uint32_t kVerticesPerRun = 8192;
// Larger than any real position, so it cannot be mistaken for a first use.
constexpr std::size_t kUnused = SIZE_MAX;

bool AddWeights(SkinBuilder& builder, const ExportMesh& mesh, const ConvertState& state) {
    const BoneInfluence* influences = mesh.influences.Data();
    const std::size_t bones = state.boneNodes.size();
    const unsigned runs = RunCount(mesh.vertexCount, kVerticesPerRun);
    std::vector<std::size_t> counts, firstUse, offsets;
    std::vector<fbx::FbxCluster*> clusters;
    try {
        // Flat tables with one row of bones per run: entry run * bones + r. A run writes only its
        // own row, so the threads need no lock.
        counts.assign(runs * bones, 0);
        firstUse.assign(runs * bones, kUnused);
        clusters.assign(bones, nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    }
    auto influencesOf = [influences](std::uint32_t v) {
        return influences + std::size_t{v} * kExportInfluencesPerVertex;
    };
    ParallelRuns(mesh.vertexCount, runs, [&](unsigned run, std::uint32_t first, std::uint32_t end) {
        std::size_t* count = counts.data() + run * bones;
        std::size_t* used = firstUse.data() + run * bones;
        for (std::uint32_t v = first; v < end; ++v) {
            for (int j = 0; j < kExportInfluencesPerVertex; ++j) {
                const std::int32_t r = RigBoneOf(influencesOf(v)[j], bones);
                if (r < 0) continue;
                // Only the first hit is recorded, as a position over all influences of the mesh:
                // with 4 influences per vertex, slot 2 of vertex 10 would be 42. A vertex that
                // names the same bone twice is counted twice and gets two entries.
                if (count[r]++ == 0)
                    used[r] = std::size_t{v} * kExportInfluencesPerVertex + static_cast<std::size_t>(j);
            }
        }
    });

    std::vector<std::pair<std::size_t, std::size_t>> order;  // (first use, rig bone)
    try {
        offsets.assign(runs * bones, 0);
        for (std::size_t r = 0; r < bones; ++r) {
            std::size_t first = kUnused;
            // Runs cover ascending vertex ranges, so the first run that used the bone holds its
            // lowest position.
            for (unsigned run = 0; run < runs && first == kUnused; ++run) first = firstUse[run * bones + r];
            if (first != kUnused) order.emplace_back(first, r);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Positions are unique to one influence, so the cluster order does not depend on how many runs
    // the vertices were split into.
    std::sort(order.begin(), order.end());
    for (const auto& [first, r] : order) {
        std::size_t total = 0;
        for (unsigned run = 0; run < runs; ++run) {
            // Each run starts where the earlier runs end. Counts of 3, 2 and 4 for a bone give
            // offsets 0, 3 and 5 and a total of 9; the start of the appended range is added below.
            offsets[run * bones + r] = total;
            total += counts[run * bones + r];
        }
        fbx::FbxCluster* cluster = builder.ClusterOf(r);
        // The cluster's arrays are sized with an int, so the total is checked before the cast.
        if (cluster == nullptr || total > static_cast<std::size_t>(INT_MAX)) return false;
        const int start = cluster->AppendControlPoints(static_cast<int>(total));
        if (start < 0) return false;
        for (unsigned run = 0; run < runs; ++run) offsets[run * bones + r] += static_cast<std::size_t>(start);
        clusters[r] = cluster;
    }

    // Must split the vertices exactly as the counting pass did and skip the same influences, or
    // the runs would write outside the slots reserved for them. No array grows here.
    ParallelRuns(mesh.vertexCount, runs, [&](unsigned run, std::uint32_t first, std::uint32_t end) {
        std::size_t* at = offsets.data() + run * bones;
        for (std::uint32_t v = first; v < end; ++v) {
            for (int j = 0; j < kExportInfluencesPerVertex; ++j) {
                const BoneInfluence& influence = influencesOf(v)[j];
                const std::int32_t r = RigBoneOf(influence, bones);
                if (r < 0) continue;
                // Moves the run's offset on to its next free slot, so the offsets are used up by
                // this pass.
                const std::size_t k = at[r]++;
                fbx::FbxCluster* cluster = clusters[static_cast<std::size_t>(r)];
                cluster->MutableControlPointIndices()[k] = static_cast<int>(v);
                cluster->MutableControlPointWeights()[k] = static_cast<double>(influence.weight);
            }
        }
    });
    return true;
}

// Walks up from every bone that weights vertices, in model bone order; the walk is bounded by
// the bone count.
bool AddAncestors(SkinBuilder& builder, const ActorScene& scene, const std::vector<fbx::FbxCluster*>& clusters) {
    const std::vector<SceneBone>& bones = scene.bones;
    for (const std::int32_t r : scene.modelToRig) {
        if (r < 0 || static_cast<std::size_t>(r) >= bones.size() || clusters[static_cast<std::size_t>(r)] == nullptr)
            continue;
        std::int32_t p = bones[static_cast<std::size_t>(r)].parent;
        // The step limit ends the walk even if the parents form a loop. For parents 5 to 2 to 0 to
        // -1, a weighted bone 5 gives clusters to 2 and 0; ClusterOf returns the existing one
        // where chains meet.
        for (std::size_t steps = 0; p >= 0 && static_cast<std::size_t>(p) < bones.size() && steps < bones.size();
             ++steps) {
            if (builder.ClusterOf(static_cast<std::size_t>(p)) == nullptr) return false;
            p = bones[static_cast<std::size_t>(p)].parent;
        }
    }
    return true;
}

}  // namespace

bool AddSkin(ConvertState& state, fbx::FbxMesh& fbxMesh, const ExportMesh& mesh, const ActorScene& scene) {
    if ((mesh.flags & kExportInfluences) == 0 || scene.skeleton == nullptr || state.boneNodes.empty()) return true;
    fbx::FbxSkin* skin = fbx::FbxSkin::Create(state.scene, "");
    if (skin == nullptr) return false;

    std::vector<fbx::FbxCluster*> clusters;
    try {
        clusters.assign(state.boneNodes.size(), nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    }
    SkinBuilder builder(state, *skin, clusters);
    // Weights come first: AddAncestors finds its starting bones by the clusters made here.
    if (!AddWeights(builder, mesh, state)) return false;
    if (!AddAncestors(builder, scene, clusters)) return false;
    // Attached last, so a failure above leaves the mesh without a half-built skin; the unattached
    // objects go with the manager. If no influence counts, the skin is attached without clusters.
    fbxMesh.AddDeformer(skin);
    return true;
}

}  // namespace tarvox
