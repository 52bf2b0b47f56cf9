/*
 * Holds the editable side of a mesh: control points, layers with their elements, deformers and
 * polygons. A geometry owns its elements in elements_, while layers only point at them and refuse
 * those of another geometry. Polygons are built by BeginPolygon, AddPolygon and EndPolygon into
 * one flat index array, with polygonStarts_ marking where each begins. Running out of memory while
 * these arrays grow is recorded through NoteFailure instead of thrown.
 */
#include "fbx/fbx_mesh.h"

#include "fbx/fbx_skin.h"

namespace tarvox::fbx {

void FbxLayer::SetNormals(FbxLayerElementNormal* normals) {
    // Null detaches the current element; an element of another geometry is ignored and the current
    // one stays.
    if (!normals || Owns(normals)) normals_ = normals;
}

void FbxLayer::SetUVs(FbxLayerElementUV* uvs, FbxLayerElement::EType type) {
    if (type != FbxLayerElement::eTextureDiffuse) return;
    if (!uvs || Owns(uvs)) uvs_ = uvs;
}

FbxLayerElementUV* FbxLayer::GetUVs(FbxLayerElement::EType type) const {
    return type == FbxLayerElement::eTextureDiffuse ? uvs_ : nullptr;
}

void FbxLayer::SetMaterials(FbxLayerElementMaterial* materials) {
    if (!materials || Owns(materials)) materials_ = materials;
}

bool FbxLayer::Owns(const FbxLayerElement* element) const { return element->GetOwner() == owner_; }

FbxLayerElementUV* FbxLayerElementUV::Create(FbxGeometry* owner, const char* name) {
    return owner ? owner->AdoptElement<FbxLayerElementUV>(name) : nullptr;
}

template <class E>
E* FbxGeometry::AdoptElement(const char* name) noexcept {
    try {
        // The unique_ptr frees the element if push_back throws. The raw pointer stays valid as
        // elements_ grows, because only the owning pointers move.
        std::unique_ptr<E> element(new E(this, name));
        E* raw = element.get();
        elements_.push_back(std::move(element));
        return raw;
    } catch (const std::bad_alloc&) {
        NoteFailure();
        return nullptr;
    }
}

void FbxGeometry::InitControlPoints(int count) {
    try {
        // Replaces all earlier points with count points at the origin; a zero or negative count
        // empties the array. SetControlPointAt never grows it, so this call has to come first.
        controlPoints_.assign(count > 0 ? static_cast<std::size_t>(count) : 0, FbxDouble3(0.0, 0.0, 0.0));
    } catch (const std::bad_alloc&) {
        controlPoints_.clear();
        NoteFailure();
    }
}

void FbxGeometry::SetControlPointAt(const FbxVector4& point, int index) {
    if (index < 0 || index >= GetControlPointsCount()) return;
    controlPoints_[index] = FbxDouble3(point);
}

FbxVector4 FbxGeometry::GetControlPointAt(int index) const {
    // A valid point has w = 1, while an index out of range gives all zeros, including w.
    return index >= 0 && index < GetControlPointsCount() ? FbxVector4(controlPoints_[index]) : FbxVector4();
}

FbxLayer* FbxGeometry::GetLayer(int index) {
    return index >= 0 && index < GetLayerCount() ? layers_[index].get() : nullptr;
}

const FbxLayer* FbxGeometry::GetLayer(int index) const {
    return index >= 0 && index < GetLayerCount() ? layers_[index].get() : nullptr;
}

int FbxGeometry::CreateLayer() {
    try {
        layers_.push_back(std::make_unique<FbxLayer>(this));
    } catch (const std::bad_alloc&) {
        NoteFailure();
        return -1;
    }
    return GetLayerCount() - 1;
}

// Returns the first layer for which taken is false, or a new one. If layer 0 has only normals, a
// material element goes into layer 0 but a second normal element opens layer 1. When no layer can
// be made, the index -1 leads GetLayer to return null.
FbxLayer* FbxGeometry::FreeLayer(bool (*taken)(const FbxLayer&)) {
    for (auto& layer : layers_)
        if (!taken(*layer)) return layer.get();
    return GetLayer(CreateLayer());
}

FbxLayerElementNormal* FbxGeometry::CreateElementNormal() {
    FbxLayer* layer = FreeLayer([](const FbxLayer& l) { return l.GetNormals() != nullptr; });
    if (!layer) return nullptr;
    FbxLayerElementNormal* element = AdoptElement<FbxLayerElementNormal>("");
    if (element) layer->SetNormals(element);
    return element;
}

FbxLayerElementMaterial* FbxGeometry::CreateElementMaterial() {
    FbxLayer* layer = FreeLayer([](const FbxLayer& l) { return l.GetMaterials() != nullptr; });
    if (!layer) return nullptr;
    FbxLayerElementMaterial* element = AdoptElement<FbxLayerElementMaterial>("");
    if (!element) return nullptr;
    // With these modes a single entry in the index array gives the whole mesh its material; the
    // caller still has to add that entry.
    element->SetMappingMode(FbxLayerElement::eAllSame);
    element->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    layer->SetMaterials(element);
    return element;
}

FbxLayerElementNormal* FbxGeometry::GetElementNormal(int index) const {
    for (const auto& layer : layers_) {
        if (!layer->GetNormals()) continue;
        // The index counts only layers that have normals: with normals in layers 0 and 2, index 1
        // finds layer 2. A negative index never reaches zero and ends in null.
        if (index-- == 0) return layer->GetNormals();
    }
    return nullptr;
}

FbxLayerElementMaterial* FbxGeometry::GetElementMaterial(int index) const {
    for (const auto& layer : layers_) {
        if (!layer->GetMaterials()) continue;
        if (index-- == 0) return layer->GetMaterials();
    }
    return nullptr;
}

int FbxGeometry::AddDeformer(FbxDeformer* deformer) {
    if (!deformer) return -1;
    // Adding the same deformer again returns its existing index. A deformer serves one geometry,
    // so one attached elsewhere is refused with -1.
    if (deformer->geometry_ == this) {
        for (int i = 0; i < GetDeformerCount(); ++i)
            if (deformers_[i] == deformer) return i;
    }
    if (deformer->geometry_) return -1;
    try {
        deformers_.push_back(deformer);
    } catch (const std::bad_alloc&) {
        NoteFailure();
        return -1;
    }
    // Set only once the list holds the deformer, so a failed push_back leaves it free to be added
    // again.
    deformer->geometry_ = this;
    return GetDeformerCount() - 1;
}

FbxDeformer* FbxGeometry::GetDeformer(int index) const {
    return index >= 0 && index < GetDeformerCount() ? deformers_[index] : nullptr;
}

FbxMesh* FbxMesh::Create(FbxManager* manager, const char* name) { return CreateInManager<FbxMesh>(manager, name); }

FbxMesh* FbxMesh::Create(FbxObject* container, const char* name) { return CreateInContainer<FbxMesh>(container, name); }

void FbxMesh::BeginPolygon(int, int, int, bool) {
    // A polygon left open is closed first, so its vertices do not run into the new one. A
    // non-negative openStart_ means that a polygon is open.
    if (openStart_ >= 0) EndPolygon();
    openStart_ = static_cast<int>(polygonVertices_.size());
}

void FbxMesh::AddPolygon(int index, int) {
    // Negative indices are refused because a negative value marks the end of a polygon in this
    // array.
    if (openStart_ < 0 || index < 0) return;
    try {
        polygonVertices_.push_back(index);
    } catch (const std::bad_alloc&) {
        NoteFailure();
    }
}

void FbxMesh::EndPolygon() {
    if (openStart_ < 0) return;
    const int start = openStart_;
    openStart_ = -1;
    // A polygon without vertices is dropped and does not count.
    if (static_cast<int>(polygonVertices_.size()) == start) return;
    try {
        polygonStarts_.push_back(start);
    } catch (const std::bad_alloc&) {
        // Without its start entry these vertices would be read as part of the previous polygon, so
        // they are taken out again.
        polygonVertices_.resize(static_cast<std::size_t>(start));
        NoteFailure();
        return;
    }
    // The last index is stored as -(index + 1), so 0, 1, 2 becomes 0, 1, -3. The added one lets
    // index 0 be marked too.
    polygonVertices_.back() = -(polygonVertices_.back() + 1);
}

int FbxMesh::GetPolygonSize(int polygon) const {
    if (polygon < 0 || polygon >= GetPolygonCount()) return -1;
    // A polygon ends where the next one starts, and the last at the vertex count: starts 0 and 3
    // with 7 vertices give sizes 3 and 4.
    const int end = polygon + 1 < GetPolygonCount() ? polygonStarts_[polygon + 1] : GetPolygonVertexCount();
    return end - polygonStarts_[polygon];
}

int FbxMesh::GetPolygonVertex(int polygon, int position) const {
    const int size = GetPolygonSize(polygon);
    if (size < 0 || position < 0 || position >= size) return -1;
    const int v = polygonVertices_[polygonStarts_[polygon] + position];
    // Undoes the end mark, so a stored -3 is returned as 2.
    return v < 0 ? -(v + 1) : v;
}

void FbxMesh::ReservePolygons(int polygons, int verticesPerPolygon) {
    if (polygons <= 0 || verticesPerPolygon <= 0) return;
    try {
        polygonStarts_.reserve(static_cast<std::size_t>(polygons));
        // Both factors are widened before multiplying, as the product may not fit an int. The
        // counts are only a hint; more polygons can still be added.
        polygonVertices_.reserve(static_cast<std::size_t>(polygons) * static_cast<std::size_t>(verticesPerPolygon));
    } catch (const std::bad_alloc&) {
        NoteFailure();
    }
}

}  // namespace tarvox::fbx
