// The scene: its root node, document info, global settings and poses.
#pragma once

#include <string>
#include <vector>

#include "fbx/fbx_math.h"
#include "fbx/fbx_node.h"
#include "fbx/fbx_object.h"
#include "fbx/fbx_texture.h"

namespace tarvox::fbx {

// A length unit as a multiple of the centimetre: scale factor 100 with
// multiplier 1 is the metre.
class FbxSystemUnit {
  public:
    explicit FbxSystemUnit(double scaleFactor = 1.0, double multiplier = 1.0)
        : scaleFactor_(scaleFactor), multiplier_(multiplier) {}
    double GetScaleFactor() const { return scaleFactor_; }
    double GetMultiplier() const { return multiplier_; }
    bool operator==(const FbxSystemUnit&) const = default;

  private:
    double scaleFactor_;
    double multiplier_;
};

class FbxGlobalSettings {
  public:
    void SetSystemUnit(const FbxSystemUnit& unit) { systemUnit_ = unit; }
    FbxSystemUnit GetSystemUnit() const { return systemUnit_; }
    void SetOriginalSystemUnit(const FbxSystemUnit& unit) { originalSystemUnit_ = unit; }
    FbxSystemUnit GetOriginalSystemUnit() const { return originalSystemUnit_; }

  private:
    FbxSystemUnit systemUnit_;
    FbxSystemUnit originalSystemUnit_;
};

class FbxDocumentInfo : public FbxObject {
  public:
    static FbxDocumentInfo* Create(FbxManager* manager, const char* name);
    static FbxDocumentInfo* Create(FbxObject* container, const char* name);

    std::string mTitle;
    std::string mSubject;
    std::string mAuthor;
    std::string mRevision;
    std::string mKeywords;
    std::string mComment;

  private:
    friend class FbxManager;
    using FbxObject::FbxObject;
};

class FbxDocument : public FbxObject {
  public:
    void SetDocumentInfo(FbxDocumentInfo* info) { info_ = info; }
    FbxDocumentInfo* GetDocumentInfo() const { return info_; }

  protected:
    using FbxObject::FbxObject;

  private:
    FbxDocumentInfo* info_ = nullptr;
};

// A set of node matrices; a bind pose holds each node's global matrix at bind time.
class FbxPose : public FbxObject {
  public:
    static FbxPose* Create(FbxManager* manager, const char* name);
    static FbxPose* Create(FbxObject* container, const char* name);

    void SetIsBindPose(bool isBindPose) { bindPose_ = isBindPose; }
    bool IsBindPose() const { return bindPose_; }
    // The entry's index, -1 for a null node. A node appears once: adding it again
    // replaces its matrix unless multipleBindPose is set, which keeps the first.
    int Add(FbxNode* node, const FbxMatrix& matrix, bool localMatrix = false, bool multipleBindPose = true);
    int GetCount() const { return static_cast<int>(entries_.size()); }
    FbxNode* GetNode(int index) const;
    FbxMatrix GetMatrix(int index) const;
    bool IsLocalMatrix(int index) const;

  private:
    friend class FbxManager;
    using FbxObject::FbxObject;
    struct Entry {
        FbxNode* node;
        FbxMatrix matrix;
        bool local;
    };
    std::vector<Entry> entries_;
    bool bindPose_ = false;
};

class FbxScene : public FbxDocument {
  public:
    // nullptr when the manager is null or memory runs out.
    static FbxScene* Create(FbxManager* manager, const char* name);
    static FbxScene* Create(FbxObject* container, const char* name);

    FbxNode* GetRootNode() const { return root_; }
    // Refuses null and a pose added already.
    bool AddPose(FbxPose* pose);
    int GetPoseCount() const { return static_cast<int>(poses_.size()); }
    FbxPose* GetPose(int index) const;
    FbxGlobalSettings& GetGlobalSettings() { return globalSettings_; }
    const FbxGlobalSettings& GetGlobalSettings() const { return globalSettings_; }
    // The file textures the file holds, in the order added; null refused. False when memory runs
    // out.
    bool AddTexture(const FbxFileTexture* texture);
    const std::vector<const FbxFileTexture*>& GetTextures() const { return textures_; }

  private:
    friend class FbxManager;
    using FbxDocument::FbxDocument;
    static FbxScene* Finish(FbxScene* scene);

    FbxNode* root_ = nullptr;
    std::vector<FbxPose*> poses_;
    std::vector<const FbxFileTexture*> textures_;
    FbxGlobalSettings globalSettings_;
};

}  // namespace tarvox::fbx
