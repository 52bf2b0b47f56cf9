/*
 * Feeds ArcballCamera hand-made mouse messages, with no real window, and checks the resulting
 * rotation, translation and capture requests. The usual order is SetWindow, a button-down event,
 * moves that carry the held buttons, then a button-up; the down event starts the drag and the held
 * mask picks what a move does. Rotation is judged by sending points through qNow, and movement by
 * reading the translation matrix. Screen rows grow downward while the camera's y grows upward, so
 * upward drags have negative dy.
 */
#include "preview/camera.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tarvox {
namespace {

// Buttons default to none held, so a move meant to drag has to pass its mask explicitly.
CameraMessage Mouse(CameraEvent event, int x, int y, std::uint32_t buttons = 0) {
    CameraMessage message;
    message.event = event;
    message.x = x;
    message.y = y;
    message.buttons = buttons;
    return message;
}

Vector3 Translation(const ArcballCamera& camera) {
    // The offset sits in the fourth row of the matrix, as in the row-vector convention.
    return {camera.translation.m[3][0], camera.translation.m[3][1], camera.translation.m[3][2]};
}

// Where a point in front of the model ends up once the camera's rotation is applied.
Vector3 Rotated(const ArcballCamera& camera, Vector3 p) {
    return TransformPoint(p, MatrixRotationQuaternion(camera.qNow));
}

TEST(ArcballCameraTest, ScreenToSphereMapsTheCentreToThePoleAndTheEdgeOntoTheRim) {
    ArcballCamera camera;
    camera.SetWindow(640, 480, 0.9f);
    struct Case {
        int x, y;
        Vector3 expected;
    } cases[] = {
        {320, 240, {0, 0, 1}},
        {640, 240, {1, 0, 0}},
        {320, 480, {0, -1, 0}},  // screen rows grow downward, the ball's y upward
        {0, 240, {-1, 0, 0}},
    };
    // The edge midpoints must come out as unit vectors with z at 0, on the rim and not beyond it.
    for (const Case& c : cases) {
        const Vector3 p = camera.ScreenToSphere(c.x, c.y);
        EXPECT_NEAR(p.x, c.expected.x, 1e-6f) << c.x << "," << c.y;
        EXPECT_NEAR(p.y, c.expected.y, 1e-6f) << c.x << "," << c.y;
        EXPECT_NEAR(p.z, c.expected.z, 1e-6f) << c.x << "," << c.y;
    }
    // Inside the ball the point lies on the unit sphere.
    const Vector3 inside = camera.ScreenToSphere(400, 260);
    EXPECT_NEAR(Dot(inside, inside), 1.0f, 1e-5f);
    // The sphere has two points for each x and y; the one on the front half, towards +z, is
    // wanted.
    EXPECT_GT(inside.z, 0.0f);
}

TEST(ArcballCameraTest, DraggingRightTurnsAboutTheVerticalAxisAndASecondDragContinues) {
    ArcballCamera camera;
    camera.SetWindow(640, 480, 0.9f);
    // Pressing at the window centre puts the start of the drag at the pole (0, 0, 1), so the turn
    // depends only on where the cursor ends.
    EXPECT_EQ(camera.HandleCameraMessage(Mouse(CameraEvent::kLeftDown, 320, 240)), CaptureRequest::kCapture);
    EXPECT_TRUE(camera.dragging);
    camera.HandleCameraMessage(Mouse(CameraEvent::kMouseMove, 420, 240, kButtonLeft));

    // The model's front moves to the right and stays level: a turn about +y only.
    const Vector3 front = Rotated(camera, {0, 0, 1});
    EXPECT_GT(front.x, 0.1f);
    EXPECT_NEAR(front.y, 0.0f, 1e-6f);
    const Vector3 up = Rotated(camera, {0, 1, 0});
    EXPECT_NEAR(up.x, 0.0f, 1e-6f);
    EXPECT_NEAR(up.y, 1.0f, 1e-5f);
    // The front point starts on +z, so atan2(x, z) reads off its turn about +y directly.
    const float firstAngle = std::atan2(front.x, front.z);

    EXPECT_EQ(camera.HandleCameraMessage(Mouse(CameraEvent::kLeftUp, 420, 240)), CaptureRequest::kRelease);
    EXPECT_FALSE(camera.dragging);
    // Moving without the button changes nothing.
    camera.HandleCameraMessage(Mouse(CameraEvent::kMouseMove, 500, 240));
    EXPECT_NEAR(std::atan2(Rotated(camera, {0, 0, 1}).x, Rotated(camera, {0, 0, 1}).z), firstAngle, 1e-6f);

    camera.HandleCameraMessage(Mouse(CameraEvent::kLeftDown, 320, 240));
    camera.HandleCameraMessage(Mouse(CameraEvent::kMouseMove, 420, 240, kButtonLeft));
    const Vector3 twice = Rotated(camera, {0, 0, 1});
    // The second drag repeats the same path, so the angles add up. A drag that started again from
    // no rotation would give firstAngle once more. The comparison relies on the doubled angle
    // staying below pi, where atan2 would wrap.
    EXPECT_NEAR(std::atan2(twice.x, twice.z), 2 * firstAngle, 1e-4f);
}

// Each drag turns about an axis fixed to the screen, after the turns before it: a drag up
// after a drag right tilts about the screen's horizontal axis, not about the model's turned one.
TEST(ArcballCameraTest, ASecondDragTurnsAfterTheFirstAboutTheScreensAxes) {
    // A whole drag, including the release, so the next one starts from the rotation this one left
    // behind.
    auto drag = [](ArcballCamera& camera, int fromX, int fromY, int toX, int toY) {
        camera.HandleCameraMessage(Mouse(CameraEvent::kLeftDown, fromX, fromY));
        camera.HandleCameraMessage(Mouse(CameraEvent::kMouseMove, toX, toY, kButtonLeft));
        camera.HandleCameraMessage(Mouse(CameraEvent::kLeftUp, toX, toY));
    };
    // The two turns on their own: right about +y, up about -x (the front goes up with the cursor).
    ArcballCamera right;
    right.SetWindow(640, 480, 0.9f);
    drag(right, 320, 240, 420, 240);
    const Vector3 turned = Rotated(right, {0, 0, 1});
    const float yaw = std::atan2(turned.x, turned.z);
    ArcballCamera upward;
    upward.SetWindow(640, 480, 0.9f);
    drag(upward, 320, 240, 320, 140);
    const Vector3 tilted = Rotated(upward, {0, 0, 1});
    const float pitch = std::atan2(tilted.y, tilted.z);
    // With small angles both orders of turning give nearly the same result, so the checks below
    // would tell little. Half a radian each keeps the two orders clearly apart.
    ASSERT_GT(yaw, 0.5f);
    ASSERT_GT(pitch, 0.5f);

    ArcballCamera camera;
    camera.SetWindow(640, 480, 0.9f);
    drag(camera, 320, 240, 420, 240);
    drag(camera, 320, 240, 320, 140);
    // Expected values apply yaw, then pitch about the screen's x. The front point becomes (sin
    // yaw, 0, cos yaw), and the tilt splits its z into y = cos yaw * sin pitch and z = cos yaw *
    // cos pitch. In the opposite order the up axis would get x = -sin pitch * sin yaw instead of
    // 0.
    struct Case {
        const char* what;
        Vector3 point, expected;
    } cases[] = {
        {"front", {0, 0, 1}, {std::sin(yaw), std::cos(yaw) * std::sin(pitch), std::cos(yaw) * std::cos(pitch)}},
        // The model's up axis only tilts towards the viewer: it never leans sideways.
        {"up", {0, 1, 0}, {0, std::cos(pitch), -std::sin(pitch)}},
        {"side", {1, 0, 0}, {std::cos(yaw), -std::sin(yaw) * std::sin(pitch), -std::sin(yaw) * std::cos(pitch)}},
    };
    for (const Case& c : cases) {
        const Vector3 p = Rotated(camera, c.point);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.what;
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f) << c.what;
    }
}

TEST(ArcballCameraTest, ADragStartsOnlyInsideTheWindowAndEndsWhenAnotherWindowTakesTheMouse) {
    ArcballCamera camera;
    camera.SetWindow(100, 100, 0.9f);
    // Each point lies just outside one side: columns and rows 0 to 99 are inside, so 100 is
    // already out.
    for (auto [x, y] : {std::pair{-1, 50}, {100, 50}, {50, -1}, {50, 100}}) {
        camera.HandleCameraMessage(Mouse(CameraEvent::kLeftDown, x, y));
        EXPECT_FALSE(camera.dragging) << x << "," << y;
    }
    // The last pixel inside the window; a double click has to begin a drag just as a press does.
    camera.HandleCameraMessage(Mouse(CameraEvent::kLeftDoubleClick, 99, 99));
    EXPECT_TRUE(camera.dragging);

    CameraMessage toSelf;
    toSelf.event = CameraEvent::kCaptureChanged;
    // The window taking the capture itself leaves the drag running; otherwise the capture
    // requested at the press could end the drag it was meant for.
    toSelf.captureGoesToWindow = true;
    EXPECT_EQ(camera.HandleCameraMessage(toSelf), CaptureRequest::kNone);
    EXPECT_TRUE(camera.dragging);

    // captureGoesToWindow stays at its default here, which stands for the mouse going to another
    // window.
    CameraMessage toOther;
    toOther.event = CameraEvent::kCaptureChanged;
    EXPECT_EQ(camera.HandleCameraMessage(toOther), CaptureRequest::kRelease);
    EXPECT_FALSE(camera.dragging);
    const Quaternion before = camera.qNow;
    // The left button is reported as held, but the drag is over, so the mask alone must not turn
    // the model.
    camera.HandleCameraMessage(Mouse(CameraEvent::kMouseMove, 10, 10, kButtonLeft));
    EXPECT_EQ(camera.qNow.w, before.w);
}

TEST(ArcballCameraTest, PanAndDollyStepsScaleWithTheTranslationRadius) {
    struct Case {
        const char* what;
        CameraEvent down;
        std::uint32_t held;
        int width, height, dx, dy;
        Vector3 expected;
    } cases[] = {
        {"pan right", CameraEvent::kRightDown, kButtonRight, 400, 300, 100, 0, {5, 0, 0}},
        {"pan up", CameraEvent::kRightDown, kButtonRight, 400, 300, 0, -30, {0, 2, 0}},
        {"dolly up", CameraEvent::kMiddleDown, kButtonMiddle, 640, 480, 0, -48, {0, 0, 5}},
        {"dolly down", CameraEvent::kMiddleDoubleClick, kButtonMiddle, 640, 480, 7, 96, {0, 0, -10}},
        // The right button wins over the middle one.
        {"both pan", CameraEvent::kRightDown, kButtonRight | kButtonMiddle, 400, 300, 100, 0, {5, 0, 0}},
    };
    // A pan moves 2 * radius * pixels / window size: 100 of 400 columns at radius 10 give 5, and
    // 30 of 300 rows give 2. A dolly moves 5 * radius * rows / height: 48 of 480 give 5, and 96
    // downward give -10. The 7 columns in the last dolly row have no effect.
    for (const Case& c : cases) {
        // A new camera per row, since steps accumulate in the translation.
        ArcballCamera camera;
        camera.SetWindow(c.width, c.height, 0.9f);
        camera.translationRadius = 10.0f;
        EXPECT_EQ(camera.HandleCameraMessage(Mouse(c.down, 200, 200)), CaptureRequest::kCapture) << c.what;
        camera.HandleCameraMessage(Mouse(CameraEvent::kMouseMove, 200 + c.dx, 200 + c.dy, c.held));
        const Vector3 t = Translation(camera);
        EXPECT_NEAR(t.x, c.expected.x, 1e-5f) << c.what;
        EXPECT_NEAR(t.y, c.expected.y, 1e-5f) << c.what;
        EXPECT_NEAR(t.z, c.expected.z, 1e-5f) << c.what;
        // The next step starts where this one ended.
        camera.HandleCameraMessage(Mouse(CameraEvent::kMouseMove, 200 + c.dx, 200 + c.dy, c.held));
        // The same position again is a step of zero; measuring from the press instead would add
        // the whole offset a second time.
        EXPECT_NEAR(Translation(camera).x, c.expected.x, 1e-5f) << c.what;
        // The right-up event is sent in the middle-button rows too, and is expected to release the
        // capture there as well.
        EXPECT_EQ(camera.HandleCameraMessage(Mouse(CameraEvent::kRightUp, 0, 0)), CaptureRequest::kRelease);
    }
}

TEST(ArcballCameraTest, WithLeftAndRightHeldMovingRotatesAndDoesNotPan) {
    ArcballCamera camera;
    camera.SetWindow(400, 400, 0.9f);
    camera.translationRadius = 10.0f;
    camera.HandleCameraMessage(Mouse(CameraEvent::kLeftDown, 200, 200));
    camera.HandleCameraMessage(Mouse(CameraEvent::kRightDown, 200, 200));
    camera.HandleCameraMessage(Mouse(CameraEvent::kMouseMove, 260, 200, kButtonLeft | kButtonRight));
    EXPECT_EQ(Translation(camera).x, 0.0f);
    // No rotation has w = 1, so a smaller w shows that the model turned.
    EXPECT_LT(camera.qNow.w, 1.0f);
}

TEST(ArcballCameraTest, FrameBoundsResetsAndBacksOffToFitTheBox) {
    ArcballCamera camera;
    camera.SetWindow(400, 300, 0.9f);
    // Leaves a drag open and a rotation in place, so that FrameBounds has something to reset.
    camera.HandleCameraMessage(Mouse(CameraEvent::kLeftDown, 200, 150));
    camera.HandleCameraMessage(Mouse(CameraEvent::kMouseMove, 300, 100, kButtonLeft));

    const float fovY = 1.0471976f;
    const float fovX = static_cast<float>(2.0 * std::atan(400.0 / 300.0 * std::tan(3.14159265358979 / 6)));
    camera.FrameBounds({-1, -2, -2}, {1, 2, 2}, fovX, fovY);
    const float r = 3.0f;  // |(1, 2, 2)|
    // Half the box's diagonal is 3 and the tangent of half the vertical field is about 0.577, so
    // the distance is 1.2 * 3 / 0.577, about 6.24. At 400 by 300 the horizontal field is wider, so
    // the vertical one decides.
    const float expected = 1.2f * static_cast<float>(r / std::tan(fovY * 0.5));
    EXPECT_NEAR(camera.translationRadius, expected, 1e-4f);
    EXPECT_NEAR(Translation(camera).z, -expected, 1e-4f);
    EXPECT_FALSE(camera.dragging);
    EXPECT_EQ(camera.qNow.w, 1.0f);
    EXPECT_EQ(camera.qNow.x, 0.0f);
    EXPECT_EQ(camera.radius, 1.0f);

    // A narrow window is bound by its horizontal field.
    const float narrowX = static_cast<float>(2.0 * std::atan(0.5 * std::tan(3.14159265358979 / 6)));
    camera.FrameBounds({-1, -2, -2}, {1, 2, 2}, narrowX, fovY);
    // Half the horizontal field now has a tangent of about 0.289, which doubles the distance to
    // about 12.47.
    EXPECT_NEAR(camera.translationRadius, 1.2f * static_cast<float>(r / std::tan(narrowX * 0.5)), 1e-4f);
}

TEST(ArcballCameraTest, DegenerateBoundsGiveDistanceZeroAndStillSteps) {
    ArcballCamera camera;
    camera.SetWindow(400, 300, 0.9f);
    // A box of one point has radius 0. With a field of 0 the tangent is 0 too, and a plain
    // division would be 0 / 0, which is NaN.
    for (float fovX : {1.0f, 0.0f}) {
        camera.FrameBounds({3, 3, 3}, {3, 3, 3}, fovX, 1.0471976f);
        EXPECT_EQ(camera.translationRadius, 0.0f);
        EXPECT_EQ(Translation(camera).z, 0.0f);
        camera.HandleCameraMessage(Mouse(CameraEvent::kRightDown, 10, 10));
        // Steps scale with the translation radius, so at distance 0 even a 100-pixel pan moves
        // nothing.
        camera.HandleCameraMessage(Mouse(CameraEvent::kMouseMove, 110, 60, kButtonRight));
        EXPECT_EQ(Translation(camera).x, 0.0f);
        EXPECT_EQ(Translation(camera).y, 0.0f);
        EXPECT_FALSE(std::isnan(camera.translation.m[3][0]));
    }
}

TEST(ArcballCameraTest, AWindowWithoutAreaNeitherTurnsNorStepsToInfinity) {
    ArcballCamera camera;
    camera.SetWindow(0, 0, 0.9f);
    // With no width or height, scaling the centre to the sphere risks 0 / 0.
    const Vector3 p = camera.ScreenToSphere(0, 0);
    EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.z));
    camera.HandleCameraMessage(Mouse(CameraEvent::kMiddleDown, 0, 0));
    // Five rows over a height of 0 would be an infinite step if divided directly; isfinite rejects
    // both infinity and NaN.
    camera.HandleCameraMessage(Mouse(CameraEvent::kMouseMove, 0, 5, kButtonMiddle));
    EXPECT_TRUE(std::isfinite(camera.translation.m[3][2]));
}

}  // namespace
}  // namespace tarvox
