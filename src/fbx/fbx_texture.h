// File textures and the video clips that name their picture files. A texture reaches a
// material's property through FbxSurfaceMaterial::ConnectTexture; the scene lists every texture
// it writes, connected or not.
#pragma once

#include <string>

#include "fbx/fbx_object.h"

namespace tarvox::fbx {

// The picture file of a texture.
class FbxVideo : public FbxObject {
  public:
    static FbxVideo* Create(FbxManager* manager, const char* name);

    std::string fileName;          // absolute path
    std::string relativeFileName;  // relative to the FBX file's folder

  private:
    friend class FbxManager;
    using FbxObject::FbxObject;
};

class FbxFileTexture : public FbxObject {
  public:
    // Creates the texture with its video clip of the same name.
    static FbxFileTexture* Create(FbxManager* manager, const char* name);

    void SetFileName(const char* absolute, const char* relative);
    const std::string& GetFileName() const { return video_->fileName; }
    const std::string& GetRelativeFileName() const { return video_->relativeFileName; }
    void SetUVSet(const char* name) { uvSet_ = name ? name : ""; }
    const std::string& GetUVSet() const { return uvSet_; }
    const FbxVideo* GetVideo() const { return video_; }

  private:
    friend class FbxManager;
    using FbxObject::FbxObject;
    FbxVideo* video_ = nullptr;
    std::string uvSet_ = "UVChannel_1";
};

}  // namespace tarvox::fbx
