#include "formats/export_mesh.h"

#include <new>

#include "formats/bone_palette.h"
#include "formats/mesh_elements.h"
#include "formats/mesh_vectors.h"
#include "formats/vertex_decode.h"

namespace tarvox {

namespace {

constexpr ExportVertex kInitialVertex = {
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {}, {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}, {0, 0, 0, 0}};

// Colour types with an alpha channel.
bool IsFourComponentColour(std::uint32_t type) {
    switch (type) {
        case kTypeFloat4:
        case kTypeD3dcolor:
        case kTypeUbyte4:
        case kTypeShort4:
        case kTypeUbyte4n:
        case kTypeShort4n:
        case kTypeUshort4n:
        case kTypeFloat16_4: return true;
        default: return false;
    }
}

enum class NormalSource { kNone, kNormal, kNormalAndFrame, kFrame };
enum class Skinning { kNone, kSkinned, kRigid };

// What one mesh offers, found once before the vertices are decoded.
struct ExportElements {
    ElementAccessor position, normal, binormal, tangent, colour, weights, indices;
    ElementAccessor uv[8];
    std::uint32_t uvChannels[8];
    int uvCount = 0;
    NormalSource normals = NormalSource::kNone;
    Skinning skinning = Skinning::kNone;
    bool hasColour = false;
    bool colourAlpha = false;
};

std::uint32_t FindElements(const InputLayout* layout, const ModelMesh& mesh, std::uint32_t propertyFlags,
                           ExportElements& e) {
    std::uint32_t flags = kExportPositions;
    const bool hasNormal = FindAvailableElement(layout, mesh, kUsageNormal, 0, e.normal);
    const bool hasFrame = FindAvailableElement(layout, mesh, kUsageBinormal, 0, e.binormal) &&
                          FindAvailableElement(layout, mesh, kUsageTangent, 0, e.tangent);
    if (hasNormal) {
        flags |= kExportNormals;
        e.normals = NormalSource::kNormal;
        if (hasFrame) {
            flags |= kExportTangentFrame;
            e.normals = NormalSource::kNormalAndFrame;
        }
    } else if (hasFrame) {
        flags |= kExportNormals | kExportTangentFrame;
        e.normals = NormalSource::kFrame;
    }

    for (std::uint32_t channel = 0; channel < 8; ++channel) {
        if (!FindAvailableElement(layout, mesh, kUsageTexcoord, channel, e.uv[e.uvCount])) continue;
        flags |= ExportUvFlag(channel);
        e.uvChannels[e.uvCount++] = channel;
    }

    if (FindAvailableElement(layout, mesh, kUsageColor, 0, e.colour)) {
        flags |= kExportColour;
        e.hasColour = true;
        e.colourAlpha = IsFourComponentColour(e.colour.type);
        if (e.colourAlpha) flags |= kExportColourAlpha;
    }

    if (propertyFlags & kPropertySkinned) {
        if (FindAvailableElement(layout, mesh, kUsageBlendWeight, 0, e.weights) &&
            FindAvailableElement(layout, mesh, kUsageBlendIndices, 0, e.indices)) {
            flags |= kExportInfluences;
            e.skinning = Skinning::kSkinned;
        }
    } else if (propertyFlags & kPropertyRigidSkinned) {
        if (FindAvailableElement(layout, mesh, kUsageBinormal, 0, e.binormal)) {
            flags |= kExportInfluences;
            e.skinning = Skinning::kRigid;
        }
    }
    return flags;
}

ExportVertex DecodeVertex(const ExportElements& e, std::uint32_t v) {
    ExportVertex out = kInitialVertex;
    out.position = DecodeFloat3(e.position.At(v), e.position.type);

    switch (e.normals) {
        case NormalSource::kNone: break;
        case NormalSource::kNormal:
            out.normal = NormalizeSnapped(Expand(DecodeFloat3(e.normal.At(v), e.normal.type)));
            break;
        case NormalSource::kNormalAndFrame:
            out.normal = NormalizeSnapped(Expand(DecodeFloat3(e.normal.At(v), e.normal.type)));
            out.binormal = NormalizeSnapped(Expand(DecodeFloat3(e.binormal.At(v), e.binormal.type)));
            out.tangent = NormalizeSnapped(Expand(DecodeFloat3(e.tangent.At(v), e.tangent.type)));
            break;
        case NormalSource::kFrame:
            out.normal = NormalFromTangentFrame(e.binormal, e.tangent, v, &out.binormal, &out.tangent);
            break;
    }

    for (int i = 0; i < e.uvCount; ++i) out.uv[e.uvChannels[i]] = DecodeFloat2(e.uv[i].At(v), e.uv[i].type);

    if (e.hasColour) {
        if (e.colourAlpha) {
            out.colour = DecodeFloat4(e.colour.At(v), e.colour.type);
        } else {
            const Float3 rgb = DecodeFloat3(e.colour.At(v), e.colour.type);
            out.colour = {rgb.x, rgb.y, rgb.z, 0.0f};
        }
    }

    if (e.skinning == Skinning::kSkinned) {
        const Int4 bones = DecodeInt4(e.indices.At(v), e.indices.type);
        const Float4 weights = DecodeFloat4(e.weights.At(v), e.weights.type);
        out.influences[0] = {bones.x, weights.x};
        out.influences[1] = {bones.y, weights.y};
        out.influences[2] = {bones.z, weights.z};
        out.influences[3] = {bones.w, weights.w};
    } else if (e.skinning == Skinning::kRigid) {
        out.influences[0] = {DecodeInt4(e.binormal.At(v), e.binormal.type).w, 1.0f};
        for (int j = 1; j < 4; ++j) out.influences[j] = {0, 0.0f};
    }
    return out;
}

bool Build(ExportMesh& out, const Model& model, const ModelMesh& mesh, const InputLayout* layout,
           std::uint32_t propertyFlags) {
    if (!WidenIndices(mesh, out.indices)) return false;
    out.indexCount = mesh.indexCount;

    if (!layout || layout->entryCount == 0) return false;
    ExportElements e;
    if (!FindAvailableElement(layout, mesh, kUsagePosition, 0, e.position)) return false;
    if (!StreamsHoldVertices(mesh)) return false;
    const std::uint32_t flags = FindElements(layout, mesh, propertyFlags, e);

    if (!out.vertices.Allocate(mesh.vertexCount)) return false;
    out.vertexCount = mesh.vertexCount;
    // Each vertex is assembled in place of the stack and written to the array once.
    for (std::uint32_t v = 0; v < mesh.vertexCount; ++v) out.vertices[v] = DecodeVertex(e, v);

    if (e.skinning == Skinning::kSkinned && !ResolveBonePalette(out.vertices, model, mesh, 4, false)) return false;
    if (e.skinning == Skinning::kRigid && !ResolveBonePalette(out.vertices, model, mesh, 1, true)) return false;
    out.flags = flags;
    return true;
}

}  // namespace

void ExportMesh::Clear() {
    vertices.Release();
    indices.Release();
    vertexCount = 0;
    indexCount = 0;
    flags = 0;
}

bool BuildExportMesh(ExportMesh& exportMesh, const Model& model, const ModelMesh& mesh, const InputLayout* layout,
                     std::uint32_t propertyFlags) {
    exportMesh.Clear();
    bool ok = false;
    try {
        ok = Build(exportMesh, model, mesh, layout, propertyFlags);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) exportMesh.Clear();
    return ok;
}

}  // namespace tarvox
