// The preview control: a widget holding the OpenGL surface its render window draws into (where
// the platform has OpenGL), with the render window behind it.
#pragma once

#include "app/render_window_interface.h"

class QWidget;

namespace tarvox {

// Makes the preview control as a child of `parent`. The control holds one reference to its
// render window and drops it when the control is destroyed.
QWidget* CreatePreviewControl(QWidget* parent);

// The control's render window with one reference added for the caller; null for a widget that
// is not a preview control or whose render window could not be made.
IRenderWindow* QueryRenderWindow(QWidget* control);

}  // namespace tarvox
