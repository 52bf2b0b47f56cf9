#include "formats/element_accessor.h"

#include "formats/vertex_decode.h"

namespace tarvox {

namespace {

bool FitsInStride(const VertexStream& stream, const LayoutEntry& entry) {
    // Summed in 64 bits: an offset near the top of the range must not wrap into a fit.
    return static_cast<std::uint64_t>(entry.offset) + ElementSize(entry.type) <= stream.stride;
}

// Streams of zero bytes (no vertices, or a stride of 0) have no block; their elements, which
// then read nothing, point here instead of at null.
constexpr std::uint8_t kNoBytes[16] = {};

}  // namespace

const LayoutEntry* FindElement(const InputLayout* layout, std::uint32_t usage, std::uint32_t usageIndex) {
    if (!layout) return nullptr;
    for (std::uint32_t i = 0; i < layout->entryCount; ++i) {
        const LayoutEntry& entry = layout->entries[i];
        if (entry.usage == usage && entry.usageIndex == usageIndex) return &entry;
    }
    return nullptr;
}

bool IsElementAvailable(const ModelMesh& mesh, const LayoutEntry& entry) {
    if (entry.stream >= mesh.streams.size()) return false;
    return FitsInStride(mesh.streams[entry.stream], entry);
}

ElementAccessor MakeAccessor(const ModelMesh& mesh, const LayoutEntry& entry) {
    ElementAccessor a;
    a.stream = entry.stream;
    a.type = entry.type;
    a.offset = entry.offset;
    a.entry = &entry;
    if (entry.stream >= mesh.streams.size()) return a;
    const VertexStream& stream = mesh.streams[entry.stream];
    a.vertexStream = &stream;
    a.stride = stream.stride;
    if (!FitsInStride(stream, entry)) return a;
    a.first = stream.data.Data() ? stream.data.Data() + entry.offset : kNoBytes;
    return a;
}

}  // namespace tarvox
