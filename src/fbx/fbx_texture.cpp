/*
 * Creates file textures paired with the video object that stores their picture paths, which the
 * texture's setter writes through to.
 */
#include "fbx/fbx_texture.h"

namespace tarvox::fbx {

FbxVideo* FbxVideo::Create(FbxManager* manager, const char* name) { return CreateInManager<FbxVideo>(manager, name); }

FbxFileTexture* FbxFileTexture::Create(FbxManager* manager, const char* name) {
    FbxFileTexture* texture = CreateInManager<FbxFileTexture>(manager, name);
    if (texture == nullptr) return nullptr;
    texture->video_ = FbxVideo::Create(manager, name);
    // SetFileName and the path getters use video_ without a test, so a texture lacking one is not
    // handed out.
    return texture->video_ != nullptr ? texture : nullptr;
}

void FbxFileTexture::SetFileName(const char* absolute, const char* relative) {
    video_->fileName = absolute ? absolute : "";
    video_->relativeFileName = relative ? relative : "";
}

}  // namespace tarvox::fbx
