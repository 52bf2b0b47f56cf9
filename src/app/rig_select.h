// Finding the skeletons of the rig catalog that fit a model's bones, for actors that borrow a
// skeleton. One fitting skeleton is taken as it is; between several, the chooser decides (the
// window's "Rig select" dialog, the command-line tool's --rig).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "gamedata/rig_catalog.h"

namespace tarvox {

struct RigCandidate {
    // The name of the rig's first skeleton name entry with the skeleton's id; absent (hasName
    // false, name empty) when no entry carries it.
    std::string name;
    bool hasName = false;
    std::string rigName;  // the network the skeleton comes from
    const RigSkeleton* skeleton = nullptr;
};

// What the chooser made of two or more candidates.
struct RigChoice {
    enum Kind {
        kChosen,    // candidates[index]
        kDeclined,  // no skeleton: the export goes on without one
        kStop,      // the conversion ends without writing anything
    };
    Kind kind = kDeclined;
    std::size_t index = 0;
};

using RigChooser = std::function<RigChoice(const std::vector<RigCandidate>& candidates)>;

// Counts the skeleton's bones whose UpperNameHash equals some model bone's nameHash; the skeleton
// fits when that count equals the model's bone count.
bool IsSkeletonCompatible(const Model& model, const RigSkeleton& skeleton);

// Every fitting skeleton, rig by rig in catalog index order and skeleton by skeleton in file
// order. False only when memory runs out (the list then holds those found so far).
bool FindRigCandidates(const Model& model, const RigCatalog& catalog, std::vector<RigCandidate>& candidates);

// The skeleton a borrowing model gets: none without a candidate, the only one without asking,
// otherwise the chooser's pick (none when it declines or is absent, or picks outside the list).
// False when the chooser stops the conversion.
bool SelectRig(const Model& model, const RigCatalog& catalog, const RigChooser& choose, const RigSkeleton*& chosen);

}  // namespace tarvox
