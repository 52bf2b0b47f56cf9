// Deformers: the skin of a geometry and its clusters, one per bone.
#pragma once

#include <vector>

#include "fbx/fbx_math.h"
#include "fbx/fbx_object.h"

namespace tarvox::fbx {

class FbxCluster;
class FbxGeometry;
class FbxNode;

class FbxDeformer : public FbxObject {
  public:
    enum EDeformerType { eUnknown = 0, eSkin = 1 };
    virtual EDeformerType GetDeformerType() const = 0;
    FbxGeometry* GetGeometry() const { return geometry_; }

  protected:
    using FbxObject::FbxObject;

  private:
    friend class FbxGeometry;
    FbxGeometry* geometry_ = nullptr;
};

class FbxSkin : public FbxDeformer {
  public:
    static FbxSkin* Create(FbxManager* manager, const char* name);
    static FbxSkin* Create(FbxObject* container, const char* name);

    EDeformerType GetDeformerType() const override { return eSkin; }
    // Refuses null and a cluster that belongs to a skin already.
    bool AddCluster(FbxCluster* cluster);
    int GetClusterCount() const { return static_cast<int>(clusters_.size()); }
    FbxCluster* GetCluster(int index) const;

  private:
    friend class FbxManager;
    using FbxDeformer::FbxDeformer;
    std::vector<FbxCluster*> clusters_;
};

// The influence of one bone (the link) on control points of the skinned geometry.
//
// The transform matrix is the skinned geometry's global matrix at bind time,
// the transform link matrix the bone's global matrix at bind time.
class FbxCluster : public FbxObject {
  public:
    enum ELinkMode { eNormalize = 0, eAdditive = 1, eTotalOne = 2 };
    static FbxCluster* Create(FbxManager* manager, const char* name);
    static FbxCluster* Create(FbxObject* container, const char* name);

    void SetLink(const FbxNode* node) { link_ = node; }
    const FbxNode* GetLink() const { return link_; }
    void SetLinkMode(ELinkMode mode) { linkMode_ = mode; }
    ELinkMode GetLinkMode() const { return linkMode_; }
    void SetTransformMatrix(const FbxAMatrix& matrix) { transform_ = matrix; }
    FbxAMatrix& GetTransformMatrix(FbxAMatrix& matrix) const { return matrix = transform_; }
    void SetTransformLinkMatrix(const FbxAMatrix& matrix) { transformLink_ = matrix; }
    FbxAMatrix& GetTransformLinkMatrix(FbxAMatrix& matrix) const { return matrix = transformLink_; }

    // Negative indices are ignored.
    void AddControlPointIndex(int index, double weight);
    // Appends count control points (index 0, weight 0) to be set in one pass through the arrays
    // below; the position of the first of them, -1 (Failed) when memory runs out.
    int AppendControlPoints(int count);
    int* MutableControlPointIndices() { return indices_.data(); }
    double* MutableControlPointWeights() { return weights_.data(); }
    int GetControlPointIndicesCount() const { return static_cast<int>(indices_.size()); }
    const int* GetControlPointIndices() const { return indices_.data(); }
    const double* GetControlPointWeights() const { return weights_.data(); }
    bool Failed() const { return failed_; }

    FbxSkin* GetSkin() const { return skin_; }

  private:
    friend class FbxManager;
    friend class FbxSkin;
    using FbxObject::FbxObject;

    const FbxNode* link_ = nullptr;
    ELinkMode linkMode_ = eNormalize;
    FbxAMatrix transform_;
    FbxAMatrix transformLink_;
    std::vector<int> indices_;
    std::vector<double> weights_;
    FbxSkin* skin_ = nullptr;
    bool failed_ = false;
};

}  // namespace tarvox::fbx
