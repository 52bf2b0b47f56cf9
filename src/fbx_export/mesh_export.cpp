#include "fbx_export/mesh_export.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <new>
#include <vector>

#include "fbx_export/mesh_skin.h"
#include "foundation/parallel_runs.h"

namespace tarvox {

namespace {

using fbx::FbxLayerElement;
using fbx::FbxMesh;
using fbx::FbxNode;
using fbx::FbxVector2;
using fbx::FbxVector4;

constexpr std::uint32_t kUvChannelCount = 8;

// Copies n records of the decoded mesh into an FBX array, on several threads for large meshes:
// each is a plain conversion of its own range.
constexpr std::uint32_t kRecordsPerRun = 8192;

void SetControlPoints(FbxMesh& fbxMesh, ExportMesh& mesh) {
    fbxMesh.InitControlPoints(static_cast<int>(mesh.vertexCount));
    fbx::FbxDouble3* points = fbxMesh.MutableControlPoints();
    const Float3* positions = mesh.positions.Data();
    if (points != nullptr && positions != nullptr) {
        ParallelFill(mesh.vertexCount, kRecordsPerRun, [points, positions](std::uint32_t first, std::uint32_t end) {
            for (std::uint32_t v = first; v < end; ++v)
                points[v] = fbx::FbxDouble3(positions[v].x, positions[v].y, positions[v].z);
        });
    }
    mesh.positions.Release();
}

void AddNormals(FbxMesh& fbxMesh, ExportMesh& mesh) {
    fbx::FbxLayerElementNormal* normals = fbxMesh.CreateElementNormal();
    if (normals != nullptr) {
        normals->SetMappingMode(FbxLayerElement::eByControlPoint);
        normals->SetReferenceMode(FbxLayerElement::eDirect);
        fbx::FbxDouble3* out = normals->GetDirectArray().ResizeForFill(static_cast<int>(mesh.vertexCount));
        const Float3* in = mesh.normals.Data();
        if (out != nullptr && in != nullptr) {
            ParallelFill(mesh.vertexCount, kRecordsPerRun, [out, in](std::uint32_t first, std::uint32_t end) {
                for (std::uint32_t v = first; v < end; ++v) out[v] = fbx::FbxDouble3(in[v].x, in[v].y, in[v].z);
            });
        }
    }
    mesh.normals.Release();
}

// Each UV set present gets a layer of its own, the first on layer 0; V is flipped.
void AddUvSets(FbxMesh& fbxMesh, ExportMesh& mesh) {
    int layerIndex = 0;
    for (std::uint32_t k = 0; k < kUvChannelCount; ++k) {
        if ((mesh.flags & ExportUvFlag(k)) == 0) continue;
        fbx::FbxLayer* layer = fbxMesh.GetLayer(layerIndex);
        if (layer == nullptr) {
            layerIndex = fbxMesh.CreateLayer();
            layer = fbxMesh.GetLayer(layerIndex);
        }
        if (layer == nullptr) continue;
        char name[32];
        std::snprintf(name, sizeof name, "UVChannel_%u", k + 1);
        fbx::FbxLayerElementUV* uvs = fbx::FbxLayerElementUV::Create(&fbxMesh, name);
        if (uvs == nullptr) continue;
        uvs->SetMappingMode(FbxLayerElement::eByControlPoint);
        uvs->SetReferenceMode(FbxLayerElement::eDirect);
        FbxVector2* out = uvs->GetDirectArray().ResizeForFill(static_cast<int>(mesh.vertexCount));
        const Float2* in = mesh.uvs[k].Data();
        if (out != nullptr && in != nullptr) {
            ParallelFill(mesh.vertexCount, kRecordsPerRun, [out, in](std::uint32_t first, std::uint32_t end) {
                for (std::uint32_t v = first; v < end; ++v)
                    out[v] = FbxVector2(in[v].x, 1.0 - static_cast<double>(in[v].y));
            });
        }
        mesh.uvs[k].Release();
        layer->SetUVs(uvs, FbxLayerElement::eTextureDiffuse);
        ++layerIndex;
    }
}

// The index list's winding is reversed: (i0, i1, i2) becomes the polygon i0, i2, i1. Indices
// after the last whole triple are ignored.
bool AddTriangles(FbxMesh& fbxMesh, ExportMesh& mesh) {
    static constexpr int kCorner[3] = {0, 2, 1};
    const std::uint32_t* indices = mesh.indices.Data();
    // The callback supplies corner k of polygon t. For t = 2 the corners are read from positions
    // 6, 8 and 7 of the index list. The indices fit an int because AddMeshToScene has already
    // checked them against a vertex count within int range.
    const bool added = fbxMesh.AddPolygons(static_cast<int>(mesh.indexCount / 3), 3, [indices](int t, int k) {
        return static_cast<int>(indices[3 * static_cast<std::size_t>(t) + static_cast<std::size_t>(kCorner[k])]);
    });
    mesh.indices.Release();
    return added;
}

// A triangle that names a vertex the mesh does not have would make a file no reader can use.
bool TrianglesInRange(const ExportMesh& mesh) {
    // The polygon list is int-indexed.
    if (mesh.indexCount / 3 > static_cast<std::uint32_t>(INT_MAX / 3)) return false;
    const std::uint32_t used = mesh.indexCount / 3 * 3;
    const std::uint32_t* indices = mesh.indices.Data();
    const std::uint32_t vertices = mesh.vertexCount;
    std::atomic<bool> outside{false};
    ParallelFill(used, kRecordsPerRun, [&](std::uint32_t first, std::uint32_t end) {
        bool any = false;
        for (std::uint32_t i = first; i < end; ++i) any |= indices[i] >= vertices;
        if (any) outside = true;
    });
    return !outside;
}

fbx::FbxSurfacePhong* AddMaterial(FbxMesh& fbxMesh, FbxNode& node, fbx::FbxManager* manager, const char* name) {
    fbx::FbxLayerElementMaterial* element = fbxMesh.CreateElementMaterial();
    if (element != nullptr) {
        element->SetMappingMode(FbxLayerElement::eAllSame);
        element->SetReferenceMode(FbxLayerElement::eIndexToDirect);
        element->GetIndexArray().Add(0);
    }
    fbx::FbxSurfacePhong* phong = fbx::FbxSurfacePhong::Create(manager, name);
    if (phong == nullptr) return nullptr;
    // Yellow, so that an untextured import stands out; a texture connected to the diffuse
    // colour replaces it where readers show textures.
    phong->Diffuse.Set(fbx::FbxDouble3(1.0, 1.0, 0.0));
    phong->DiffuseFactor.Set(1.0);
    node.AddMaterial(phong);
    return phong;
}

}  // namespace

bool AddMeshToScene(ConvertState& state, SceneMesh& sceneMesh, const ActorScene& scene) {
    ExportMesh& mesh = sceneMesh.geometry;
    if (mesh.vertexCount > static_cast<std::uint32_t>(INT_MAX) || !TrianglesInRange(mesh)) return false;
    const char* name = sceneMesh.name.c_str();

    FbxMesh* fbxMesh = FbxMesh::Create(state.scene, name);
    if (fbxMesh == nullptr) return false;
    SetControlPoints(*fbxMesh, mesh);
    if (mesh.flags & kExportNormals) AddNormals(*fbxMesh, mesh);

    FbxNode* node = FbxNode::Create(state.scene, name);
    if (node == nullptr) return false;
    node->SetNodeAttribute(fbxMesh);
    if (state.rootNode != nullptr) state.rootNode->AddChild(node);

    AddUvSets(*fbxMesh, mesh);
    if (!AddSkin(state, *fbxMesh, mesh, scene)) return false;
    // Each field of the decoded mesh goes once it is copied, so that the mesh and the scene
    // never hold the whole vertex data twice.
    mesh.ReleaseVertices();

    if (!AddTriangles(*fbxMesh, mesh)) return false;
    fbx::FbxSurfacePhong* material = AddMaterial(*fbxMesh, *node, state.manager, sceneMesh.material.name.c_str());
    try {
        state.materials.push_back(material);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace tarvox
