// The inverse of a 4x4 matrix, for the skin's inverse bind matrices.
#pragma once

namespace tarvox::gltf {

// Writes the inverse of `m` (16 doubles, column-major) to `out`; false, leaving `out` the
// identity, when `m` cannot be inverted.
bool InvertMatrix4(const double m[16], double out[16]);

}  // namespace tarvox::gltf
