// Finding a vertex element of an input layout in a mesh, and reading it vertex by vertex.
#pragma once

#include <cstdint>

#include "descriptors/descriptors.h"
#include "formats/model.h"

namespace tarvox {

// One element of one mesh. The element of vertex v lies at first + v * stride.
struct ElementAccessor {
    std::uint32_t stream = 0;
    std::uint32_t type = 0;
    std::uint32_t offset = 0;
    const LayoutEntry* entry = nullptr;
    const VertexStream* vertexStream = nullptr;
    // The element of vertex 0; null when the element does not fit in the stream's stride.
    const std::uint8_t* first = nullptr;
    std::uint32_t stride = 0;

    const std::uint8_t* At(std::uint32_t vertex) const { return first + static_cast<std::size_t>(vertex) * stride; }
};

// The first entry of the layout, in entry order, with this usage and usage index; null for an
// absent or empty layout.
const LayoutEntry* FindElement(const InputLayout* layout, std::uint32_t usage, std::uint32_t usageIndex);

// The entry's stream exists in the mesh and its stride holds offset + ElementSize(type) bytes.
bool IsElementAvailable(const ModelMesh& mesh, const LayoutEntry& entry);

// Callers make accessors only for available elements.
ElementAccessor MakeAccessor(const ModelMesh& mesh, const LayoutEntry& entry);

}  // namespace tarvox
