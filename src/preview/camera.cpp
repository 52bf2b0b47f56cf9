/*
 * Turns mouse messages into a model orientation and position. A left press stores the current
 * orientation and the point hit on a virtual ball, and later moves rebuild qNow from that pair;
 * right and middle moves add small steps to the translation matrix instead. The rotation matrix
 * lags behind qNow until UpdateRotation runs, so a frame calls that before it reads rotation.
 * SetWindow must supply the size first, since presses outside it start no drag.
 */
#include "preview/camera.h"

#include <algorithm>
#include <cmath>

namespace tarvox {

// The window size and the last mouse position stay as they are; a drag in progress ends, so moves
// turn nothing until the next left press.
void ArcballCamera::Reset() {
    rotation = MatrixIdentity();
    translation = MatrixIdentity();
    translationStep = MatrixIdentity();
    qDown = Quaternion{};
    qNow = Quaternion{};
    dragging = false;
    translationRadius = 1.0f;
    radius = 1.0f;
}

void ArcballCamera::SetWindow(int w, int h, float r) {
    width = w;
    height = h;
    radius = r;
}

// Maps a pixel to a unit vector. In a 200 by 100 window with radius 0.9, sx is 90, so pixel (145,
// 50) gives px 0.5 and the point (0.5, 0, 0.866). Pixel (199, 50) gives px 1.1, outside the ball,
// and is pulled back to its rim at (1, 0, 0).
Vector3 ArcballCamera::ScreenToSphere(int x, int y) const {
    const int hw = width / 2;
    const int hh = height / 2;
    const float sx = static_cast<float>(width) * radius * 0.5f;
    const float sy = static_cast<float>(height) * radius * 0.5f;
    // A window without area has no ball; its pole keeps drags from turning anything.
    if (sx == 0.0f || sy == 0.0f) return {0, 0, 1};
    // Screen rows grow downward and the model's y upward: the ball's y is flipped, so that the
    // point under the cursor moves with it.
    const float px = static_cast<float>(x - hw) / sx;
    const float py = static_cast<float>(hh - y) / sy;
    const float m = px * px + py * py;
    if (m > 1.0f) {
        const float s = static_cast<float>(1.0 / std::sqrt(static_cast<double>(m)));
        return {px * s, py * s, 0.0f};
    }
    return {px, py, static_cast<float>(std::sqrt(static_cast<double>(1.0f - m)))};
}

void ArcballCamera::BeginDrag(int x, int y) {
    if (x < 0 || x >= width || y < 0 || y >= height) return;
    dragging = true;
    // Moves are measured from the press and not from each other, so rounding does not build up
    // during a drag.
    qDown = qNow;
    downPoint = ScreenToSphere(x, y);
}

void ArcballCamera::Drag(int x, int y) {
    if (!dragging) return;
    currentPoint = ScreenToSphere(x, y);
    const Vector3 axis = Cross(downPoint, currentPoint);
    // Both points have unit length, so for an angle a between them this is a unit quaternion with
    // w = cos a, which stands for a turn of 2a. Back at the press point it is the identity and
    // qNow equals qDown again.
    const Quaternion q{axis.x, axis.y, axis.z, Dot(downPoint, currentPoint)};
    qNow = QuaternionMultiply(qDown, q);
}

CaptureRequest ArcballCamera::HandleCameraMessage(const CameraMessage& message) {
    const int x = message.x;
    const int y = message.y;
    switch (message.event) {
        case CameraEvent::kLeftDown:
        case CameraEvent::kLeftDoubleClick:
            BeginDrag(x, y);
            return CaptureRequest::kCapture;
        case CameraEvent::kLeftUp:
            dragging = false;
            return CaptureRequest::kRelease;
        case CameraEvent::kRightDown:
        case CameraEvent::kRightDoubleClick:
        case CameraEvent::kMiddleDown:
        case CameraEvent::kMiddleDoubleClick:
            lastMouseX = x;
            lastMouseY = y;
            return CaptureRequest::kCapture;
        case CameraEvent::kRightUp:
        case CameraEvent::kMiddleUp:
            return CaptureRequest::kRelease;
        case CameraEvent::kCaptureChanged:
            // The preview itself is taking the capture, so a drag just begun must survive.
            if (message.captureGoesToWindow) return CaptureRequest::kNone;
            dragging = false;
            return CaptureRequest::kRelease;
        case CameraEvent::kMouseMove:
            break;
        case CameraEvent::kOther:
            return CaptureRequest::kNone;
    }

    // The left button wins when several are held, and right wins over middle.
    if (message.buttons & kButtonLeft) {
        Drag(x, y);
        return CaptureRequest::kNone;
    }
    const bool pan = (message.buttons & kButtonRight) != 0;
    const bool dolly = !pan && (message.buttons & kButtonMiddle) != 0;
    if (!pan && !dolly) return CaptureRequest::kNone;
    // A window without area gives no step rather than an endless one.
    const float w = width > 0 ? static_cast<float>(width) : 0.0f;
    const float h = height > 0 ? static_cast<float>(height) : 0.0f;
    const float dx = w > 0.0f ? static_cast<float>(x - lastMouseX) * translationRadius / w : 0.0f;
    // With translationRadius 4 and height 400, moving up 100 pixels gives dy = 1: a pan of 2 units
    // or a dolly of 5 towards the viewer.
    const float dy = h > 0.0f ? static_cast<float>(lastMouseY - y) * translationRadius / h : 0.0f;
    // Both pan axes follow the cursor: right moves the model right, up moves it up.
    translationStep = pan ? MatrixTranslation(2.0f * dx, 2.0f * dy, 0.0f) : MatrixTranslation(0.0f, 0.0f, 5.0f * dy);
    translation = MatrixMultiply(translation, translationStep);
    lastMouseX = x;
    lastMouseY = y;
    return CaptureRequest::kNone;
}

void ArcballCamera::FrameBounds(const Vector3& minimum, const Vector3& maximum, float fovX, float fovY) {
    const Vector3 half{(maximum.x - minimum.x) * 0.5f, (maximum.y - minimum.y) * 0.5f, (maximum.z - minimum.z) * 0.5f};
    const float r = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
    // A zero radius frames at distance 0 whatever the fields of view (no 0 / 0).
    float d = 0.0f;
    if (r != 0.0f) {
        const float byX = static_cast<float>(r / std::tan(static_cast<double>(fovX) * 0.5));
        const float byY = static_cast<float>(r / std::tan(static_cast<double>(fovY) * 0.5));
        // The larger distance serves the narrower field of view. A box from -1 to 1 on each axis
        // has r = 1.732; at 60 degrees both ways that gives 3.0, and 3.6 with the margin.
        d = 1.2f * std::max(byX, byY);
    }
    // Must come before the two assignments, which it would otherwise overwrite.
    Reset();
    translationRadius = d;
    translation = MatrixTranslation(0.0f, 0.0f, -d);
}

void ArcballCamera::UpdateRotation() { rotation = MatrixRotationQuaternion(qNow); }

}  // namespace tarvox
