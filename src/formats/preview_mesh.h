// Decoding one model mesh for the 3D preview: positions, normals and the first UV channel.
// Without any normal source the mesh becomes flat-shaded, one vertex per index.
#pragma once

#include <cstdint>

#include "descriptors/descriptors.h"
#include "formats/decoded_array.h"
#include "formats/model.h"
#include "formats/vector_types.h"

namespace tarvox {

struct PreviewVertex {
    Float3 position;
    Float3 normal;
    Float2 uv;
};

struct PreviewMesh {
    DecodedArray<PreviewVertex> vertices;
    std::uint32_t vertexCount = 0;
    DecodedArray<std::uint32_t> indices;
    std::uint32_t indexCount = 0;

    void Clear();
};

// Fails, leaving the mesh empty, when memory runs out, the index size is neither 2 nor 4, the
// layout is absent or empty, the "Position" 0 element is missing or does not fit, or - for flat
// geometry - an index is not below the mesh's vertex count.
bool BuildPreviewMesh(PreviewMesh& previewMesh, const ModelMesh& mesh, const InputLayout* layout);

}  // namespace tarvox
