/*
 * Length of a Float3 and two normalisations built on it; NormalizeSnapped tries three exact axis
 * cases and leaves the rest to NormalizePlain.
 */
#include "formats/mesh_vectors.h"

#include <cmath>

namespace tarvox {

float Length(Float3 v) {
    const float sum = v.x * v.x + v.y * v.y + v.z * v.z;
    return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

Float3 NormalizePlain(Float3 v) {
    const float len = Length(v);
    // A zero length would make r infinite, and 0 times infinity is NaN.
    if (len == 0.0f) return {0.0f, 0.0f, 0.0f};
    const float r = 1.0f / len;
    return {v.x * r, v.y * r, v.z * r};
}

Float3 NormalizeSnapped(Float3 v) {
    const float ax = std::fabs(v.x);
    const float ay = std::fabs(v.y);
    const float az = std::fabs(v.z);
    if (ax == 1.0f && ay == az) return {v.x, 0.0f, 0.0f};
    if (ay == 1.0f && ax == az) return {0.0f, v.y, 0.0f};
    if (az == 1.0f && ax == ay) return {0.0f, 0.0f, v.z};
    return NormalizePlain(v);
}

}  // namespace tarvox
