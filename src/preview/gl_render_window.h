// The render window: the preview's drawing state behind the IRenderWindow interface - the
// shader programs, the frame's matrices, the camera, the loaded model's buffers and its
// textures. It draws through the control's OpenGL context.
#pragma once

#include <cstdint>

#include "app/render_window_interface.h"
#include "formats/material_palette.h"
#include "formats/model.h"
#include "foundation/byte_buffer.h"
#include "foundation/string_buffer.h"
#include "preview/camera.h"
#include "preview/gl_texture_factory.h"
#include "preview/preview_math.h"
#include "preview/shader_programs.h"
#include "preview/texture_cache.h"

class QOpenGLExtraFunctions;

namespace tarvox {

class PreviewSurface;

// The GPU side of one model mesh.
struct MeshBuffers {
    std::uint32_t vertexBuffer = 0;  // 32-byte vertices: position, normal, texture coordinate
    std::uint32_t indexBuffer = 0;   // 32-bit indices, three per triangle
    std::uint32_t vertexArray = 0;   // the two buffers bound to the vertex layout
    std::uint32_t indexCount = 0;
    MeshBuffers* next = nullptr;
    std::uint32_t texture = 0;  // not owned: the texture cache has it; 0 for none
};

class CRenderWindow final : public IRenderWindow {
  public:
    static constexpr float kNearPlane = 0.1f;
    static constexpr float kFarPlane = 50.0f;
    static constexpr float kFieldOfViewY = 1.0471976f;
    static constexpr float kBallRadius = 0.9f;
    static constexpr float kClearGrey = 0.75f;  // the background of every frame

    explicit CRenderWindow(PreviewSurface* surface);

    bool Initialize(const AssetStore* store) override;
    void Shutdown() override;
    void Render() override;
    bool LoadActor(const char* actorName, const MaterialLibrary* library) override;
    void AddRef() override;
    void Release() override;
    const char* GetInfoText() const override;

    void UnloadActor();
    bool AddPreviewMesh(const PaletteMaterial& material, const ModelMesh& mesh, const MaterialLibrary& library);
    // The cached texture of that palette texture name, read on first use; 0 for none.
    std::uint32_t GetTexture(const char* name);

    // From the surface: its context was made or is about to go. A window asked to initialise
    // builds its device objects in each new context; the loaded model does not come back.
    void ContextCreated();
    void ContextLost() { ReleaseDevice(); }
    // From the surface: draw the frame (context current), follow a new size, feed the camera.
    void Paint();
    void Resize(int width, int height);
    CaptureRequest HandleCameraMessage(const CameraMessage& message) { return camera_.HandleCameraMessage(message); }
    // The surface to draw into. Detaching releases the device objects while its context exists.
    void AttachSurface(PreviewSurface* surface) { surface_ = surface; }
    void DetachSurface();

    bool HasDevice() const { return gl_ != nullptr; }
    std::uint32_t MeshCount() const { return meshCount_; }
    const MeshBuffers* FirstMesh() const { return firstMesh_; }
    const ArcballCamera& Camera() const { return camera_; }
    const Matrix4& Centring() const { return centring_; }
    const Matrix4& Projection() const { return projection_; }
    float FieldOfViewX() const { return fovX_; }
    float FieldOfViewY() const { return fovY_; }
    const TextureCache& Textures() const { return textures_; }

  private:
    ~CRenderWindow() override;

    bool CreateDevice();
    void ReleaseDevice();
    bool MakeCurrent();
    void DoneCurrent();
    void SetProjection(int width, int height);
    void DrawMesh(const MeshBuffers& mesh);
    void FreeMesh(MeshBuffers* mesh);

    ArcballCamera camera_;
    std::uint32_t lastFrameTime_ = 0;
    ByteBuffer descriptorBuffer_{32768};
    ByteBuffer modelBuffer_{16777216};
    ByteBuffer paletteBuffer_{1048576};
    PreviewSurface* surface_ = nullptr;
    std::uint32_t references_ = 1;
    const AssetStore* store_ = nullptr;
    bool initializeAsked_ = false;         // from Initialize until Shutdown
    QOpenGLExtraFunctions* gl_ = nullptr;  // set while the device objects exist
    PreviewShaders shaders_;
    int width_ = 0;
    int height_ = 0;
    Matrix4 world_;
    Matrix4 centring_;
    Matrix4 projection_;
    MeshBuffers* firstMesh_ = nullptr;
    MeshBuffers* lastMesh_ = nullptr;
    std::uint32_t meshCount_ = 0;
    GlTextureFactory textureFactory_;
    TextureCache textures_;
    CStringBufferA infoText_;
    float fovY_ = 0.0f;
    float fovX_ = 0.0f;
};

}  // namespace tarvox
