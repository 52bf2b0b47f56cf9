// One scene mesh as an FBX mesh under the actor's root node: control points, triangles,
// normals, UV sets, the skin and a material.
#pragma once

#include "fbx_export/convert_state.h"
#include "scene/actor_scene.h"

namespace tarvox {

// Adds the mesh as a node and mesh of its name with a yellow Phong material of its material's
// name, and frees the mesh's decoded vertices as soon as the skin no longer needs them. False
// (the conversion then stops) when a triangle names a vertex the mesh does not have, or the mesh
// or a cluster cannot be created.
bool AddMeshToScene(ConvertState& state, SceneMesh& mesh, const ActorScene& scene);

}  // namespace tarvox
