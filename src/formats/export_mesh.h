// Decoding one model mesh for the FBX export: positions, normals and tangent frame, eight UV
// channels, a colour and up to four bone influences whose bones are resolved through the draw
// calls' bone palettes into the model's bone list. Coordinates, handedness and winding are
// kept as the streams hold them.
#pragma once

#include <cstdint>

#include "descriptors/descriptors.h"
#include "formats/decoded_array.h"
#include "formats/model.h"
#include "formats/vector_types.h"

namespace tarvox {

struct BoneInfluence {
    std::int32_t bone;  // a bone of the model once assembly is done; -1 for none
    float weight;
};

// One vertex with every field. Initial values: everything 0, influences (-1, 0).
struct ExportVertex {
    Float3 position;
    Float3 normal;
    Float3 tangent;
    Float3 binormal;
    Float2 uv[8];
    BoneInfluence influences[4];
    Float4 colour;  // red, green, blue, alpha
};

// ExportMesh::flags: which vertex fields hold data.
constexpr std::uint32_t kExportPositions = 0x1;
constexpr std::uint32_t kExportNormals = 0x2;
constexpr std::uint32_t kExportTangentFrame = 0x4;  // tangents and binormals
constexpr std::uint32_t ExportUvFlag(std::uint32_t channel) { return 0x8u << channel; }
constexpr std::uint32_t kExportInfluences = 0x800;
constexpr std::uint32_t kExportColour = 0x1000;
constexpr std::uint32_t kExportColourAlpha = 0x2000;

constexpr int kExportInfluencesPerVertex = 4;

// The decoded fields, one array per field, each holding vertexCount records when its flag is
// set and empty otherwise: a large mesh costs only what its layout carries, and the export can
// let each field go once it is copied.
struct ExportMesh {
    DecodedArray<Float3> positions;
    DecodedArray<Float3> normals;
    DecodedArray<Float3> tangents;  // with binormals, when kExportTangentFrame
    DecodedArray<Float3> binormals;
    DecodedArray<Float2> uvs[8];             // channel k when ExportUvFlag(k)
    DecodedArray<Float4> colours;            // alpha 0 unless kExportColourAlpha
    DecodedArray<BoneInfluence> influences;  // kExportInfluencesPerVertex per vertex
    std::uint32_t vertexCount = 0;
    DecodedArray<std::uint32_t> indices;  // widened to 32 bits
    std::uint32_t indexCount = 0;
    std::uint32_t flags = 0;

    void Clear();
    // Lets go of every vertex field, keeping the counts, flags and indices.
    void ReleaseVertices();
    // Vertex v (below vertexCount) with every field, absent ones at their initial values.
    ExportVertex VertexAt(std::uint32_t v) const;
};

// Builds `exportMesh` from `mesh` (a mesh of `model`, whose draw calls and bone map resolve the
// influences) read through `layout`; `propertyFlags` are the material definition's property
// bits, of which kPropertySkinned and kPropertyRigidSkinned count. Large meshes decode on several
// threads; the result does not depend on their number. Fails, leaving the mesh empty, when memory
// runs out, the index size is neither 2 nor 4, the layout is absent or empty, the "Position" 0
// element is missing or does not fit, the decoded vertices would take more than
// kDecodedBytesPerStreamByte times the bytes the streams hold, or the data breaks the bone
// palette's limits: a draw call's bone-map entries or vertices outside the model, a bone-map entry
// naming no bone of the model, a palette of size 0 with something to resolve, or a vertex's
// palette slot outside the palette or resolving to no bone.
bool BuildExportMesh(ExportMesh& exportMesh, const Model& model, const ModelMesh& mesh, const InputLayout* layout,
                     std::uint32_t propertyFlags);

}  // namespace tarvox
