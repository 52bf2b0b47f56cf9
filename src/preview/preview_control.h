// The preview control: a plain widget that owns one reference to its render window and, where
// the platform has OpenGL, holds the surface the window draws into. Without OpenGL it stays
// empty and its render window refuses to initialise.
#pragma once

#include <QWidget>

namespace tarvox {

class CRenderWindow;
class PreviewSurface;

class PreviewControl final : public QWidget {
    Q_OBJECT
  public:
    explicit PreviewControl(QWidget* parent);
    ~PreviewControl() override;

    CRenderWindow* renderWindow() const { return window_; }
    // Null without OpenGL.
    PreviewSurface* surface() const { return surface_; }

  private:
    CRenderWindow* window_ = nullptr;
    PreviewSurface* surface_ = nullptr;
};

}  // namespace tarvox
