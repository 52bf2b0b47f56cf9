// The vector arithmetic of mesh assembly. Every operation is in single precision except the
// square root of Length, which is taken in double precision and rounded back.
#pragma once

#include <cmath>

#include "formats/vector_types.h"

namespace tarvox {

inline float Length(Float3 v) {
    const float sum = v.x * v.x + v.y * v.y + v.z * v.z;
    return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

// Zero length gives the zero vector; otherwise each component is multiplied by 1/length.
inline Float3 NormalizePlain(Float3 v) {
    const float len = Length(v);
    if (len == 0.0f) return {0.0f, 0.0f, 0.0f};
    const float r = 1.0f / len;
    return {v.x * r, v.y * r, v.z * r};
}

// Unit axis vectors whose other two components are equal in magnitude snap to the exact axis
// (a quantised (1, 0.0039, 0.0039) becomes (1, 0, 0)); everything else is normalised plainly.
// The comparisons are exact.
inline Float3 NormalizeSnapped(Float3 v) {
    const float ax = std::fabs(v.x);
    const float ay = std::fabs(v.y);
    const float az = std::fabs(v.z);
    if (ax == 1.0f && ay == az) return {v.x, 0.0f, 0.0f};
    if (ay == 1.0f && ax == az) return {0.0f, v.y, 0.0f};
    if (az == 1.0f && ax == ay) return {0.0f, 0.0f, v.z};
    return NormalizePlain(v);
}

// Stored normals, tangents and binormals lie in 0..1 whatever their type; this maps them to -1..1.
inline float Expand(float c) { return c * 2.0f - 1.0f; }
inline Float3 Expand(Float3 v) { return {Expand(v.x), Expand(v.y), Expand(v.z)}; }

inline Float3 Cross(Float3 a, Float3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace tarvox
