// The actor's root node, one node per rig bone in the bind pose, and the skin over the bones.
#pragma once

#include <cstddef>
#include <vector>

#include "gltf/gltf_document.h"
#include "scene/actor_scene.h"

namespace tarvox::gltf {

// Adds the root node, named after the actor, and then a node per rig bone in rig order with its
// bind-pose translation and rotation, children under their parents and bone roots under the
// root. Returns the root's node index; bone b is node root + 1 + b.
std::size_t AddActorNodes(GltfDocument& doc, const ActorScene& scene);

// Adds the skin: the bone nodes as joints in rig order, then the root itself when
// `rootJoint` (vertices without influences follow it), the inverse bind matrices, and the root
// as the skeleton root. Returns the skin's index.
std::size_t AddSkin(GltfDocument& doc, const ActorScene& scene, std::size_t root, bool rootJoint);

}  // namespace tarvox::gltf
