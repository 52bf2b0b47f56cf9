// Per-vertex tangents for normal mapping, by the usual per-triangle method: each triangle adds
// the directions in which its texture coordinates grow along its edges to its three corners,
// and each vertex's sum is made orthogonal to its normal and unit length.
#pragma once

#include <cstdint>

#include "formats/vector_types.h"

namespace tarvox::gltf {

// Writes one tangent per vertex: xyz unit length and orthogonal to the (unit) normal, w +1 or -1
// for the handedness of the bitangent cross(normal, tangent) * w. The texture coordinates are
// those of the normal map as glTF holds them (V growing down the image); the bitangent points up
// the image, as a normal map's green channel does. Triangles naming a vertex at or past
// `vertexCount` are skipped; a vertex whose triangles give no direction (no triangle, or texture
// coordinates that do not vary) gets a unit vector orthogonal to its normal, w +1.
void ComputeTangents(const Float3* positions, const Float3* normals, const Float2* uvs, std::uint32_t vertexCount,
                     const std::uint32_t* indices, std::uint32_t indexCount, Float4* tangents);

}  // namespace tarvox::gltf
