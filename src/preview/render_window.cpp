/*
 * Keeps a reference-counted render window that passes redraw requests to its control. The count
 * starts at one for the creator, and DetachControl must run before the control dies, or Render
 * would call into a destroyed widget.
 */
#include "preview/render_window.h"

#include "preview/preview_control.h"

namespace tarvox {

CRenderWindow::CRenderWindow(PreviewControl* control) : control_(control) {}

CRenderWindow::~CRenderWindow() = default;

bool CRenderWindow::Initialize(const AssetStore*) { return control_ != nullptr; }

void CRenderWindow::Shutdown() {}

void CRenderWindow::Render() {
    if (control_) control_->update();
}

bool CRenderWindow::LoadActor(const char*, const MaterialLibrary*) { return false; }

void CRenderWindow::AddRef() { references_.fetch_add(1); }

void CRenderWindow::Release() {
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    if (references_.fetch_sub(1) == 1) delete this;
}

const char* CRenderWindow::GetInfoText() const { return infoText_.c_str(); }

void CRenderWindow::DetachControl() { control_ = nullptr; }

}  // namespace tarvox
