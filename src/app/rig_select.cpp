/*
 * Matches skeletons to a model by bone name hash alone; parents and transforms play no part. The
 * selection gathers all fits through the compatibility test and asks the chooser only when at
 * least two remain.
 */
#include "app/rig_select.h"

#include <algorithm>
#include <new>

namespace tarvox {

// Sorting the model's hashes lets each skeleton bone be looked up by binary search. Extra skeleton
// bones do no harm: a model of 3 bones fits a skeleton of 40 that has those three, since 3 == 3. A
// model without bones fits every skeleton, as 0 == 0.
bool IsSkeletonCompatible(const Model& model, const RigSkeleton& skeleton) {
    std::vector<std::uint32_t> modelHashes;
    modelHashes.reserve(model.bones.size());
    for (const ModelBone& bone : model.bones) modelHashes.push_back(bone.nameHash);
    std::sort(modelHashes.begin(), modelHashes.end());

    std::size_t matched = 0;
    for (const RigBone& bone : skeleton.bones)
        if (std::binary_search(modelHashes.begin(), modelHashes.end(), UpperNameHash(bone.name.Text()))) ++matched;
    return matched == model.bones.size();
}

bool FindRigCandidates(const Model& model, const RigCatalog& catalog, std::vector<RigCandidate>& candidates) {
    candidates.clear();
    try {
        for (std::uint32_t r = 0; r < catalog.Count(); ++r) {
            const Rig& rig = catalog.ValueAt(r);
            for (const RigSkeleton& skeleton : rig.skeletons) {
                if (!IsSkeletonCompatible(model, skeleton)) continue;
                RigCandidate candidate;
                const SkeletonName* name = FindSkeletonName(rig, skeleton.id);
                // Tells a missing name entry from one whose text is empty.
                candidate.hasName = name != nullptr;
                if (name != nullptr) candidate.name = name->name.Text();
                candidate.rigName = catalog.KeyAt(r).Text();
                // Points into the catalog, which must stay unchanged while candidates or the
                // chosen skeleton are in use.
                candidate.skeleton = &skeleton;
                candidates.push_back(std::move(candidate));
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool SelectRig(const Model& model, const RigCatalog& catalog, const RigChooser& choose, const RigSkeleton*& chosen) {
    chosen = nullptr;
    std::vector<RigCandidate> candidates;
    // A candidate that cannot be stored is left out; the search goes on with what it found.
    FindRigCandidates(model, catalog, candidates);
    // True with `chosen` still null means going on without a skeleton; false is kept for a stop.
    if (candidates.empty()) return true;
    if (candidates.size() == 1) {
        chosen = candidates.front().skeleton;
        return true;
    }
    if (!choose) return true;
    const RigChoice choice = choose(candidates);
    if (choice.kind == RigChoice::kStop) return false;
    if (choice.kind == RigChoice::kChosen && choice.index < candidates.size())
        chosen = candidates[choice.index].skeleton;
    return true;
}

}  // namespace tarvox
