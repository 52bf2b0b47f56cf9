#include "preview/preview_control.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QVBoxLayout>

#include "preview/gl_render_window.h"
#include "preview/preview.h"
#include "preview/preview_surface.h"

namespace tarvox {

PreviewControl::PreviewControl(QWidget* parent) : QWidget(parent), window_(new CRenderWindow(nullptr)) {
    // A surface on a platform without OpenGL takes the whole window down when it is shown.
    if (!PreviewSurfaceSupported()) return;
    surface_ = new PreviewSurface(this, window_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(surface_);
    window_->AttachSurface(surface_);
}

PreviewControl::~PreviewControl() {
    if (surface_ != nullptr) surface_->Detach();
    window_->DetachSurface();
    window_->Release();
    // The program ends with its preview, as the window's message loop did.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

QWidget* CreatePreviewControl(QWidget* parent) { return new PreviewControl(parent); }

IRenderWindow* QueryRenderWindow(QWidget* control) {
    auto* preview = qobject_cast<PreviewControl*>(control);
    if (preview == nullptr || preview->renderWindow() == nullptr) return nullptr;
    preview->renderWindow()->AddRef();
    return preview->renderWindow();
}

}  // namespace tarvox
