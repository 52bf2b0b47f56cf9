// The skin of one exported mesh: a cluster per rig bone that weights its vertices, plus empty
// clusters for the ancestors of those bones so that each used bone's chain reaches the top.
#pragma once

#include "fbx_export/convert_state.h"
#include "formats/formats.h"

namespace tarvox {

// Adds the skin when the mesh has influences and the state has a skeleton; otherwise nothing.
// False when a cluster cannot be created.
bool AddSkin(ConvertState& state, fbx::FbxMesh& fbxMesh, const ExportMesh& mesh, const Model& model);

}  // namespace tarvox
