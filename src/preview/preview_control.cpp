#include "preview/preview_control.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include "preview/preview.h"
#include "preview/render_window.h"

namespace tarvox {

namespace {

std::uint32_t HeldButtons(Qt::MouseButtons buttons) {
    std::uint32_t held = 0;
    if (buttons & Qt::LeftButton) held |= kButtonLeft;
    if (buttons & Qt::RightButton) held |= kButtonRight;
    if (buttons & Qt::MiddleButton) held |= kButtonMiddle;
    return held;
}

CameraEvent ButtonEvent(Qt::MouseButton button, CameraEvent left, CameraEvent right, CameraEvent middle) {
    switch (button) {
        case Qt::LeftButton: return left;
        case Qt::RightButton: return right;
        case Qt::MiddleButton: return middle;
        default: return CameraEvent::kOther;
    }
}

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

PreviewControl::PreviewControl(QWidget* parent) : QOpenGLWidget(parent), window_(new CRenderWindow(this)) {
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    setFormat(format);
    setMouseTracking(false);
}

PreviewControl::~PreviewControl() {
    if (context() != nullptr) disconnect(context(), nullptr, this, nullptr);
    window_->DetachControl();
    window_->Release();
    // The program ends with its preview, as the window's message loop did.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void PreviewControl::initializeGL() {
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &PreviewControl::contextLost, Qt::UniqueConnection);
}

void PreviewControl::contextLost() { window_->Shutdown(); }

void PreviewControl::paintGL() { window_->Paint(); }

// The picture follows the control's size; the camera keeps the ball it has.
void PreviewControl::resizeGL(int w, int h) { window_->Resize(w, h); }

void PreviewControl::Feed(const CameraMessage& message) {
    switch (window_->HandleCameraMessage(message)) {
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

void PreviewControl::mousePressEvent(QMouseEvent* event) {
    Feed(MouseMessage(ButtonEvent(event->button(), CameraEvent::kLeftDown, CameraEvent::kRightDown,
                                  CameraEvent::kMiddleDown),
                      event));
    event->accept();
}

void PreviewControl::mouseDoubleClickEvent(QMouseEvent* event) {
    Feed(MouseMessage(ButtonEvent(event->button(), CameraEvent::kLeftDoubleClick, CameraEvent::kRightDoubleClick,
                                  CameraEvent::kMiddleDoubleClick),
                      event));
    event->accept();
}

void PreviewControl::mouseReleaseEvent(QMouseEvent* event) {
    Feed(MouseMessage(ButtonEvent(event->button(), CameraEvent::kLeftUp, CameraEvent::kRightUp, CameraEvent::kMiddleUp),
                      event));
    event->accept();
}

void PreviewControl::mouseMoveEvent(QMouseEvent* event) {
    Feed(MouseMessage(CameraEvent::kMouseMove, event));
    event->accept();
}

bool PreviewControl::event(QEvent* event) {
    // Losing the mouse to another window, or the window losing the foreground, ends a drag.
    if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate) {
        if (captured_ || event->type() == QEvent::UngrabMouse) {
            CameraMessage message;
            message.event = CameraEvent::kCaptureChanged;
            captured_ = false;
            Feed(message);
        }
    }
    return QOpenGLWidget::event(event);
}

QWidget* CreatePreviewControl(QWidget* parent) { return new PreviewControl(parent); }

IRenderWindow* QueryRenderWindow(QWidget* control) {
    auto* preview = qobject_cast<PreviewControl*>(control);
    if (preview == nullptr || preview->renderWindow() == nullptr) return nullptr;
    preview->renderWindow()->AddRef();
    return preview->renderWindow();
}

}  // namespace tarvox
