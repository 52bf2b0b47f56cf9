/*
 * Looks up vertex elements in a mesh, compares its stream and index data with its counts, widens
 * indices and derives a normal from a tangent frame. Lookups yield accessors, which
 * NormalFromTangentFrame decodes one vertex at a time. It checks no ranges itself, so the lookups
 * and StreamsHoldVertices have to succeed before it is called.
 */
#include "formats/mesh_elements.h"

#include <cstring>

#include "formats/mesh_vectors.h"
#include "formats/vertex_decode.h"
#include "foundation/byte_cursor.h"
#include "foundation/parallel_runs.h"

namespace tarvox {

bool FindAvailableElement(const InputLayout* layout, const ModelMesh& mesh, std::uint32_t usage,
                          std::uint32_t usageIndex, ElementAccessor& out) {
    const LayoutEntry* entry = FindElement(layout, usage, usageIndex);
    if (!entry || !IsElementAvailable(mesh, *entry)) return false;
    out = MakeAccessor(mesh, *entry);
    // `out` is overwritten even when this yields false, so it means something only after true.
    return out.first != nullptr;
}

bool HasNormalSource(const InputLayout* layout, const ModelMesh& mesh) {
    ElementAccessor a, b;
    if (FindAvailableElement(layout, mesh, kUsageNormal, 0, a)) return true;
    return FindAvailableElement(layout, mesh, kUsageBinormal, 0, a) &&
           FindAvailableElement(layout, mesh, kUsageTangent, 0, b);
}

bool StreamsHoldVertices(const ModelMesh& mesh) {
    std::uint64_t total = 0;
    for (const VertexStream& stream : mesh.streams) {
        const std::uint64_t needed = static_cast<std::uint64_t>(stream.stride) * mesh.vertexCount;
        if (stream.data.Size() < needed) return false;
        total += needed;
    }
    // Streams of stride 0 pass the loop above with nothing needed. This comparison stops them:
    // 1000 vertices over 0 bytes fail, while a mesh without vertices passes.
    return mesh.vertexCount <= total;
}

std::uint64_t StreamBytes(const ModelMesh& mesh) {
    std::uint64_t total = 0;
    for (const VertexStream& stream : mesh.streams)
        total += static_cast<std::uint64_t>(stream.stride) * mesh.vertexCount;
    return total;
}

bool WidenIndices(const ModelMesh& mesh, DecodedArray<std::uint32_t>& out) {
    out.Release();
    if (mesh.indexSize != 2 && mesh.indexSize != 4) return false;
    if (mesh.indices.Size() < static_cast<std::uint64_t>(mesh.indexSize) * mesh.indexCount) return false;
    if (!out.Allocate(mesh.indexCount)) return false;
    const std::uint8_t* bytes = mesh.indices.Data();
    std::uint32_t* to = out.Data();
    const bool narrow = mesh.indexSize == 2;
    // Each run writes only its own range of `to`, so runs need no locking. The offsets are
    // computed as size_t because 4 * i in 32 bits would wrap to 0 at i = 2^30.
    ParallelFill(mesh.indexCount, 1u << 16, [bytes, to, narrow](std::uint32_t first, std::uint32_t end) {
        if (narrow) {
            for (std::uint32_t i = first; i < end; ++i) to[i] = LoadLE16(bytes + 2 * static_cast<std::size_t>(i));
        } else {
            for (std::uint32_t i = first; i < end; ++i) to[i] = LoadLE32(bytes + 4 * static_cast<std::size_t>(i));
        }
    });
    return true;
}

Float3 NormalFromTangentFrame(const ElementAccessor& binormal, const ElementAccessor& tangent, std::uint32_t vertex,
                              Float3* normalizedBinormal, Float3* normalizedTangent) {
    const Float3 b = NormalizePlain(Expand(DecodeFloat3(binormal.At(vertex), binormal.type)));
    const Float3 t = NormalizePlain(Expand(DecodeFloat3(tangent.At(vertex), tangent.type)));
    // The tangent's fourth component carries the handedness: a stored 1 expands to 1 and keeps T x
    // B, a stored 0 expands to -1 and flips it.
    const float s = Expand(DecodeFloat4(tangent.At(vertex), tangent.type).w);
    if (normalizedBinormal) *normalizedBinormal = b;
    if (normalizedTangent) *normalizedTangent = t;
    const Float3 n = Cross(t, b);
    return {s * n.x, s * n.y, s * n.z};
}

}  // namespace tarvox
