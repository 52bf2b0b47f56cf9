// Nodes of the scene graph, their attributes and the skeleton attribute.
#pragma once

#include <vector>

#include "fbx/fbx_math.h"
#include "fbx/fbx_object.h"
#include "fbx/fbx_property.h"

namespace tarvox::fbx {

class FbxNode;
class FbxMesh;
class FbxSkeleton;
class FbxSurfaceMaterial;

class FbxNodeAttribute : public FbxObject {
  public:
    enum EType { eUnknown = 0, eNull = 1, eSkeleton = 3, eMesh = 4 };
    virtual EType GetAttributeType() const = 0;
    // The node carrying this attribute, or nullptr.
    FbxNode* GetNode() const { return node_; }

  protected:
    using FbxObject::FbxObject;

  private:
    friend class FbxNode;
    FbxNode* node_ = nullptr;
};

class FbxSkeleton : public FbxNodeAttribute {
  public:
    enum EType { eRoot = 0, eLimb = 1, eLimbNode = 2, eEffector = 3 };
    static FbxSkeleton* Create(FbxManager* manager, const char* name);
    static FbxSkeleton* Create(FbxObject* container, const char* name);

    FbxNodeAttribute::EType GetAttributeType() const override { return FbxNodeAttribute::eSkeleton; }
    void SetSkeletonType(EType type) { type_ = type; }
    EType GetSkeletonType() const { return type_; }

    FbxPropertyT<FbxDouble> Size{100.0};

  private:
    friend class FbxManager;
    using FbxNodeAttribute::FbxNodeAttribute;
    EType type_ = eRoot;
};

// A node: local translation, rotation (degrees, XYZ order) and scaling, one
// attribute, children in the order they were added, and materials.
class FbxNode : public FbxObject {
  public:
    static FbxNode* Create(FbxManager* manager, const char* name);
    static FbxNode* Create(FbxObject* container, const char* name);

    // Returns the attribute it replaces (nullptr if none). An attribute that
    // another node carries is refused: nothing changes and nullptr is returned.
    FbxNodeAttribute* SetNodeAttribute(FbxNodeAttribute* attribute);
    FbxNodeAttribute* GetNodeAttribute() const { return attribute_; }
    FbxMesh* GetMesh() const;
    FbxSkeleton* GetSkeleton() const;

    // Moves child under this node (out of any earlier parent). Refuses null,
    // the node itself, its ancestors (a cycle) and a scene's root node.
    bool AddChild(FbxNode* child);
    FbxNode* GetParent() const { return parent_; }
    int GetChildCount() const { return static_cast<int>(children_.size()); }
    FbxNode* GetChild(int index) const;

    // The material's index on this node, or -1 for null.
    int AddMaterial(FbxSurfaceMaterial* material);
    int GetMaterialCount() const { return static_cast<int>(materials_.size()); }
    FbxSurfaceMaterial* GetMaterial(int index) const;

    FbxAMatrix EvaluateLocalTransform() const;
    // Local matrices of the node and its ancestors composed; a scene's root
    // node contributes nothing (it is the file's implicit world).
    FbxAMatrix EvaluateGlobalTransform() const;

    FbxPropertyT<FbxDouble3> LclTranslation{FbxDouble3(0.0, 0.0, 0.0)};
    FbxPropertyT<FbxDouble3> LclRotation{FbxDouble3(0.0, 0.0, 0.0)};
    FbxPropertyT<FbxDouble3> LclScaling{FbxDouble3(1.0, 1.0, 1.0)};
    FbxPropertyT<bool> Visibility{true};

    bool IsSceneRoot() const { return sceneRoot_; }

  private:
    friend class FbxManager;
    friend class FbxScene;
    using FbxObject::FbxObject;
    void RemoveChild(FbxNode* child);

    FbxNodeAttribute* attribute_ = nullptr;
    FbxNode* parent_ = nullptr;
    std::vector<FbxNode*> children_;
    std::vector<FbxSurfaceMaterial*> materials_;
    bool sceneRoot_ = false;
};

}  // namespace tarvox::fbx
