// The preview control: the OpenGL widget that owns one reference to its render window, draws
// its frames and hands it the mouse.
#pragma once

#include <QOpenGLWidget>

#include "preview/camera.h"

namespace tarvox {

class CRenderWindow;

class PreviewControl final : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit PreviewControl(QWidget* parent);
    ~PreviewControl() override;

    CRenderWindow* renderWindow() const { return window_; }

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int w, int h) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private slots:
    void contextLost();

private:
    void Feed(const CameraMessage& message);

    CRenderWindow* window_ = nullptr;
    bool captured_ = false;
};

}  // namespace tarvox
