// The actor's root node and, when the actor scene has a skeleton, the bone nodes and the bind
// pose.
#pragma once

#include "fbx_export/convert_state.h"
#include "scene/actor_scene.h"

namespace tarvox {

// Builds the root node named after the actor and, when the scene has a skeleton, a node per
// bone under its parent (roots under the root node) and the bind pose. False when memory runs
// out.
bool InitRigState(ConvertState& state, const ActorScene& scene);

}  // namespace tarvox
