// Conversion of one vertex element's bytes to floats or integers, by element type.
#pragma once

#include <cstdint>

#include "formats/vector_types.h"

namespace tarvox {

// Bytes one element of the type takes in a vertex. "Udec3" and "Dec3n" take none and decode to
// zeros, as do "Unknown" and unrecognised types.
std::uint32_t ElementSize(std::uint32_t type);

// `bytes` is one vertex's element; a decoder reads at most ElementSize(type) bytes, and only the
// leading components it returns (a "Float4" read as two floats reads 8 bytes). Components a type
// does not supply are 0. Normalised types are divided (signed ones by 32767, unclamped); the
// integer decoder never normalises and truncates floats toward zero.
Float2 DecodeFloat2(const std::uint8_t* bytes, std::uint32_t type);
Float3 DecodeFloat3(const std::uint8_t* bytes, std::uint32_t type);
Float4 DecodeFloat4(const std::uint8_t* bytes, std::uint32_t type);
Int4 DecodeInt4(const std::uint8_t* bytes, std::uint32_t type);

// Truncation toward zero; a value outside the 32-bit range, or a NaN, gives -2147483648.
std::int32_t TruncateToInt(float value);

}  // namespace tarvox
