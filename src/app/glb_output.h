// The glTF binary output of a conversion: the actor scene written as one .glb file with its
// pictures inside.
#pragma once

#include <cstddef>
#include <string>

#include "scene/actor_scene.h"

namespace tarvox {

// Writes the scene (its pictures prepared, or none when textures are off) to `fileName`. Logs
// one line per texture that cannot be had (its material stays untextured) and per texture the
// file has no place for, and the writer's notes (vertices that lost influences). Returns false,
// with the reason in `problem` (which names the file or the mesh; not logged), when the file
// cannot be written; `texturesMissing` receives how
// many pictures could not be had.
bool WriteGlbOutput(ActorScene& scene, const std::string& fileName, const std::string& actorName,
                    std::size_t& texturesMissing, std::string& problem);

}  // namespace tarvox
