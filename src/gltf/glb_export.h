// Writing the actor scene as one glTF 2.0 binary file (.glb): the root node and the bones in
// the bind pose, one skin, one mesh of one triangle primitive per scene mesh, their materials and
// the PNG pictures the materials use, all in one file that needs no extension to read.
//
// Units are metres and +Y is up, as in the scene. Front faces wind counter-clockwise. Skinned
// mesh nodes sit at the scene's root (the format ignores the transforms above a skinned mesh);
// meshes without skin hang under the actor's root.
#pragma once

#include <string>
#include <vector>

#include "scene/actor_scene.h"

namespace tarvox {

struct GlbExportReport {
    // Lines for the conversion's log: per mesh that has them, how many vertices had more than four
    // influences and kept only the four strongest.
    std::vector<std::string> notes;
    std::string error;  // why the file was not written
};

// Writes `scene` to `path` (replacing what is there). The meshes' vertex arrays are released as
// they are copied, so the scene serves one writer only. The scene's images are embedded as they
// are: a picture not prepared or failed leaves its material untextured. False, with
// report.error naming what and where, when the scene cannot be written (a triangle naming a
// vertex that does not exist, memory running out, the file not writable or over the format's
// 4 GiB); no file is left behind then.
bool WriteActorGlb(ActorScene& scene, const std::string& path, GlbExportReport& report);

}  // namespace tarvox
