#include "fbx_export/mesh_export.h"

#include <climits>
#include <cstdio>
#include <new>
#include <vector>

#include "fbx_export/input_layout_choice.h"
#include "fbx_export/mesh_skin.h"

namespace tarvox {

namespace {

using fbx::FbxLayerElement;
using fbx::FbxMesh;
using fbx::FbxNode;
using fbx::FbxVector2;
using fbx::FbxVector4;

constexpr std::uint32_t kUvChannelCount = 8;

void SetControlPoints(FbxMesh& fbxMesh, const ExportMesh& mesh) {
    const int count = static_cast<int>(mesh.vertexCount);
    fbxMesh.InitControlPoints(count);
    const ExportVertex* vertices = mesh.vertices.Data();
    for (int v = 0; v < count; ++v) {
        const ExportVertex& vertex = vertices[v];
        fbxMesh.SetControlPointAt(FbxVector4(vertex.position.x, vertex.position.y, vertex.position.z), v);
    }
}

void AddNormals(FbxMesh& fbxMesh, const ExportMesh& mesh) {
    fbx::FbxLayerElementNormal* normals = fbxMesh.CreateElementNormal();
    if (normals == nullptr) return;
    normals->SetMappingMode(FbxLayerElement::eByControlPoint);
    normals->SetReferenceMode(FbxLayerElement::eDirect);
    auto& direct = normals->GetDirectArray();
    direct.Reserve(static_cast<int>(mesh.vertexCount));
    const ExportVertex* vertices = mesh.vertices.Data();
    for (std::uint32_t v = 0; v < mesh.vertexCount; ++v) {
        const ExportVertex& vertex = vertices[v];
        direct.Add(FbxVector4(vertex.normal.x, vertex.normal.y, vertex.normal.z));
    }
}

// Each UV set present gets a layer of its own, the first on layer 0; V is flipped.
void AddUvSets(FbxMesh& fbxMesh, const ExportMesh& mesh) {
    int layerIndex = 0;
    const ExportVertex* vertices = mesh.vertices.Data();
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
        auto& direct = uvs->GetDirectArray();
        direct.Reserve(static_cast<int>(mesh.vertexCount));
        for (std::uint32_t v = 0; v < mesh.vertexCount; ++v) {
            const ExportVertex& vertex = vertices[v];
            direct.Add(FbxVector2(vertex.uv[k].x, 1.0 - static_cast<double>(vertex.uv[k].y)));
        }
        layer->SetUVs(uvs, FbxLayerElement::eTextureDiffuse);
        ++layerIndex;
    }
}

// The index list's winding is reversed: (i0, i1, i2) becomes the polygon i0, i2, i1. Indices
// after the last whole triple are ignored.
void AddTriangles(FbxMesh& fbxMesh, const ExportMesh& mesh) {
    const std::uint32_t triangles = mesh.indexCount / 3;
    fbxMesh.ReservePolygons(static_cast<int>(triangles), 3);
    const std::uint32_t* indices = mesh.indices.Data();
    for (std::uint32_t t = 0; t < triangles; ++t) {
        const std::uint32_t* triangle = indices + 3 * t;
        fbxMesh.BeginPolygon();
        fbxMesh.AddPolygon(static_cast<int>(triangle[0]));
        fbxMesh.AddPolygon(static_cast<int>(triangle[2]));
        fbxMesh.AddPolygon(static_cast<int>(triangle[1]));
        fbxMesh.EndPolygon();
    }
}

// A triangle that names a vertex the mesh does not have would make a file no reader can use.
bool TrianglesInRange(const ExportMesh& mesh) {
    const std::uint32_t used = mesh.indexCount / 3 * 3;
    const std::uint32_t* indices = mesh.indices.Data();
    for (std::uint32_t i = 0; i < used; ++i)
        if (indices[i] >= mesh.vertexCount) return false;
    return true;
}

void AddMaterial(FbxMesh& fbxMesh, FbxNode& node, fbx::FbxManager* manager, const char* name) {
    fbx::FbxLayerElementMaterial* element = fbxMesh.CreateElementMaterial();
    if (element != nullptr) {
        element->SetMappingMode(FbxLayerElement::eAllSame);
        element->SetReferenceMode(FbxLayerElement::eIndexToDirect);
        element->GetIndexArray().Add(0);
    }
    fbx::FbxSurfacePhong* phong = fbx::FbxSurfacePhong::Create(manager, name);
    if (phong == nullptr) return;
    // Yellow, so that an untextured import stands out.
    phong->Diffuse.Set(fbx::FbxDouble3(1.0, 1.0, 0.0));
    phong->DiffuseFactor.Set(1.0);
    node.AddMaterial(phong);
}

}  // namespace

bool AddMeshToScene(ConvertState& state, ExportMesh& mesh, const Model& model, std::uint32_t index) {
    if (mesh.vertexCount > static_cast<std::uint32_t>(INT_MAX) || !TrianglesInRange(mesh)) return false;
    char name[32];
    std::snprintf(name, sizeof name, "Mesh_%u", index);

    FbxMesh* fbxMesh = FbxMesh::Create(state.scene, name);
    if (fbxMesh == nullptr) return false;
    SetControlPoints(*fbxMesh, mesh);
    if (mesh.flags & kExportNormals) AddNormals(*fbxMesh, mesh);

    FbxNode* node = FbxNode::Create(state.scene, name);
    if (node == nullptr) return false;
    node->SetNodeAttribute(fbxMesh);
    if (state.rootNode != nullptr) state.rootNode->AddChild(node);

    AddUvSets(*fbxMesh, mesh);
    if (!AddSkin(state, *fbxMesh, mesh, model)) return false;
    // The triangles need only the indices; the vertices make the bulk of the decoded mesh.
    mesh.vertices.Release();
    AddTriangles(*fbxMesh, mesh);
    AddMaterial(*fbxMesh, *node, state.manager, name);
    return true;
}

bool DecodeMesh(ExportMesh& exportMesh, const MaterialLibrary& library, const PaletteMaterial& material,
                const ModelMesh& mesh, const Model& model) {
    const MaterialDefinition* definition = FindPaletteDefinition(library, material);
    if (definition == nullptr) return false;
    const InputLayout* layout = ChooseInputLayout(*definition);
    if (layout == nullptr) return false;
    return BuildExportMesh(exportMesh, model, mesh, layout, definition->properties);
}

bool ConvertMesh(ConvertState& state, const MaterialLibrary& library, const PaletteMaterial& material,
                 const ModelMesh& mesh, const Model& model, std::uint32_t index) {
    ExportMesh exportMesh;
    return DecodeMesh(exportMesh, library, material, mesh, model) && AddMeshToScene(state, exportMesh, model, index);
}

}  // namespace tarvox
