// The name hashes of palettes and model bones.
#pragma once

#include <cstdint>

namespace tarvox {

// One-at-a-time hash over case-folded characters: each byte is widened as a signed value to 16
// bits before ASCII letters are upper-cased, and the state shifts right arithmetically. Texture
// names of palettes and bone names of models are keyed by it. A null text hashes like "".
std::uint32_t UpperNameHash(const char* text);

// The same procedure without case folding, each byte widened as a signed value; material
// parameters are found by comparing their nameHash with this hash of the wanted name.
std::uint32_t ParameterNameHash(const char* text);

}  // namespace tarvox
