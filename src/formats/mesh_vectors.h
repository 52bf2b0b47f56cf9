// The vector arithmetic of mesh assembly. Every operation is in single precision except the
// square root of Length, which is taken in double precision and rounded back.
#pragma once

#include "formats/vector_types.h"

namespace tarvox {

float Length(Float3 v);

// Zero length gives the zero vector; otherwise each component is multiplied by 1/length.
Float3 NormalizePlain(Float3 v);

// Unit axis vectors whose other two components are equal in magnitude snap to the exact axis
// (a quantised (1, 0.0039, 0.0039) becomes (1, 0, 0)); everything else is normalised plainly.
Float3 NormalizeSnapped(Float3 v);

// Stored normals, tangents and binormals lie in 0..1 whatever their type; this maps them to -1..1.
inline float Expand(float c) { return c * 2.0f - 1.0f; }
inline Float3 Expand(Float3 v) { return {Expand(v.x), Expand(v.y), Expand(v.z)}; }

inline Float3 Cross(Float3 a, Float3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace tarvox
