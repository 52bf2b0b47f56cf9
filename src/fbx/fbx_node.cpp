/*
 * Keeps the scene tree consistent and evaluates node transforms. Links run both ways, between node
 * and attribute and between parent and child, so a change here updates both ends together. The
 * pointers kept by a node own nothing, since the manager holds every object. Global transforms are
 * recomputed on each call by walking the parent links, a walk that ends because AddChild refuses
 * cycles.
 */
#include "fbx/fbx_node.h"

#include <algorithm>

#include "fbx/fbx_mesh.h"

namespace tarvox::fbx {

FbxSkeleton* FbxSkeleton::Create(FbxManager* manager, const char* name) {
    return CreateInManager<FbxSkeleton>(manager, name);
}

FbxSkeleton* FbxSkeleton::Create(FbxObject* container, const char* name) {
    return CreateInContainer<FbxSkeleton>(container, name);
}

FbxNode* FbxNode::Create(FbxManager* manager, const char* name) { return CreateInManager<FbxNode>(manager, name); }

FbxNode* FbxNode::Create(FbxObject* container, const char* name) { return CreateInContainer<FbxNode>(container, name); }

FbxNodeAttribute* FbxNode::SetNodeAttribute(FbxNodeAttribute* attribute) {
    // Setting the attribute already in place also yields nullptr, so the result alone does not
    // tell this case from a refusal.
    if (attribute == attribute_) return nullptr;
    if (attribute && attribute->node_ && attribute->node_ != this) return nullptr;
    FbxNodeAttribute* previous = attribute_;
    if (previous) previous->node_ = nullptr;
    attribute_ = attribute;
    if (attribute) attribute->node_ = this;
    return previous;
}

FbxMesh* FbxNode::GetMesh() const {
    if (!attribute_ || attribute_->GetAttributeType() != FbxNodeAttribute::eMesh) return nullptr;
    return static_cast<FbxMesh*>(attribute_);
}

FbxSkeleton* FbxNode::GetSkeleton() const {
    if (!attribute_ || attribute_->GetAttributeType() != FbxNodeAttribute::eSkeleton) return nullptr;
    return static_cast<FbxSkeleton*>(attribute_);
}

bool FbxNode::AddChild(FbxNode* child) {
    if (!child || child == this || child->sceneRoot_) return false;
    for (const FbxNode* n = this; n; n = n->parent_)
        if (n == child) return false;
    if (child->parent_ == this) return true;
    try {
        // Room is made while child still hangs under its old parent: if memory runs out, both
        // trees stay as they were, and the push_back below cannot throw.
        children_.reserve(children_.size() + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (child->parent_) child->parent_->RemoveChild(child);
    children_.push_back(child);
    child->parent_ = this;
    return true;
}

void FbxNode::RemoveChild(FbxNode* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
    child->parent_ = nullptr;
}

FbxNode* FbxNode::GetChild(int index) const {
    return index >= 0 && index < GetChildCount() ? children_[index] : nullptr;
}

int FbxNode::AddMaterial(FbxSurfaceMaterial* material) {
    if (!material) return -1;
    try {
        // A material added twice takes two slots, each with its own index.
        materials_.push_back(material);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return GetMaterialCount() - 1;
}

FbxSurfaceMaterial* FbxNode::GetMaterial(int index) const {
    return index >= 0 && index < GetMaterialCount() ? materials_[index] : nullptr;
}

FbxAMatrix FbxNode::EvaluateLocalTransform() const {
    return FbxAMatrix(FbxVector4(LclTranslation.Get()), FbxVector4(LclRotation.Get()), FbxVector4(LclScaling.Get()));
}

FbxAMatrix FbxNode::EvaluateGlobalTransform() const {
    if (sceneRoot_) return FbxAMatrix();
    FbxAMatrix global = EvaluateLocalTransform();
    // Each ancestor multiplies from the left, giving grandparent * parent * local.
    for (const FbxNode* n = parent_; n && !n->sceneRoot_; n = n->parent_) global = n->EvaluateLocalTransform() * global;
    return global;
}

}  // namespace tarvox::fbx
