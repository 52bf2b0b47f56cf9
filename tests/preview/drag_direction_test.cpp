// The drags measured on the drawn picture: a right drag moves the model with the cursor on both
// axes, and a left drag turns it as a ball under the cursor, its front following the cursor.
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "preview/preview_fixture.h"

namespace tarvox::previewtest {
namespace {

// A large square in front (z = 1) and a small one behind (z = -1): seen from the front the
// large one covers the small one, and a turn moves the front one the way the front of a ball
// goes.
std::string FrontAndBackModel() {
    titlegen::MeshData front = SquareMesh();
    for (titlegen::Vec3f& p : front.vertices.positions) p = {p.x * 0.5f, p.y * 0.5f, 1.0f};
    titlegen::MeshData back = SquareMesh();
    for (titlegen::Vec3f& p : back.vertices.positions) p = {p.x * 0.1f, p.y * 0.1f, -1.0f};
    SquareModel model;
    model.meshes = {front, back};
    model.materials = {{}, {}};
    return model.Bytes();
}

// Where the model is on the picture: the mean of the pixels that are not the background.
struct Spot {
    double x = 0;
    double y = 0;
    int pixels = 0;
};

Spot Locate(const QImage& frame) {
    Spot spot;
    const int grey = static_cast<int>(CRenderWindow::kClearGrey * 255.0f + 0.5f);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            if (std::abs(c.red() - grey) <= 2 && std::abs(c.green() - grey) <= 2 && std::abs(c.blue() - grey) <= 2)
                continue;
            spot.x += x;
            spot.y += y;
            ++spot.pixels;
        }
    if (spot.pixels > 0) {
        spot.x /= spot.pixels;
        spot.y /= spot.pixels;
    }
    return spot;
}

void Drag(QWidget* surface, Qt::MouseButton button, QPoint from, QPoint to) {
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, surface->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &event);
    };
    send(QEvent::MouseButtonPress, from, button);
    for (int step = 1; step <= 4; ++step) send(QEvent::MouseMove, from + (to - from) * step / 4, button);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

TEST(DragDirection, TheModelFollowsTheCursor) {
    PackTitle title;
    std::string error;
    ASSERT_TRUE(title.LoadEntries({{"materials_3.xml", PlainMaterialsXml()},
                                   {"Two.adr", ActorXml("Two.dmod")},
                                   {"Two.dmod", FrontAndBackModel()}},
                                  error))
        << error;
    ShownPreview preview(320, 240);
    TARVOX_REQUIRE_GL(preview);
    ASSERT_TRUE(preview.Window()->Initialize(&title.store));

    const QPoint centre(160, 120);
    const struct {
        const char* what;
        Qt::MouseButton button;
        QPoint by;
        int dx, dy;  // the sign the model's spot must move by on each axis (0: stays)
    } cases[] = {
        {"right drag to the right", Qt::RightButton, {40, 0}, +1, 0},
        {"right drag to the left", Qt::RightButton, {-40, 0}, -1, 0},
        {"right drag down", Qt::RightButton, {0, 40}, 0, +1},
        {"right drag up", Qt::RightButton, {0, -40}, 0, -1},
        {"left drag up", Qt::LeftButton, {0, -30}, 0, -1},
        {"left drag down", Qt::LeftButton, {0, 30}, 0, +1},
        {"left drag to the right", Qt::LeftButton, {30, 0}, +1, 0},
        {"left drag to the left", Qt::LeftButton, {-30, 0}, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(preview.Window()->LoadActor("Two.adr", &title.materials));
        const Spot before = Locate(preview.Frame());
        ASSERT_GT(before.pixels, 100);
        Drag(preview.Surface(), c.button, centre, centre + c.by);
        const Spot after = Locate(preview.Frame());
        ASSERT_GT(after.pixels, 100);
        const double movedX = after.x - before.x;
        const double movedY = after.y - before.y;
        if (c.dx == 0)
            EXPECT_NEAR(movedX, 0.0, 1.0);
        else
            EXPECT_GT(movedX * c.dx, 3.0) << "moved by " << movedX;
        if (c.dy == 0)
            EXPECT_NEAR(movedY, 0.0, 1.0);
        else
            EXPECT_GT(movedY * c.dy, 3.0) << "moved by " << movedY;
    }
}

}  // namespace
}  // namespace tarvox::previewtest
