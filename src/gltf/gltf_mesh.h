// One scene mesh as a glTF mesh of one triangle primitive: its accessors and buffer views.
#pragma once

#include <cstdint>
#include <string>

#include "gltf/gltf_document.h"
#include "scene/actor_scene.h"

namespace tarvox::gltf {

// How the mesh's skin and material are written.
struct MeshLayout {
    bool skinned = false;
    std::uint32_t jointCount = 0;  // the skin's joints: the rig bones, then the unweighted joint
    // The joint that vertices without any influence follow (the actor's root), or -1 when the
    // skin has none.
    std::int32_t unweightedJoint = -1;
    std::int32_t material = -1;
    // The UV channel (ExportUvFlag's k) of the normal map, or -1: the primitive then gets tangents.
    std::int32_t normalMapChannel = -1;
};

struct MeshWritten {
    std::int32_t mesh = -1;                      // the glTF mesh, or -1 when the mesh has no triangles
    std::uint32_t verticesLosingInfluences = 0;  // vertices that had more than four influences
};

// The TEXCOORD_n set that UV channel k of the mesh becomes (the channels that exist, numbered
// from 0 without gaps), or -1 when the mesh has no such channel.
std::int32_t TexcoordOfChannel(const ExportMesh& geometry, std::int32_t channel);

// True when the mesh can carry a normal map on UV channel k: it has normals and that channel.
bool CanCarryNormalMap(const ExportMesh& geometry, std::int32_t channel);

// True when the mesh has an influence of one of the `boneCount` rig bones above zero.
bool HasSkinInfluence(const SceneMesh& mesh, std::size_t boneCount);
// True when some vertex of the mesh has no such influence.
bool HasUnweightedVertex(const SceneMesh& mesh, std::size_t boneCount);

// Adds the mesh's accessors, then the mesh itself with its primitive, to `doc`, and releases the
// geometry's vertex arrays as they are copied. False with `error` (naming the mesh) when an array
// does not hold one record per vertex or a triangle names a vertex the mesh does not have.
// Triangles are written with the opposite winding (i0, i2, i1): the model's front faces wind
// clockwise, glTF's counter-clockwise. Throws std::bad_alloc when memory runs out.
bool AddMesh(GltfDocument& doc, SceneMesh& mesh, const MeshLayout& layout, MeshWritten& written, std::string& error);

}  // namespace tarvox::gltf
