// Reading back the .glb files the writer makes, hand-built actor scenes to write, and the
// glTF Validator run over a file.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "gltf/glb_validator_run.h"
#include "scene/actor_scene.h"

namespace tarvox::gltftest {

using nlohmann::json;

struct GlbFile {
    json doc;
    std::string bin;
    std::string problem;  // empty when the container is sound
};

// Reads the container and checks its framing: magic, version 2, the total length, the JSON chunk
// (padded with spaces) and the binary chunk (padded with zeros), each a multiple of four long.
GlbFile ReadGlb(const std::string& path);

// Every component of the accessor as a double, element after element (normalised integers are not
// scaled). Checks that the accessor's view lies in the binary chunk and starts aligned to its
// component size; adds a test failure and returns nothing otherwise.
std::vector<double> AccessorValues(const GlbFile& file, std::size_t accessor);

// The component size of a componentType.
std::size_t ComponentSize(int componentType);

// A 1 x 1 PNG picture, for materials that need one.
std::vector<std::uint8_t> TinyPng();

// An actor "Knight" with bones Root, Spine (under Root), Arm (under Spine, turned 90 degrees about
// Z) and Prop (a second root), and one four-vertex mesh "Mesh_0" (two triangles) with normals,
// UV sets 0 and 1 and influences on Spine and Arm; vertex 1 splits its weight 0.25/0.75.
ActorScene KnightScene();

// Computes each bone's globalBind from the translations, rotations and parents.
void ComputeGlobalBinds(ActorScene& scene);

// A mesh of `count` vertices on a line of triangles (0, 1, 2), (1, 2, 3), ... with normals and
// UV set 0; influences when `bone` is not -1, all on that bone.
SceneMesh StripMesh(std::uint32_t index, std::uint32_t count, std::int32_t bone);

// A fresh folder for one test's files, removed when the test program ends.
std::string TestFolder();

}  // namespace tarvox::gltftest
