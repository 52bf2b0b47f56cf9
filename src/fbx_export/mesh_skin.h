// The skin of one exported mesh: a cluster per rig bone that weights its vertices, plus empty
// clusters for the ancestors of those bones so that each used bone's chain reaches the top.
#pragma once

#include "fbx_export/convert_state.h"
#include "scene/actor_scene.h"

namespace tarvox {

// Adds the skin when the mesh has influences and the scene a skeleton; otherwise nothing.
// False when a cluster cannot be created.
bool AddSkin(ConvertState& state, fbx::FbxMesh& fbxMesh, const ExportMesh& mesh, const ActorScene& scene);

}  // namespace tarvox
