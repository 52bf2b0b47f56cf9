// The preview control: the OpenGL widget that owns one reference to its render window.
#pragma once

#include <QOpenGLWidget>

namespace tarvox {

class CRenderWindow;

class PreviewControl final : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit PreviewControl(QWidget* parent);
    ~PreviewControl() override;

    CRenderWindow* renderWindow() const { return window_; }

private:
    CRenderWindow* window_ = nullptr;
};

}  // namespace tarvox
