#include "preview/preview_surface.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include "preview/gl_render_window.h"

namespace tarvox {

namespace {

// Shared by the probe and the real surface, so that the probe's answer applies to the surface. It
// is a request only; CreateDevice checks the version the context really got.
QSurfaceFormat SurfaceFormat() {
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    return format;
}

// Several buttons can be held at once: left and middle together give kButtonLeft | kButtonMiddle.
// Buttons other than these three are left out.
std::uint32_t HeldButtons(Qt::MouseButtons buttons) {
    std::uint32_t held = 0;
    if (buttons & Qt::LeftButton) held |= kButtonLeft;
    if (buttons & Qt::RightButton) held |= kButtonRight;
    if (buttons & Qt::MiddleButton) held |= kButtonMiddle;
    return held;
}

CameraEvent ButtonEvent(Qt::MouseButton button, CameraEvent left, CameraEvent right, CameraEvent middle) {
    switch (button) {
        case Qt::LeftButton:
            return left;
        case Qt::RightButton:
            return right;
        case Qt::MiddleButton:
            return middle;
        default:
            return CameraEvent::kOther;
    }
}

// The position is in the widget's logical pixels, like the size given to Resize. On a release Qt
// no longer counts the released button in buttons(), so the mask tells what is still held.
CameraMessage MouseMessage(CameraEvent kind, const QMouseEvent* event) {
    CameraMessage message;
    message.event = kind;
    const QPoint at = event->position().toPoint();
    message.x = at.x();
    message.y = at.y();
    message.buttons = HeldButtons(event->buttons());
    return message;
}

}  // namespace

bool PreviewSurfaceSupported() {
    static const bool supported = [] {
        QOpenGLContext probe;
        probe.setFormat(SurfaceFormat());
        return probe.create() && probe.isValid();
    }();
    return supported;
}

// The format has to be set before the widget makes its context, hence in the constructor.
PreviewSurface::PreviewSurface(QWidget* parent, CRenderWindow* window) : QOpenGLWidget(parent), window_(window) {
    setFormat(SurfaceFormat());
}

// The context's signals are cut off first, so a later loss of the context no longer calls in. The
// context is null if the surface was never initialised.
void PreviewSurface::Detach() {
    if (context() != nullptr) disconnect(context(), nullptr, this, nullptr);
    window_ = nullptr;
}

// Called for each context the surface gets: the first one, and a new one whenever the widget's
// native window is made again (moved into another window).
void PreviewSurface::initializeGL() {
    // The signal comes while the context can still be made current, which gives the render window
    // its chance to delete its objects. The unique connection keeps a repeated call for the same
    // context from connecting twice.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &PreviewSurface::contextLost, Qt::UniqueConnection);
    if (window_ != nullptr) window_->ContextCreated();
}

void PreviewSurface::contextLost() {
    if (window_ != nullptr) window_->ContextLost();
}

void PreviewSurface::paintGL() {
    if (window_ != nullptr && window_->HasDevice()) {
        window_->Paint();
        return;
    }
    // Without a device the pane still shows the frames' grey, never what the buffer held.
    QOpenGLFunctions* gl = context()->functions();
    gl->glClearColor(CRenderWindow::kClearGrey, CRenderWindow::kClearGrey, CRenderWindow::kClearGrey, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The picture follows the surface's size; the camera keeps the ball it has.
void PreviewSurface::resizeGL(int w, int h) {
    if (window_ != nullptr) window_->Resize(w, h);
}

void PreviewSurface::Feed(const CameraMessage& message) {
    if (window_ == nullptr) return;
    const CaptureRequest request = window_->HandleCameraMessage(message);
    // A move with a button held turns or moves the model; nothing else changes the picture.
    if (message.event == CameraEvent::kMouseMove && message.buttons != 0) update();
    switch (request) {
        case CaptureRequest::kCapture:
            if (!captured_) grabMouse();
            captured_ = true;
            break;
        case CaptureRequest::kRelease:
            if (captured_) {
                captured_ = false;
                releaseMouse();
            }
            break;
        case CaptureRequest::kNone:
            break;
    }
}

void PreviewSurface::mousePressEvent(QMouseEvent* event) {
    Feed(MouseMessage(
        ButtonEvent(event->button(), CameraEvent::kLeftDown, CameraEvent::kRightDown, CameraEvent::kMiddleDown),
        event));
    event->accept();
}

// Qt sends this in place of the second press of a quick pair, so the camera would miss that press
// without it.
void PreviewSurface::mouseDoubleClickEvent(QMouseEvent* event) {
    Feed(MouseMessage(ButtonEvent(event->button(), CameraEvent::kLeftDoubleClick, CameraEvent::kRightDoubleClick,
                                  CameraEvent::kMiddleDoubleClick),
                      event));
    event->accept();
}

void PreviewSurface::mouseReleaseEvent(QMouseEvent* event) {
    Feed(MouseMessage(ButtonEvent(event->button(), CameraEvent::kLeftUp, CameraEvent::kRightUp, CameraEvent::kMiddleUp),
                      event));
    event->accept();
}

void PreviewSurface::mouseMoveEvent(QMouseEvent* event) {
    Feed(MouseMessage(CameraEvent::kMouseMove, event));
    event->accept();
}

bool PreviewSurface::event(QEvent* event) {
    // Losing the mouse to another window, or the window losing the foreground, ends a drag.
    // A hidden surface lets go of the mouse too, so that the pointer is never left grabbed.
    const bool lost = event->type() == QEvent::UngrabMouse ||
                      ((event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide) && captured_);
    if (lost) {
        // On UngrabMouse the grab is already gone and must not be released again. If the window is
        // deactivated during a drag, the grab is still ours: it is released here, and then the
        // camera is told that the capture ended.
        const bool release = captured_ && event->type() != QEvent::UngrabMouse;
        captured_ = false;
        if (release) releaseMouse();
        CameraMessage message;
        message.event = CameraEvent::kCaptureChanged;
        Feed(message);
    }
    return QOpenGLWidget::event(event);
}

void PreviewSurface::changeEvent(QEvent* event) {
    // The picture is the same enabled or not, and a frame of a large model costs tens of
    // milliseconds in software: the window locks and unlocks the preview around every job, so
    // an enable change draws nothing (the composed window keeps the last frame).
    if (event->type() != QEvent::EnabledChange) {
        QOpenGLWidget::changeEvent(event);
        return;
    }
#if QT_CONFIG(accessibility)
    QAccessible::State state;
    state.disabled = true;
    QAccessibleStateChangeEvent change(this, state);
    QAccessible::updateAccessibility(&change);
#endif
}

}  // namespace tarvox
