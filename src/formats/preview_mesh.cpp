/*
 * Turns one model mesh into vertices and indices for a preview. BuildPreviewMesh empties the
 * target and calls Build, which widens the indices, looks up the position and UV elements in the
 * layout and picks one of two paths. With a normal source, BuildIndexed decodes each mesh vertex
 * once and leaves the indices alone; otherwise BuildFlat gives each index its own vertex and
 * computes one normal per full triangle. Both paths decode through element accessors, so the
 * checks in Build must come first.
 */
#include "formats/preview_mesh.h"

#include <new>

#include "formats/mesh_elements.h"
#include "formats/mesh_vectors.h"
#include "formats/vertex_decode.h"

namespace tarvox {

namespace {

bool BuildIndexed(PreviewMesh& out, const ModelMesh& mesh, const InputLayout* layout, const ElementAccessor& position,
                  const ElementAccessor* uv) {
    ElementAccessor normal, binormal, tangent;
    const bool hasNormal = FindAvailableElement(layout, mesh, kUsageNormal, 0, normal);
    if (!hasNormal) {
        FindAvailableElement(layout, mesh, kUsageBinormal, 0, binormal);
        FindAvailableElement(layout, mesh, kUsageTangent, 0, tangent);
    }
    if (!out.vertices.Allocate(mesh.vertexCount)) return false;
    out.vertexCount = mesh.vertexCount;
    for (std::uint32_t v = 0; v < mesh.vertexCount; ++v) {
        PreviewVertex& p = out.vertices[v];
        p.position = DecodeFloat3(position.At(v), position.type);
        p.normal = hasNormal ? NormalizeSnapped(Expand(DecodeFloat3(normal.At(v), normal.type)))
                             : NormalFromTangentFrame(binormal, tangent, v);
        p.uv = uv ? DecodeFloat2(uv->At(v), uv->type) : Float2{0, 0};
    }
    return true;
}

// Corners are split because a vertex shared by two triangles could hold only one face normal.
// Indices 5, 2, 7 become vertices 0, 1, 2, copied from mesh vertices 5, 2, 7.
bool BuildFlat(PreviewMesh& out, const ModelMesh& mesh, const ElementAccessor& position, const ElementAccessor* uv) {
    const std::uint32_t count = mesh.indexCount;
    // Each index is about to select a vertex in the streams, so the whole list is checked before
    // anything is allocated or decoded.
    for (std::uint32_t i = 0; i < count; ++i)
        if (out.indices[i] >= mesh.vertexCount) return false;
    if (!out.vertices.Allocate(count)) return false;
    out.vertexCount = count;
    for (std::uint32_t i = 0; i < count; ++i) {
        PreviewVertex& p = out.vertices[i];
        const std::uint32_t source = out.indices[i];
        p.position = DecodeFloat3(position.At(source), position.type);
        p.normal = {0, 0, 0};
        p.uv = uv ? DecodeFloat2(uv->At(source), uv->type) : Float2{0, 0};
    }
    // The vertices of an incomplete last triangle keep zero normals.
    for (std::uint32_t t = 0; t + 2 < count; t += 3) {
        const Float3 p0 = out.vertices[t].position, p1 = out.vertices[t + 1].position,
                     p2 = out.vertices[t + 2].position;
        const Float3 n = Cross({p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z});
        out.vertices[t].normal = out.vertices[t + 1].normal = out.vertices[t + 2].normal = n;
    }
    // Overwritten last, since the copy loop above still needs the mesh's own vertex numbers.
    for (std::uint32_t i = 0; i < count; ++i) out.indices[i] = i;
    return true;
}

bool Build(PreviewMesh& out, const ModelMesh& mesh, const InputLayout* layout) {
    if (!WidenIndices(mesh, out.indices)) return false;
    out.indexCount = mesh.indexCount;
    if (!layout || layout->entryCount == 0) return false;
    ElementAccessor position, uv;
    if (!FindAvailableElement(layout, mesh, kUsagePosition, 0, position)) return false;
    // ElementAccessor::At does no range check, so this has to pass before either path decodes a
    // vertex.
    if (!StreamsHoldVertices(mesh)) return false;
    const bool hasUv = FindAvailableElement(layout, mesh, kUsageTexcoord, 0, uv);
    if (HasNormalSource(layout, mesh)) return BuildIndexed(out, mesh, layout, position, hasUv ? &uv : nullptr);
    return BuildFlat(out, mesh, position, hasUv ? &uv : nullptr);
}

}  // namespace

void PreviewMesh::Clear() {
    vertices.Release();
    indices.Release();
    vertexCount = 0;
    indexCount = 0;
}

bool BuildPreviewMesh(PreviewMesh& previewMesh, const ModelMesh& mesh, const InputLayout* layout) {
    previewMesh.Clear();
    bool ok = false;
    try {
        ok = Build(previewMesh, mesh, layout);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // A failure can come after the indices are already filled, so the partial result is dropped.
    if (!ok) previewMesh.Clear();
    return ok;
}

}  // namespace tarvox
