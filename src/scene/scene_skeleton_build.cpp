// The skeleton part of the actor scene: which skeleton the actor has, its bones with their
// bind transforms, and the map from the model's bones to the rig bones.
#include <cmath>
#include <new>

#include "foundation/debug_print.h"
#include "scene/file_base_name.h"
#include "scene/scene_build.h"

namespace tarvox {

namespace {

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

// Column-major 4x4 for column vectors: translation x rotation.
void LocalMatrix(const SceneBone& bone, double m[16]) {
    double x = bone.rotation[0], y = bone.rotation[1], z = bone.rotation[2], w = bone.rotation[3];
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    if (length > 0.0) {
        x /= length;
        y /= length;
        z /= length;
        w /= length;
    } else {
        w = 1.0;
    }
    m[0] = 1 - 2 * (y * y + z * z);
    m[1] = 2 * (x * y + z * w);
    m[2] = 2 * (x * z - y * w);
    m[3] = 0;
    m[4] = 2 * (x * y - z * w);
    m[5] = 1 - 2 * (x * x + z * z);
    m[6] = 2 * (y * z + x * w);
    m[7] = 0;
    m[8] = 2 * (x * z + y * w);
    m[9] = 2 * (y * z - x * w);
    m[10] = 1 - 2 * (x * x + y * y);
    m[11] = 0;
    m[12] = bone.translation[0];
    m[13] = bone.translation[1];
    m[14] = bone.translation[2];
    m[15] = 1;
}

void Multiply(const double a[16], const double b[16], double out[16]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = sum;
        }
}

// Parents may come after their children in rig order, so each bone waits for its chain; the
// walk is bounded by the bone count.
void ComputeGlobalBinds(std::vector<SceneBone>& bones) {
    std::vector<char> done(bones.size(), 0);
    std::vector<std::size_t> chain;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        chain.clear();
        for (std::size_t b = i; !done[b] && chain.size() <= bones.size();) {
            chain.push_back(b);
            if (bones[b].parent < 0) break;
            b = static_cast<std::size_t>(bones[b].parent);
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            SceneBone& bone = bones[*it];
            double local[16];
            LocalMatrix(bone, local);
            if (bone.parent < 0 || !done[static_cast<std::size_t>(bone.parent)]) {
                for (int k = 0; k < 16; ++k) bone.globalBind[k] = local[k];
            } else {
                Multiply(bones[static_cast<std::size_t>(bone.parent)].globalBind, local, bone.globalBind);
            }
            done[*it] = 1;
        }
    }
}

bool CopyBones(ActorScene& scene, const RigSkeleton& skeleton) {
    const std::size_t count = skeleton.bones.size();
    try {
        scene.bones.assign(count, SceneBone());
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const RigBone& rig = skeleton.bones[i];
        SceneBone& bone = scene.bones[i];
        bone.name = rig.name.Text();
        // A parent outside the skeleton, or the bone itself, counts as none.
        const std::int32_t parent = rig.parent;
        const bool hasParent =
            parent >= 0 && static_cast<std::size_t>(parent) < count && static_cast<std::size_t>(parent) != i;
        bone.parent = hasParent ? parent : -1;
        for (int k = 0; k < 3; ++k) bone.translation[k] = rig.translation[k];
        for (int k = 0; k < 4; ++k) bone.rotation[k] = rig.rotation[k];
    }
    ComputeGlobalBinds(scene.bones);
    return true;
}

// Each rig bone claims the first model bone of its name hash; meeting one already claimed means
// the skeleton names a bone twice, and the skin could not tell the two apart.
bool MapModelBones(ActorScene& scene, const RigSkeleton& skeleton, const Model& model) {
    try {
        scene.modelToRig.assign(model.bones.size(), -1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t i = 0; i < skeleton.bones.size(); ++i) {
        const char* name = skeleton.bones[i].name.Text();
        const std::uint32_t hash = UpperNameHash(name);
        DebugPrintA("%s -> %X\n", name, hash);
        for (std::size_t j = 0; j < model.bones.size(); ++j) {
            if (model.bones[j].nameHash != hash) continue;
            if (scene.modelToRig[j] != -1) return false;
            scene.modelToRig[j] = static_cast<std::int32_t>(i);
            break;
        }
    }
    return true;
}

}  // namespace

SceneBuildResult BuildSceneSkeleton(ActorScene& scene, const char* actorName, const ActorRuntime& descriptor,
                                    const Model& model, const RigCatalog& rigs, const RigSelector& selectRig) {
    SceneBuildResult result;
    scene.actorName = actorName != nullptr ? actorName : "";
    scene.baseName = FileBaseName(actorName);
    if (model.bones.empty()) return result;

    const RigSkeleton* skeleton = nullptr;
    if (!FindActorSkeleton(descriptor, model, rigs, selectRig, skeleton)) {
        result.status = SceneBuildStatus::kRigStopped;
        return result;
    }
    if (skeleton == nullptr) return result;
    scene.skeleton = skeleton;
    if (!CopyBones(scene, *skeleton) || !MapModelBones(scene, *skeleton, model))
        result.status = SceneBuildStatus::kRigFailed;
    return result;
}

SceneBuildResult BuildActorScene(ActorScene& scene, const char* actorName, const ActorRuntime& descriptor, Model& model,
                                 const MaterialPalette& palette, const MaterialLibrary& library, const RigCatalog& rigs,
                                 const RigSelector& selectRig) {
    const SceneBuildResult skeleton = BuildSceneSkeleton(scene, actorName, descriptor, model, rigs, selectRig);
    if (skeleton.status != SceneBuildStatus::kBuilt) return skeleton;
    return BuildSceneMeshes(scene, model, palette, library);
}

}  // namespace tarvox
