#include "preview/preview_control.h"

#include "preview/preview.h"
#include "preview/render_window.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tarvox {

PreviewControl::PreviewControl(QWidget* parent) : QOpenGLWidget(parent), window_(new CRenderWindow(this)) {}

PreviewControl::~PreviewControl() {
    window_->DetachControl();
    window_->Release();
    // The program ends with its preview, as the window's message loop did.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

QWidget* CreatePreviewControl(QWidget* parent) { return new PreviewControl(parent); }

IRenderWindow* QueryRenderWindow(QWidget* control) {
    auto* preview = qobject_cast<PreviewControl*>(control);
    if (!preview || !preview->renderWindow()) return nullptr;
    preview->renderWindow()->AddRef();
    return preview->renderWindow();
}

}  // namespace tarvox
