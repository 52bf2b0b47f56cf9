// The arcball camera of the preview: the left button turns the model like a ball under the
// cursor, the right button pans it, the middle button moves it towards or away from the viewer.
// Window-system free: the control translates its mouse events into CameraMessage records.
#pragma once

#include <cstdint>

#include "preview/preview_math.h"

namespace tarvox {

enum class CameraEvent {
    kLeftDown,
    kLeftDoubleClick,
    kLeftUp,
    kRightDown,
    kRightDoubleClick,
    kRightUp,
    kMiddleDown,
    kMiddleDoubleClick,
    kMiddleUp,
    kMouseMove,
    kCaptureChanged,
    kOther,
};

// The buttons a mouse move reports as held.
enum CameraButton : std::uint32_t {
    kButtonLeft = 1u << 0,
    kButtonRight = 1u << 1,
    kButtonMiddle = 1u << 2,
};

struct CameraMessage {
    CameraEvent event = CameraEvent::kOther;
    int x = 0;  // client-area pixels
    int y = 0;
    std::uint32_t buttons = 0;         // CameraButton bits, for mouse moves
    bool captureGoesToWindow = false;  // for capture changes: the preview itself takes it
};

// What the control is to do with the mouse capture after a message.
enum class CaptureRequest { kNone, kCapture, kRelease };

struct ArcballCamera {
    Matrix4 rotation;
    Matrix4 translation;
    Matrix4 translationStep;
    int windowOffsetX = 0;
    int windowOffsetY = 0;
    int width = 0;
    int height = 0;
    float radius = 1.0f;
    float translationRadius = 1.0f;
    Quaternion qDown;
    Quaternion qNow;
    bool dragging = false;
    int lastMouseX = 0;
    int lastMouseY = 0;
    Vector3 downPoint;
    Vector3 currentPoint;

    void Reset();
    void SetWindow(int w, int h, float r);
    Vector3 ScreenToSphere(int x, int y) const;
    void BeginDrag(int x, int y);
    void Drag(int x, int y);
    CaptureRequest HandleCameraMessage(const CameraMessage& message);
    // Resets the camera and moves the model back until the box fits both fields of view; the
    // caller centres the model on the box.
    void FrameBounds(const Vector3& minimum, const Vector3& maximum, float fovX, float fovY);
    // The rotation matrix of qNow, recomputed by each frame.
    void UpdateRotation();
};

}  // namespace tarvox
