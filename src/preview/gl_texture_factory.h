// Makes OpenGL textures from texture files: DDS through our own reader (block-compressed levels
// go up as they are), anything else through QImage.
#pragma once

#include <cstdint>

#include "preview/texture_cache.h"

class QOpenGLContext;
class QOpenGLExtraFunctions;

namespace tarvox {

struct DdsImage;

class GlTextureFactory final : public ITextureFactory {
  public:
    // Textures are made and freed only while `context` is current; null makes none.
    void SetContext(QOpenGLContext* context);

    std::uint32_t CreateTexture(const std::uint8_t* bytes, std::uint32_t size) override;
    void ReleaseTexture(std::uint32_t texture) override;

  private:
    std::uint32_t UploadDds(const DdsImage& image);
    std::uint32_t UploadImage(const std::uint8_t* bytes, std::uint32_t size);

    bool Current() const;

    QOpenGLContext* context_ = nullptr;
    QOpenGLExtraFunctions* gl_ = nullptr;
    bool hasS3tc_ = false;
};

}  // namespace tarvox
