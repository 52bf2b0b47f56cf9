// The actor's root node and, when a skeleton is found for it, the bone nodes, the bind pose and
// the map from the model's bones to the rig bones.
#pragma once

#include <functional>

#include "descriptors/descriptors.h"
#include "fbx_export/convert_state.h"
#include "formats/formats.h"
#include "gamedata/rig_catalog.h"

namespace tarvox {

// Picks a skeleton for a model that borrows one (the rig selection). Returns false to end the
// conversion without writing anything; otherwise true with `chosen` the skeleton, or null for
// none (the export then goes on without a skeleton).
using RigSelector = std::function<bool(const Model& model, const RigSkeleton*& chosen)>;

// Builds the root node named after the actor and, when the descriptor's animation network and
// set name a skeleton in the catalog (or, for a borrowing actor, the selector picks one), a
// node per rig bone, the bind pose and modelToRig. True also when there is no skeleton; false
// when memory runs out, when two rig bones claim the same model bone, or when the selector ends
// the conversion. Writes "name -> HASH" for each rig bone to the debugger output.
bool InitRigState(ConvertState& state, const ActorRuntime& descriptor, const Model& model, const RigCatalog& catalog,
                  const RigSelector& selectRig);

}  // namespace tarvox
