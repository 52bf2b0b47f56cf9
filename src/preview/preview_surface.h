// The OpenGL surface inside the preview control: draws its render window's frames and hands it
// the mouse.
#pragma once

#include <QOpenGLWidget>

#include "preview/camera.h"

namespace tarvox {

class CRenderWindow;

class PreviewSurface final : public QOpenGLWidget {
    Q_OBJECT
  public:
    PreviewSurface(QWidget* parent, CRenderWindow* window);

    // The render window lets go of the surface; nothing reaches it from here on.
    void Detach();

  protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int w, int h) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private slots:
    void contextLost();

  private:
    void Feed(const CameraMessage& message);

    CRenderWindow* window_ = nullptr;  // not owned
    bool captured_ = false;
};

// Whether this platform can make the OpenGL context the surface needs; asked once.
bool PreviewSurfaceSupported();

}  // namespace tarvox
