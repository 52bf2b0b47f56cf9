// Layer elements of a geometry (normals, UVs, materials) and the layers that hold them.
#pragma once

#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "fbx/fbx_math.h"

namespace tarvox::fbx {

class FbxGeometry;
class FbxSurfaceMaterial;

// Vectors are kept as the three doubles the file holds, so that large arrays
// are written without a repacked copy.
template <class T>
using FbxStoredElement = std::conditional_t<std::is_same_v<T, FbxVector4>, FbxDouble3, T>;

// A growable array of an element. Growth that runs out of memory is recorded
// (Failed) instead of thrown; the export then fails.
template <class T>
class FbxLayerElementArrayTemplate {
  public:
    using Stored = FbxStoredElement<T>;

    int Add(const T& value) noexcept {
        try {
            items_.push_back(Stored(value));
            return static_cast<int>(items_.size()) - 1;
        } catch (const std::bad_alloc&) {
            failed_ = true;
            return -1;
        }
    }
    void Reserve(int count) noexcept {
        if (count <= 0) return;
        try {
            items_.reserve(static_cast<std::size_t>(count));
        } catch (const std::bad_alloc&) {
            failed_ = true;
        }
    }
    bool Resize(int count) noexcept {
        try {
            items_.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
            return true;
        } catch (const std::bad_alloc&) {
            failed_ = true;
            return false;
        }
    }
    // Makes the array count elements long and returns them for the caller to write in one pass
    // (nullptr, recorded as Failed, when memory runs out or count is not positive).
    Stored* ResizeForFill(int count) noexcept {
        if (count <= 0 || !Resize(count)) return nullptr;
        return items_.data();
    }
    void Clear() { items_.clear(); }
    int GetCount() const { return static_cast<int>(items_.size()); }
    T GetAt(int index) const { return index >= 0 && index < GetCount() ? T(items_[index]) : T{}; }
    bool SetAt(int index, const T& value) {
        if (index < 0 || index >= GetCount()) return false;
        items_[index] = Stored(value);
        return true;
    }
    const std::vector<Stored>& Items() const { return items_; }
    bool Failed() const { return failed_; }

  private:
    std::vector<Stored> items_;
    bool failed_ = false;
};

class FbxLayerElement {
  public:
    enum EType { eUnknown = 0, eNormal = 1, eMaterial = 4, eUV = 6, eTextureDiffuse = 14 };
    enum EMappingMode {
        eNone = 0,
        eByControlPoint = 1,
        eByPolygonVertex = 2,
        eByPolygon = 3,
        eByEdge = 4,
        eAllSame = 5
    };
    enum EReferenceMode { eDirect = 0, eIndex = 1, eIndexToDirect = 2 };

    virtual ~FbxLayerElement() = default;
    FbxLayerElement(const FbxLayerElement&) = delete;
    FbxLayerElement& operator=(const FbxLayerElement&) = delete;

    const char* GetName() const { return name_.c_str(); }
    void SetName(const char* name) { name_ = name ? name : ""; }
    void SetMappingMode(EMappingMode mode) { mapping_ = mode; }
    EMappingMode GetMappingMode() const { return mapping_; }
    void SetReferenceMode(EReferenceMode mode) { reference_ = mode; }
    EReferenceMode GetReferenceMode() const { return reference_; }
    FbxLayerElementArrayTemplate<int>& GetIndexArray() { return indices_; }
    const FbxLayerElementArrayTemplate<int>& GetIndexArray() const { return indices_; }
    // The geometry that owns this element.
    FbxGeometry* GetOwner() const { return owner_; }

  protected:
    FbxLayerElement(FbxGeometry* owner, const char* name) : owner_(owner) { SetName(name); }

  private:
    FbxGeometry* owner_;
    std::string name_;
    EMappingMode mapping_ = eByControlPoint;
    EReferenceMode reference_ = eDirect;
    FbxLayerElementArrayTemplate<int> indices_;
};

template <class T>
class FbxLayerElementTemplate : public FbxLayerElement {
  public:
    FbxLayerElementArrayTemplate<T>& GetDirectArray() { return direct_; }
    const FbxLayerElementArrayTemplate<T>& GetDirectArray() const { return direct_; }

  protected:
    using FbxLayerElement::FbxLayerElement;

  private:
    FbxLayerElementArrayTemplate<T> direct_;
};

class FbxLayerElementNormal : public FbxLayerElementTemplate<FbxVector4> {
  private:
    friend class FbxGeometry;
    using FbxLayerElementTemplate::FbxLayerElementTemplate;
};

class FbxLayerElementUV : public FbxLayerElementTemplate<FbxVector2> {
  public:
    // The element belongs to owner; nullptr when owner is null or memory runs out.
    static FbxLayerElementUV* Create(FbxGeometry* owner, const char* name);

  private:
    friend class FbxGeometry;
    using FbxLayerElementTemplate::FbxLayerElementTemplate;
};

// Material indices only (into the node's materials), in the index array.
class FbxLayerElementMaterial : public FbxLayerElement {
  private:
    friend class FbxGeometry;
    using FbxLayerElement::FbxLayerElement;
};

using FbxGeometryElement = FbxLayerElement;
using FbxGeometryElementNormal = FbxLayerElementNormal;
using FbxGeometryElementUV = FbxLayerElementUV;
using FbxGeometryElementMaterial = FbxLayerElementMaterial;

// One layer: at most one element of each kind. Elements of another geometry are refused.
class FbxLayer {
  public:
    explicit FbxLayer(FbxGeometry* owner) : owner_(owner) {}
    void SetNormals(FbxLayerElementNormal* normals);
    FbxLayerElementNormal* GetNormals() const { return normals_; }
    // Only diffuse texture UVs are kept; other channels are ignored.
    void SetUVs(FbxLayerElementUV* uvs, FbxLayerElement::EType type = FbxLayerElement::eTextureDiffuse);
    FbxLayerElementUV* GetUVs(FbxLayerElement::EType type = FbxLayerElement::eTextureDiffuse) const;
    void SetMaterials(FbxLayerElementMaterial* materials);
    FbxLayerElementMaterial* GetMaterials() const { return materials_; }

  private:
    bool Owns(const FbxLayerElement* element) const;

    FbxGeometry* owner_;
    FbxLayerElementNormal* normals_ = nullptr;
    FbxLayerElementUV* uvs_ = nullptr;
    FbxLayerElementMaterial* materials_ = nullptr;
};

}  // namespace tarvox::fbx
