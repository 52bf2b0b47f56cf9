/*
 * Draws the loaded model through the surface's OpenGL context and manages the lifetime of the
 * device objects. A non-null gl_ marks the device as present: CreateDevice sets it once the
 * shaders are built, ReleaseDevice clears it, and Paint and Resize do nothing without it.
 * Initialize may come before the context exists, in which case ContextCreated finishes the work.
 * Render asks the surface for an update, and the drawing itself happens in Paint, which expects
 * the context to be current.
 */
#include "preview/gl_render_window.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "preview/preview_surface.h"

namespace tarvox {

namespace {

// A negative location means the program has no such active uniform.
void SetMatrix(QOpenGLExtraFunctions& gl, int location, const Matrix4& m) {
    if (location < 0) return;
    // Transposed on the way up: the shaders take the rows as rows (see render.vert).
    gl.glUniformMatrix4fv(location, 1, GL_TRUE, &m.m[0][0]);
}

}  // namespace

CRenderWindow::CRenderWindow(PreviewSurface* surface) : lastFrameTime_(TimeGetTime()), surface_(surface) {
    infoText_.Reserve(16384);
}

// Covers a window dropped without Shutdown; after one, there is no device left to release.
CRenderWindow::~CRenderWindow() { Shutdown(); }

bool CRenderWindow::MakeCurrent() {
    if (surface_ == nullptr || surface_->context() == nullptr) return false;
    surface_->makeCurrent();
    // The outcome is checked by comparing contexts, so callers learn whether GL calls would reach
    // this surface.
    return QOpenGLContext::currentContext() == surface_->context();
}

void CRenderWindow::DoneCurrent() {
    if (surface_ != nullptr) surface_->doneCurrent();
}

void CRenderWindow::SetProjection(int width, int height) {
    // A control without area still gets a finite projection and camera.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    fovY_ = kFieldOfViewY;
    const float aspect = static_cast<float>(width_) / static_cast<float>(height_);
    // The constant is pi / 6, half of kFieldOfViewY, so the two must change together. At 800 by
    // 400 the aspect is 2 and fovX_ comes to about 98 degrees.
    fovX_ = static_cast<float>(2.0 * std::atan(static_cast<double>(aspect) * std::tan(3.14159265358979323846 / 6.0)));
    projection_ = MatrixPerspectiveFovRH(fovY_, aspect, kNearPlane, kFarPlane);
}

bool CRenderWindow::Initialize(const AssetStore* store) {
    // Runs before store_ changes, so the old device is taken down with the store it was built
    // with.
    ReleaseDevice();
    // Set even if CreateDevice then fails for want of a context, because ContextCreated tests it
    // to try again.
    initializeAsked_ = true;
    store_ = store;
    return CreateDevice();
}

void CRenderWindow::ContextCreated() {
    if (initializeAsked_ && gl_ == nullptr) CreateDevice();
}

bool CRenderWindow::CreateDevice() {
    if (surface_ == nullptr || surface_->context() == nullptr) return false;
    // The surface's own set-up calls in with its context current; it stays current for it.
    const bool wasCurrent = QOpenGLContext::currentContext() == surface_->context();
    if (!MakeCurrent()) return false;
    QOpenGLContext* context = surface_->context();
    QOpenGLExtraFunctions* gl = context->extraFunctions();
    const QSurfaceFormat format = context->format();
    const bool built =
        gl != nullptr && format.majorVersion() * 10 + format.minorVersion() >= 33 && BuildPreviewShaders(shaders_);
    if (built) {
        gl_ = gl;
        world_ = MatrixIdentity();
        centring_ = MatrixIdentity();
        SetProjection(surface_->width(), surface_->height());
        camera_.SetWindow(width_, height_, kBallRadius);
        textureFactory_.SetContext(context);
        textures_.Empty();
        textures_.Attach(store_, &textureFactory_);
    } else {
        // Drops whatever was built before the failure while the context is still current.
        shaders_ = PreviewShaders{};
    }
    if (!wasCurrent) DoneCurrent();
    return built;
}

void CRenderWindow::Shutdown() {
    // Cleared here and not in ReleaseDevice: after a lost context the window should rebuild, after
    // a shutdown it should not.
    initializeAsked_ = false;
    ReleaseDevice();
}

void CRenderWindow::ReleaseDevice() {
    if (gl_ == nullptr) return;
    // Without a context its objects are gone with it; only our records remain to free.
    const bool current = MakeCurrent();
    // The meshes go before the cache because they borrow its textures, and the cache is emptied
    // before its factory loses the context.
    UnloadActor();
    textures_.Empty();
    textures_.Attach(store_, nullptr);
    textureFactory_.SetContext(nullptr);
    shaders_ = PreviewShaders{};
    gl_ = nullptr;
    if (current) DoneCurrent();
}

void CRenderWindow::Render() {
    if (gl_ != nullptr && surface_ != nullptr) surface_->update();
}

void CRenderWindow::Resize(int width, int height) {
    // Nothing is recorded without a device; CreateDevice reads the surface's size itself.
    if (gl_ == nullptr) return;
    SetProjection(width, height);
    camera_.SetWindow(width_, height_, camera_.radius);
}

void CRenderWindow::Paint() {
    if (gl_ == nullptr || surface_ == nullptr) return;
    QOpenGLExtraFunctions& gl = *gl_;
    const qreal ratio = surface_->devicePixelRatioF();
    // The stored size is in logical pixels and the viewport in device pixels: a width of 800 at
    // ratio 1.5 becomes 1200.
    gl.glViewport(0, 0, static_cast<GLsizei>(std::lround(width_ * ratio)),
                  static_cast<GLsizei>(std::lround(height_ * ratio)));
    gl.glDepthRangef(0.0f, 1.0f);
    gl.glClearColor(kClearGrey, kClearGrey, kClearGrey, 1.0f);
    gl.glClearDepthf(1.0f);
    // Clearing depth obeys the write mask, so the mask must be on before glClear.
    gl.glDepthMask(GL_TRUE);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    lastFrameTime_ = TimeGetTime();

    camera_.UpdateRotation();
    // Centring comes first so that the model turns about the middle of its box; the translation
    // then moves the turned model away from the viewer.
    world_ = MatrixMultiply(MatrixMultiply(centring_, camera_.rotation), camera_.translation);

    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(GL_LESS);
    gl.glDisable(GL_BLEND);
    // The models' triangles wind clockwise on screen when seen from outside (the FBX export
    // reverses them for readers that take counter-clockwise as the front), so those are kept.
    gl.glEnable(GL_CULL_FACE);
    gl.glFrontFace(GL_CW);
    gl.glCullFace(GL_BACK);
    for (const MeshBuffers* mesh = firstMesh_; mesh != nullptr; mesh = mesh->next) DrawMesh(*mesh);
    // Unbinds the last mesh's state so that later GL work in this context does not alter or use it
    // by accident.
    gl.glBindVertexArray(0);
    gl.glUseProgram(0);
}

void CRenderWindow::DrawMesh(const MeshBuffers& mesh) {
    QOpenGLExtraFunctions& gl = *gl_;
    // Texture 0 means the mesh has none and selects the plain program.
    const PreviewProgram& technique = mesh.texture != 0 ? shaders_.textured : shaders_.plain;
    if (!technique.program) return;
    const Matrix4 view = MatrixIdentity();
    technique.program->bind();
    SetMatrix(gl, technique.projection, projection_);
    SetMatrix(gl, technique.view, view);
    SetMatrix(gl, technique.world, world_);
    // The view is the identity, which is its own inverse, so one matrix serves both uniforms.
    SetMatrix(gl, technique.viewInverse, view);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, mesh.texture);
    // The sampler takes the texture unit's number, 0 for GL_TEXTURE0, and not the texture's name.
    if (technique.diffuseTexture >= 0) gl.glUniform1i(technique.diffuseTexture, 0);
    gl.glBindVertexArray(mesh.vertexArray);
    // The null pointer is an offset of 0 into the index buffer that the vertex array holds.
    gl.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indexCount), GL_UNSIGNED_INT, nullptr);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
}

void CRenderWindow::AddRef() { ++references_; }

void CRenderWindow::Release() {
    // The count starts at 1 for the creator, so the Release that matches it deletes the window;
    // the caller must not touch it afterwards.
    if (--references_ == 0) delete this;
}

const char* CRenderWindow::GetInfoText() const { return infoText_.Text(); }

void CRenderWindow::DetachSurface() {
    // Has to run while surface_ is still set, since releasing the GL objects needs its context
    // made current.
    Shutdown();
    surface_ = nullptr;
}

}  // namespace tarvox
