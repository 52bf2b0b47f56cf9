// Pieces both mesh builders share: finding available elements, the checks a mesh must pass
// before its streams are read, index widening and the normal derived from a tangent frame.
#pragma once

#include <cstdint>

#include "descriptors/descriptors.h"
#include "formats/decoded_array.h"
#include "formats/element_accessor.h"
#include "formats/model.h"
#include "formats/vector_types.h"

namespace tarvox {

// The element (usage, index) when the layout has it and it is available in the mesh.
bool FindAvailableElement(const InputLayout* layout, const ModelMesh& mesh, std::uint32_t usage,
                          std::uint32_t usageIndex, ElementAccessor& out);

// A normal can be had: from "Normal" 0, or else from "Binormal" 0 and "Tangent" 0 together.
bool HasNormalSource(const InputLayout* layout, const ModelMesh& mesh);

// Every stream holds stride * vertexCount bytes, and the streams together hold at least one
// byte per vertex, so decoding stays inside the data and the decoded arrays stay in proportion
// to it.
bool StreamsHoldVertices(const ModelMesh& mesh);

// The bytes the mesh's streams hold for its vertices: stride * vertexCount summed over them.
std::uint64_t StreamBytes(const ModelMesh& mesh);

// Decoded vertices may take at most this many bytes per byte of the streams they are decoded
// from. Honest layouts stay below 5 (a 4-byte colour decodes to 16 bytes, two 4-byte frame
// elements to three vectors); elements of size zero, which decode to zeros from no bytes at all,
// and elements laid over the same bytes would otherwise make a few bytes of file cost a hundred
// times as much.
inline constexpr std::uint64_t kDecodedBytesPerStreamByte = 6;

// The mesh's indices widened to 32 bits (index size 2) or copied (index size 4); any other index
// size, index data shorter than indexSize * indexCount or a failed allocation fails.
bool WidenIndices(const ModelMesh& mesh, DecodedArray<std::uint32_t>& out);

// s * (T x B), with B and T plainly normalised from their expanded stored values and s the
// expanded fourth component of the tangent; not normalised afterwards.
Float3 NormalFromTangentFrame(const ElementAccessor& binormal, const ElementAccessor& tangent, std::uint32_t vertex,
                              Float3* normalizedBinormal = nullptr, Float3* normalizedTangent = nullptr);

}  // namespace tarvox
