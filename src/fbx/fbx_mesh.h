// Geometry (control points, layers, deformers) and polygon meshes.
#pragma once

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "fbx/fbx_layer.h"
#include "fbx/fbx_math.h"
#include "fbx/fbx_node.h"
#include "foundation/parallel_runs.h"

namespace tarvox::fbx {

class FbxDeformer;

class FbxGeometry : public FbxNodeAttribute {
  public:
    void InitControlPoints(int count);
    int GetControlPointsCount() const { return static_cast<int>(controlPoints_.size()); }
    // Ignored for an index outside [0, count).
    void SetControlPointAt(const FbxVector4& point, int index);
    FbxVector4 GetControlPointAt(int index) const;
    // The points as the file holds them: three doubles each.
    const std::vector<FbxDouble3>& ControlPoints() const { return controlPoints_; }
    // The points for writing in one pass after InitControlPoints; nullptr when there are none.
    FbxDouble3* MutableControlPoints() { return controlPoints_.empty() ? nullptr : controlPoints_.data(); }

    // nullptr if absent.
    FbxLayer* GetLayer(int index);
    const FbxLayer* GetLayer(int index) const;
    // The new layer's index, -1 when memory runs out.
    int CreateLayer();
    int GetLayerCount() const { return static_cast<int>(layers_.size()); }

    // A new element on the first layer without one (layer 0 first, created if needed).
    FbxLayerElementNormal* CreateElementNormal();
    FbxLayerElementMaterial* CreateElementMaterial();
    FbxLayerElementNormal* GetElementNormal(int index = 0) const;
    FbxLayerElementMaterial* GetElementMaterial(int index = 0) const;

    // The deformer's index; -1 for null or a deformer another geometry already has.
    int AddDeformer(FbxDeformer* deformer);
    int GetDeformerCount() const { return static_cast<int>(deformers_.size()); }
    FbxDeformer* GetDeformer(int index) const;

    // Some array of the geometry could not grow.
    bool Failed() const { return failed_; }

  protected:
    using FbxNodeAttribute::FbxNodeAttribute;
    void NoteFailure() { failed_ = true; }

  private:
    friend class FbxLayerElementUV;
    template <class E>
    E* AdoptElement(const char* name) noexcept;
    // The first layer for which taken is false, a new layer if none; nullptr when memory runs out.
    FbxLayer* FreeLayer(bool (*taken)(const FbxLayer&));

    std::vector<FbxDouble3> controlPoints_;
    std::vector<std::unique_ptr<FbxLayer>> layers_;
    std::vector<std::unique_ptr<FbxLayerElement>> elements_;
    std::vector<FbxDeformer*> deformers_;
    bool failed_ = false;
};

class FbxMesh : public FbxGeometry {
  public:
    static FbxMesh* Create(FbxManager* manager, const char* name);
    static FbxMesh* Create(FbxObject* container, const char* name);

    FbxNodeAttribute::EType GetAttributeType() const override { return FbxNodeAttribute::eMesh; }

    // The material, texture and group arguments are accepted for the usual
    // signature; per-polygon materials come from the material element.
    void BeginPolygon(int material = -1, int texture = -1, int group = -1, bool legacy = true);
    // Negative indices are ignored.
    void AddPolygon(int index, int textureUVIndex = -1);
    // A polygon without vertices is dropped.
    void EndPolygon();

    int GetPolygonCount() const { return static_cast<int>(polygonStarts_.size()); }
    int GetPolygonSize(int polygon) const;
    int GetPolygonVertex(int polygon, int position) const;  // -1 when out of range
    // Corners of the completed polygons.
    int GetPolygonVertexCount() const {
        return openStart_ >= 0 ? openStart_ : static_cast<int>(polygonVertices_.size());
    }
    // The corners as the file holds them: the last of each completed polygon
    // stored as -(index + 1). Its first GetPolygonVertexCount() entries count.
    const std::vector<int>& FilePolygonVertices() const { return polygonVertices_; }
    void ReservePolygons(int polygons, int verticesPerPolygon);
    // Appends count polygons of size corners each in one step, corner(p, k) giving corner k of
    // polygon p (not negative). False, adding nothing, when a polygon is open, an argument is out
    // of range or memory runs out.
    template <class Corner>
    bool AddPolygons(int count, int size, Corner corner);

  private:
    friend class FbxManager;
    using FbxGeometry::FbxGeometry;

    std::vector<int> polygonVertices_;
    std::vector<int> polygonStarts_;
    int openStart_ = -1;
};

template <class Corner>
bool FbxMesh::AddPolygons(int count, int size, Corner corner) {
    if (openStart_ >= 0 || count < 0 || size <= 0) return false;
    const std::size_t start = polygonVertices_.size();
    const std::size_t firstPolygon = polygonStarts_.size();
    const std::size_t total = static_cast<std::size_t>(count) * static_cast<std::size_t>(size);
    if (start + total > static_cast<std::size_t>(INT_MAX)) return false;
    try {
        polygonStarts_.resize(firstPolygon + static_cast<std::size_t>(count));
        polygonVertices_.resize(start + total);
    } catch (const std::bad_alloc&) {
        polygonStarts_.resize(firstPolygon);
        NoteFailure();
        return false;
    }
    // Each run of polygons is written on a lane of the shared pool; corner is called from
    // several threads at once.
    constexpr std::uint32_t kPolygonsPerRun = 32768;
    std::atomic<bool> refused{false};
    int* starts = polygonStarts_.data() + firstPolygon;
    int* vertices = polygonVertices_.data() + start;
    ParallelFill(static_cast<std::uint32_t>(count), kPolygonsPerRun, [&](std::uint32_t first, std::uint32_t end) {
        for (int p = static_cast<int>(first); p < static_cast<int>(end); ++p) {
            const std::size_t at = static_cast<std::size_t>(p) * static_cast<std::size_t>(size);
            starts[p] = static_cast<int>(start + at);
            for (int k = 0; k < size; ++k) {
                const int index = corner(p, k);
                if (index < 0) {
                    refused = true;
                    return;
                }
                vertices[at + static_cast<std::size_t>(k)] = k + 1 == size ? -(index + 1) : index;
            }
        }
    });
    if (!refused) return true;
    polygonVertices_.resize(start);
    polygonStarts_.resize(firstPolygon);
    return false;
}

}  // namespace tarvox::fbx
