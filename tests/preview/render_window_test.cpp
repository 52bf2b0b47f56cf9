/*
 * Runs a real preview control through its render window and checks what comes back: return values,
 * mesh and texture counts, the description text, camera values and pixels of the drawn picture.
 * Data goes from a PackTitle's packs into Initialize, which takes the store, then through
 * LoadActor, which takes the same title's materials, and out again as a grabbed frame. That order
 * matters: without a device LoadActor fails and the picture stays grey. Several tests therefore
 * load a model and see it drawn first, so that a grey centre afterwards proves something was
 * removed. References from QueryRenderWindow are counted and have to be given back with Release.
 */
#include <QBuffer>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>

#include "preview_fixture.h"
#include "titlegen/dds_writer.h"

namespace tarvox {
namespace {

using previewtest::ActorXml;
using previewtest::PackTitle;
using previewtest::PlainMaterialsXml;
using previewtest::ShownPreview;
using previewtest::SquareMesh;
using previewtest::SquareModel;

// 0.75 * 255 is 191.25, which an eight-bit channel holds as 191; the checks allow one step either
// way for rounding.
constexpr int kClearGrey = 191;  // 0.75

// For even sizes this is the pixel just right of and below the exact middle, (160, 120) in a 320
// by 240 frame. A framed model covers it, so it tells a drawn model from an empty picture.
QColor Centre(const QImage& frame) { return frame.pixelColor(frame.width() / 2, frame.height() / 2); }

::testing::AssertionResult Near(const QColor& colour, int r, int g, int b, int tolerance) {
    // Each channel is compared on its own and alpha is not looked at, so a tolerance of 3 lets
    // red, green and blue each be off by 3 at once.
    if (std::abs(colour.red() - r) <= tolerance && std::abs(colour.green() - g) <= tolerance &&
        std::abs(colour.blue() - b) <= tolerance)
        return ::testing::AssertionSuccess();
    // The measured and the wanted colour go into the result because EXPECT_TRUE would otherwise
    // print no more than that the check was false.
    return ::testing::AssertionFailure() << "(" << colour.red() << ", " << colour.green() << ", " << colour.blue()
                                         << ") is not near (" << r << ", " << g << ", " << b << ")";
}

TEST(PreviewControlTest, QueryGivesTheOneRenderWindowWithAReferenceForEachCaller) {
    ShownPreview preview;
    ASSERT_NE(preview.Window(), nullptr);
    IRenderWindow* again = QueryRenderWindow(preview.Control());
    EXPECT_EQ(again, preview.Window());
    // Gives back only the reference taken by the second query. The one the fixture took in its
    // constructor still holds the window, so the next line can use it, and the fixture's
    // destructor releases that one.
    again->Release();
    EXPECT_STREQ(preview.Window()->GetInfoText(), "");

    // An ordinary widget is no preview control, so the query has to answer null for it, as it does
    // for a null widget.
    QWidget plain;
    EXPECT_EQ(QueryRenderWindow(&plain), nullptr);
    EXPECT_EQ(QueryRenderWindow(nullptr), nullptr);
}

TEST(PreviewControlTest, AWindowThatOutlivesItsControlDrawsAndLoadsNothing) {
    PackTitle title;
    std::string error;
    ASSERT_TRUE(title.LoadDemo(error)) << error;
    ShownPreview preview;
    TARVOX_REQUIRE_GL(preview);
    ASSERT_TRUE(preview.Window()->Initialize(&title.store));
    ASSERT_TRUE(preview.Window()->LoadActor("Supply_Crate.adr", &title.materials));
    // The control's reference goes with it, but the fixture's own reference keeps the window
    // object alive, so the calls below reach a live object that has lost its surface.
    preview.DestroyControl();
    EXPECT_FALSE(preview.Render()->HasDevice());
    EXPECT_EQ(preview.Render()->MeshCount(), 0u);
    // Nothing is compared here: drawing without a surface only has to return without crashing.
    preview.Window()->Render();
    EXPECT_FALSE(preview.Window()->Initialize(&title.store));
    EXPECT_FALSE(preview.Window()->LoadActor("Supply_Crate.adr", &title.materials));
    // The description stays readable for the dialog.
    EXPECT_NE(std::string(preview.Window()->GetInfoText()).find("Supply_Crate.adr"), std::string::npos);
}

TEST(PreviewControlTest, DestroyingTheControlEndsTheApplicationsLoop) {
    {
        // The inner scope also ends the fixture before the loop starts, so neither the control nor
        // the top-level widget is left when exec() runs. The request to quit must still be pending
        // then, since Qt ignores an exit call made while no loop is running.
        ShownPreview preview;
        preview.DestroyControl();
    }
    // Should the quit not come, the loop is ended with another code instead of hanging.
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    // After 30 seconds the loop ends with 7, so the comparison with 0 below fails and the test run
    // goes on.
    fallback.start(30000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// Holds the titles as members, while the previews are locals of the test bodies. The store is
// handed to Initialize as a plain pointer, and this order of lifetimes keeps it valid until the
// preview is gone.
class RenderWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // a half-opened title.
        ASSERT_TRUE(demo.LoadDemo(error)) << error;
    }

    // A title of square models whose actors are named after them.
    void LoadSquares(const std::map<std::string, SquareModel>& models, std::map<std::string, std::string> extra = {}) {
        // The extra entries go in first, so a generated entry of the same name replaces them. An
        // extra "One.adr" would be lost if a model "One" is given too.
        std::map<std::string, std::string> entries = extra;
        entries["materials_3.xml"] = PlainMaterialsXml();
        for (const auto& [name, model] : models) {
            // No palette is named in the actor, so the model's embedded palette is used. A model
            // "Red" becomes "Red.adr", which points to "Red.dmod".
            entries[name + ".adr"] = ActorXml(name + ".dmod");
            entries[name + ".dmod"] = model.Bytes();
        }
        std::string error;
        // ASSERT_TRUE leaves the function by a plain return, so this helper has to return void.
        ASSERT_TRUE(squares.LoadEntries(entries, error)) << error;
    }

    // Two separate titles, each in its own temporary folder. A store and the materials passed with
    // it should come from the same one, because the materials were read from that title's packs.
    PackTitle demo;
    PackTitle squares;
};

TEST_F(RenderWindowTest, InitializeNeedsAShownControl) {
    QWidget top;
    // The parent is never shown, so the control has no OpenGL context and Initialize has nothing
    // to build a device in.
    QWidget* control = CreatePreviewControl(&top);
    IRenderWindow* window = QueryRenderWindow(control);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->Initialize(&demo.store));
    window->Render();
    EXPECT_FALSE(window->LoadActor("Supply_Crate.adr", &demo.materials));
    EXPECT_STREQ(window->GetInfoText(), "");
    // Taken without the ShownPreview fixture, so the reference has to be released by hand, here
    // while the control still exists.
    window->Release();
}

TEST_F(RenderWindowTest, InitializeWorksRightAfterTheWindowIsShown) {
    // As the main dialog does it: a control in a layout, initialised before any event runs.
    QWidget top;
    auto* layout = new QVBoxLayout(&top);
    QWidget* control = CreatePreviewControl(&top);
    layout->addWidget(control);
    top.resize(300, 200);
    top.show();
    IRenderWindow* window = QueryRenderWindow(control);
    ASSERT_NE(window, nullptr);
    PreviewSurface* surface = static_cast<PreviewControl*>(control)->surface();
    // Noted before Initialize so that a platform without OpenGL is reported as that and not as a
    // failed initialisation.
    const bool usable = surface != nullptr && surface->context() != nullptr;
    const bool initialised = window->Initialize(&demo.store);
    // Released before the assertions, because a failing ASSERT_TRUE returns at once and would
    // leave the reference held.
    window->Release();
    ASSERT_TRUE(usable) << "the preview control got no OpenGL context";
    EXPECT_TRUE(initialised);
}

TEST_F(RenderWindowTest, BeforeAnyModelAFrameShowsOnlyTheClearColour) {
    ShownPreview preview;
    TARVOX_REQUIRE_GL(preview);
    ASSERT_TRUE(preview.Window()->Initialize(&demo.store));
    const QImage frame = preview.Frame();
    ASSERT_FALSE(frame.isNull());
    for (QPoint at :
         {QPoint(0, 0), QPoint(frame.width() / 2, frame.height() / 2), QPoint(frame.width() - 1, frame.height() - 1)})
        EXPECT_TRUE(Near(frame.pixelColor(at), kClearGrey, kClearGrey, kClearGrey, 1)) << at.x() << "," << at.y();

    // Initialising again rebuilds everything, and drawing goes on.
    ASSERT_TRUE(preview.Window()->Initialize(&demo.store));
    // A second Initialize on a working device must succeed as the first did and leave a surface
    // that can still paint.
    EXPECT_TRUE(Near(Centre(preview.Frame()), kClearGrey, kClearGrey, kClearGrey, 1));
}

TEST_F(RenderWindowTest, WithoutADeviceTheFrameIsTheClearGreyAllOver) {
    ShownPreview preview;
    TARVOX_REQUIRE_GL(preview);
    // The corners are checked along with the centre because a clear limited to part of the surface
    // would still pass at the centre. The `when` text tells which of the two calls failed.
    auto expectGrey = [](const QImage& frame, const char* when) {
        ASSERT_FALSE(frame.isNull()) << when;
        for (QPoint at : {QPoint(0, 0), QPoint(frame.width() / 2, frame.height() / 2),
                          QPoint(frame.width() - 1, frame.height() - 1)})
            EXPECT_TRUE(Near(frame.pixelColor(at), kClearGrey, kClearGrey, kClearGrey, 1)) << when << " " << at.x();
    };
    expectGrey(preview.Frame(), "before Initialize");
    ASSERT_TRUE(preview.Window()->Initialize(&demo.store));
    ASSERT_TRUE(preview.Window()->LoadActor("Supply_Crate.adr", &demo.materials));
    // Shows that the crate really covers the centre. Without this the grey after Shutdown could
    // simply mean that nothing had ever been drawn.
    ASSERT_FALSE(Near(Centre(preview.Frame()), kClearGrey, kClearGrey, kClearGrey, 1));
    preview.Window()->Shutdown();
    EXPECT_FALSE(preview.Render()->HasDevice());
    expectGrey(preview.Frame(), "after Shutdown");
}

// The surface loses its context when its native window is made again, as when the control
// moves into another window; the one it gets next serves the preview as the first did.
TEST_F(RenderWindowTest, TheDeviceComesBackInEachNewContextUntilShutdown) {
    // Showing a window takes effect through queued events, so a few rounds are run by hand where
    // an application would have its loop.
    auto settle = [] {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    };
    // Qt hides a widget when its parent changes, so the control needs its own show() after
    // setParent; showing the new top-level window alone would leave it hidden.
    auto moveInto = [&](QWidget* control, QWidget& top) {
        control->setParent(&top);
        control->setGeometry(0, 0, 320, 240);
        control->show();
        top.resize(320, 240);
        top.show();
        settle();
    };
    QWidget first;
    QWidget second;
    QWidget* control = CreatePreviewControl(&first);
    control->setGeometry(0, 0, 320, 240);
    IRenderWindow* window = QueryRenderWindow(control);
    ASSERT_NE(window, nullptr);
    // Releases the window on each way out, including the early return of a failed ASSERT. Declared
    // after both top-level widgets, it is destroyed before them, so the release comes while the
    // control still lives.
    struct Reference {
        IRenderWindow* held;
        ~Reference() { held->Release(); }
    } reference{window};
    auto* render = static_cast<CRenderWindow*>(window);
    PreviewSurface* surface = static_cast<PreviewControl*>(control)->surface();
    auto centre = [&] { return Centre(surface->grabFramebuffer()); };

    // Asked before the window is shown: there is no context yet, the first one gets the device.
    EXPECT_FALSE(window->Initialize(&demo.store));
    // Initialize is not called again from here on. The device found after showing proves that the
    // refused call was remembered and carried out once a context came.
    first.resize(320, 240);
    first.show();
    settle();
    ASSERT_TRUE(surface != nullptr && surface->context() != nullptr && surface->context()->isValid())
        << "the preview control got no OpenGL context";
    EXPECT_TRUE(render->HasDevice());
    ASSERT_TRUE(window->LoadActor("Supply_Crate.adr", &demo.materials));
    EXPECT_FALSE(Near(centre(), kClearGrey, kClearGrey, kClearGrey, 1));
    const std::string info = window->GetInfoText();

    // The device returns with the new context, but meshes and textures belonged to the old one, so
    // their counts drop to 0 and the picture is grey. The description is plain text and stays.
    // Showing the actor again takes a new LoadActor.
    moveInto(control, second);
    EXPECT_TRUE(render->HasDevice());
    EXPECT_EQ(render->MeshCount(), 0u);
    EXPECT_EQ(render->Textures().EntryCount(), 0u);
    EXPECT_EQ(window->GetInfoText(), info);
    EXPECT_TRUE(Near(centre(), kClearGrey, kClearGrey, kClearGrey, 1));
    ASSERT_TRUE(window->LoadActor("Supply_Crate.adr", &demo.materials));
    EXPECT_EQ(render->MeshCount(), 1u);
    EXPECT_FALSE(Near(centre(), kClearGrey, kClearGrey, kClearGrey, 1));

    // After Shutdown a new context leaves the preview without a device.
    window->Shutdown();
    // The control moves back in the same way as before; the difference is the Shutdown, which
    // cancels the standing request, so this context gets no device and loading is refused.
    moveInto(control, first);
    EXPECT_FALSE(render->HasDevice());
    EXPECT_FALSE(window->LoadActor("Supply_Crate.adr", &demo.materials));
    EXPECT_TRUE(Near(centre(), kClearGrey, kClearGrey, kClearGrey, 1));
}

TEST_F(RenderWindowTest, InitializingAgainReleasesTheLoadedModelAndKeepsItsDescription) {
    ShownPreview preview;
    TARVOX_REQUIRE_GL(preview);
    ASSERT_TRUE(preview.Window()->Initialize(&demo.store));
    ASSERT_TRUE(preview.Window()->LoadActor("Supply_Crate.adr", &demo.materials));
    // These three checks fix the starting point: one mesh, one texture and a drawn crate. The
    // zeros after the second Initialize then mean a release and not a load that never happened.
    ASSERT_EQ(preview.Render()->MeshCount(), 1u);
    ASSERT_EQ(preview.Render()->Textures().EntryCount(), 1u);
    ASSERT_FALSE(Near(Centre(preview.Frame()), kClearGrey, kClearGrey, kClearGrey, 1));
    const std::string info = preview.Window()->GetInfoText();

    ASSERT_TRUE(preview.Window()->Initialize(&demo.store));
    EXPECT_EQ(preview.Render()->MeshCount(), 0u);
    EXPECT_EQ(preview.Render()->FirstMesh(), nullptr);
    EXPECT_EQ(preview.Render()->Textures().EntryCount(), 0u);
    // The text still names the crate although no mesh is left, so it tells what was last described
    // and not what is loaded now.
    EXPECT_EQ(preview.Window()->GetInfoText(), info);
    EXPECT_TRUE(Near(Centre(preview.Frame()), kClearGrey, kClearGrey, kClearGrey, 1));
    // The same model loads again into the new device objects.
    ASSERT_TRUE(preview.Window()->LoadActor("Supply_Crate.adr", &demo.materials));
    EXPECT_EQ(preview.Render()->MeshCount(), 1u);
    EXPECT_FALSE(Near(Centre(preview.Frame()), kClearGrey, kClearGrey, kClearGrey, 1));
}

TEST_F(RenderWindowTest, InitializeSetsTheProjectionAndTheFieldsOfViewForTheControlsSize) {
    // Twice as wide as high, so that a mix-up of width and height or a missing aspect ratio shows
    // in the numbers.
    ShownPreview preview(400, 200);
    TARVOX_REQUIRE_GL(preview);
    ASSERT_TRUE(preview.Window()->Initialize(&demo.store));
    const CRenderWindow& window = *preview.Render();
    // The vertical angle is fixed at 60 degrees and the horizontal one follows from the aspect.
    // For 400 by 200, tan(30 degrees) = 0.577 doubles to 1.155, whose arctangent is 49.1 degrees,
    // so the full angle is about 98.2 degrees or 1.714.
    EXPECT_FLOAT_EQ(window.FieldOfViewY(), 1.0471976f);
    EXPECT_FLOAT_EQ(window.FieldOfViewX(), static_cast<float>(2 * std::atan(2.0 * std::tan(3.14159265358979 / 6))));
    const Matrix4& p = window.Projection();
    // The scale on y is 1 / tan(30 degrees) = 1.732, and x gets that divided by the aspect of 2,
    // which is 0.866.
    EXPECT_NEAR(p.m[1][1], 1.7320508f, 1e-5f);
    EXPECT_NEAR(p.m[0][0], 1.7320508f / 2, 1e-5f);
    // The near plane is at 0.1 and the far one at 50, viewed along -z with row vectors. This entry
    // is about -1.002 and m[3][2] about -0.1002, which takes z = -0.1 to depth 0 and z = -50 to
    // depth 1 after the division by w = -z.
    EXPECT_NEAR(p.m[2][2], 50.0f / (0.1f - 50.0f), 1e-6f);
    EXPECT_EQ(p.m[2][3], -1.0f);
    EXPECT_NEAR(p.m[3][2], 0.1f * 50.0f / (0.1f - 50.0f), 1e-6f);
    EXPECT_EQ(window.Camera().width, 400);
    EXPECT_EQ(window.Camera().radius, 0.9f);

    // The picture follows the control when it is resized.
    preview.Control()->resize(200, 200);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    // The picture is thrown away; grabbing it makes the surface paint at its new size before the
    // projection is read. At 200 by 200 the aspect is 1, so the x scale equals the y scale of
    // 1.732.
    preview.Frame();
    EXPECT_NEAR(preview.Render()->Projection().m[0][0], 1.7320508f, 1e-5f);
    EXPECT_EQ(preview.Render()->Camera().width, 200);
}

TEST_F(RenderWindowTest, LoadsTheDemoActorsWithTheirDescriptions) {
    ShownPreview preview;
    TARVOX_REQUIRE_GL(preview);
    ASSERT_TRUE(preview.Window()->Initialize(&demo.store));
    struct Case {
        const char* actor;
        std::uint32_t meshes;
        const char* info;
    } cases[] = {
        {"Supply_Crate.adr", 1, "Info for Supply_Crate.adr\r\n\r\n-- Textures for mesh 0\r\nSupply_Crate_D.dds\r\n"},
        {"Hero.adr", 2,
         "Info for Hero.adr\r\n\r\n-- Textures for mesh 0\r\nHero_D.dds\r\n-- Textures for mesh "
         "1\r\nHero_Metal_D.dds\r\n"},
        // The separate palette replaces the model's own.
        {"Hero_Crimson.adr", 2,
         "Info for Hero_Crimson.adr\r\n\r\n-- Textures for mesh 0\r\nHero_Crimson_D.dds\r\n-- Textures for mesh 1\r\n"
         "Hero_Metal_D.dds\r\n"},
        {"Lantern.adr", 1, "Info for Lantern.adr\r\n\r\n-- Textures for mesh 0\r\nLantern_D.dds\r\n"},
        {"Guard.adr", 2,
         "Info for Guard.adr\r\n\r\n-- Textures for mesh 0\r\nGuard_D.dds\r\n-- Textures for mesh "
         "1\r\nHero_Metal_D.dds\r\n"},
    };
    // One preview loads the actors in turn, so each load has to replace the one before. If
    // textures piled up, the count after Hero would be 3, the crate's one plus its own two,
    // instead of 2.
    for (const Case& c : cases) {
        ASSERT_TRUE(preview.Window()->LoadActor(c.actor, &demo.materials)) << c.actor;
        EXPECT_STREQ(preview.Window()->GetInfoText(), c.info);
        EXPECT_EQ(preview.Render()->MeshCount(), c.meshes) << c.actor;
        for (const MeshBuffers* mesh = preview.Render()->FirstMesh(); mesh != nullptr; mesh = mesh->next) {
            EXPECT_NE(mesh->texture, 0u) << c.actor;
            EXPECT_GT(mesh->indexCount, 0u) << c.actor;
        }
        // Only this actor's textures are kept.
        EXPECT_EQ(preview.Render()->Textures().EntryCount(), c.meshes) << c.actor;
    }
}

TEST_F(RenderWindowTest, LoadingFramesTheModelInTheResetOrientation) {
    ShownPreview preview;
    TARVOX_REQUIRE_GL(preview);
    ASSERT_TRUE(preview.Window()->Initialize(&demo.store));
    ASSERT_TRUE(preview.Window()->LoadActor("Supply_Crate.adr", &demo.materials));
    // Turn and pan, then load again.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        // A mouse move carries no button of its own and names the pressed one in `held`, as Qt
        // delivers real events.
        QMouseEvent event(type, QPointF(at), QPointF(preview.Surface()->mapToGlobal(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(preview.Surface(), &event);
    };
    send(QEvent::MouseButtonPress, {160, 120}, Qt::LeftButton, Qt::LeftButton);
    // 60 pixels to the right of the middle turn the model about the y axis, which shows as a
    // positive y in the current rotation.
    send(QEvent::MouseMove, {220, 120}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(preview.Render()->Camera().dragging);
    EXPECT_GT(preview.Render()->Camera().qNow.y, 0.0f);
    send(QEvent::MouseButtonRelease, {220, 120}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(preview.Render()->Camera().dragging);
    // Another window taking the mouse ends a drag as well.
    send(QEvent::MouseButtonPress, {160, 120}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(preview.Render()->Camera().dragging);
    // This event comes without a button release. The drag has to end all the same, or the model
    // would go on turning at the next move.
    QEvent ungrab(QEvent::UngrabMouse);
    QCoreApplication::sendEvent(preview.Surface(), &ungrab);
    EXPECT_FALSE(preview.Render()->Camera().dragging);
    send(QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, {150, 100}, Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, {150, 100}, Qt::RightButton, Qt::NoButton);
    // The right drag went 50 pixels to the right. Together with the turn above it leaves both
    // rotation and pan changed, so the zeros after the next load prove a reset.
    EXPECT_GT(preview.Render()->Camera().translation.m[3][0], 0.0f);

    ASSERT_TRUE(preview.Window()->LoadActor("Supply_Crate.adr", &demo.materials));
    const ArcballCamera& camera = preview.Render()->Camera();
    EXPECT_EQ(camera.qNow.y, 0.0f);
    EXPECT_EQ(camera.translation.m[3][0], 0.0f);
    // The crate is a cube of edge 0.8 standing on the ground: its centre is at y 0.4.
    EXPECT_NEAR(preview.Render()->Centring().m[3][1], -0.4f, 1e-6f);
    // Half of the cube's diagonal: the square root of 0.48, about 0.693. A sphere of this radius
    // holds the cube in whichever way it is turned.
    const float r = std::sqrt(3 * 0.4f * 0.4f);
    const float fovX = preview.Render()->FieldOfViewX(), fovY = preview.Render()->FieldOfViewY();
    // The narrower field of view decides. At 320 by 240 the vertical one asks for 0.693 / 0.577 =
    // 1.2 and the horizontal one for 0.693 / 0.770 = 0.9, so the distance is 1.2 * 1.2 = 1.44 and
    // the camera translation is -1.44 on z.
    const float d =
        1.2f * std::max(static_cast<float>(r / std::tan(fovX * 0.5)), static_cast<float>(r / std::tan(fovY * 0.5)));
    EXPECT_NEAR(camera.translation.m[3][2], -d, 1e-5f);
}

TEST_F(RenderWindowTest, AFailedLoadLeavesNothingLoaded) {
    SquareModel two;
    two.meshes = {SquareMesh(), SquareMesh()};
    two.materials = {{}};  // one material for two meshes
    SquareModel one;
    one.meshes = {SquareMesh()};
    one.materials = {{}};
    // Each actor breaks at a different step: an absent model, an absent or cut-off palette, a
    // cut-off model and unfinished XML. The palette cases use the good model "One", so only the
    // palette can be the cause.
    std::map<std::string, std::string> extra = {
        {"NoModel.adr", ActorXml("Missing.dmod")},
        {"NoPalette.adr", ActorXml("One.dmod", "Missing.dmat")},
        {"BadPalette.adr", ActorXml("One.dmod", "Bad.dmat")},
        {"Bad.dmat", "DMAT"},
        {"BadModel.adr", ActorXml("Bad.dmod")},
        {"Bad.dmod", "DMOD\x04"},
        {"BadXml.adr", "<ActorRuntime"},
    };
    LoadSquares({{"Two", two}, {"One", one}}, extra);

    ShownPreview preview;
    TARVOX_REQUIRE_GL(preview);
    ASSERT_TRUE(preview.Window()->Initialize(&squares.store));
    // The description of the good load. The material of "One" has no texture parameters, so no
    // names follow the mesh heading.
    const std::string loaded = "Info for One.adr\r\n\r\n-- Textures for mesh 0\r\n";
    for (const char* actor :
         {"Missing.adr", "NoModel.adr", "NoPalette.adr", "BadPalette.adr", "BadModel.adr", "BadXml.adr"}) {
        // A good model is loaded anew before each failing one. An empty window after the failure
        // then shows that the old model was dropped, while the description still belongs to it.
        ASSERT_TRUE(preview.Window()->LoadActor("One.adr", &squares.materials));
        EXPECT_FALSE(preview.Window()->LoadActor(actor, &squares.materials)) << actor;
        EXPECT_EQ(preview.Render()->MeshCount(), 0u) << actor;
        EXPECT_EQ(preview.Window()->GetInfoText(), loaded) << actor;
        EXPECT_TRUE(Near(Centre(preview.Frame()), kClearGrey, kClearGrey, kClearGrey, 1)) << actor;
    }

    // A mesh beyond the palette's materials fails the load; the description stops at it.
    EXPECT_FALSE(preview.Window()->LoadActor("Two.adr", &squares.materials));
    // This failure comes later than those above: the new description has already replaced the old
    // one when the second mesh finds no material. The first mesh, which had one, is not kept
    // either.
    EXPECT_EQ(preview.Render()->MeshCount(), 0u);
    EXPECT_STREQ(preview.Window()->GetInfoText(),
                 "Info for Two.adr\r\n\r\n-- Textures for mesh 0\r\n-- Textures for mesh 1\r\n");

    // A null material library or a null actor name makes the load return false.
    EXPECT_FALSE(preview.Window()->LoadActor("One.adr", nullptr));
    EXPECT_FALSE(preview.Window()->LoadActor(nullptr, &squares.materials));
}

TEST_F(RenderWindowTest, AMeshWhoseIndicesPassItsVerticesIsRefused) {
    titlegen::RawModel raw;
    std::string vertex;
    // One vertex of eight floats: position, normal and one UV pair, as the plain layout has them.
    // At 4 bytes each they make the 32 bytes given with the stream below.
    for (float f : {0.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f}) titlegen::AppendF32(vertex, f);
    std::string indices;
    // With a single vertex only index 0 exists, so 5 points past the vertex data. The triangle is
    // written as three raw 16-bit values, six bytes in all.
    for (std::uint16_t i : {0, 0, 5}) indices.append(reinterpret_cast<const char*>(&i), 2);
    raw.meshes.push_back(titlegen::MakeRawMesh({{32, vertex}}, 1, 2, indices));
    SquareModel palette;
    // One material for the one mesh, so the load cannot fail for want of a palette entry and the
    // indices remain the reason.
    palette.materials = {{}};
    raw.palette = palette.Palette();
    std::string error;
    // LoadSquares builds its models through the regular writer from SquareModel, so the raw model
    // has to be packed entry by entry here.
    ASSERT_TRUE(squares.LoadEntries({{"materials_3.xml", PlainMaterialsXml()},
                                     {"Far.adr", ActorXml("Far.dmod")},
                                     {"Far.dmod", titlegen::WriteRawModel(raw)}},
                                    error))
        << error;
    ShownPreview preview;
    TARVOX_REQUIRE_GL(preview);
    ASSERT_TRUE(preview.Window()->Initialize(&squares.store));
    EXPECT_FALSE(preview.Window()->LoadActor("Far.adr", &squares.materials));
    EXPECT_EQ(preview.Render()->MeshCount(), 0u);
}

TEST_F(RenderWindowTest, TheDiffuseTextureComesFromBaseDiffuseThenFromItsCapitalisedSpelling) {
    // The three files have the same content, so a difference between two meshes' textures can only
    // come from the name that was looked up.
    const std::string texture = titlegen::WriteDdsBgra(titlegen::SolidImage(4, 4, {200, 40, 40, 255}));
    SquareModel model;
    model.meshes = {SquareMesh(), SquareMesh(), SquareMesh(), SquareMesh(), SquareMesh(), SquareMesh()};
    model.textures = {"a.dds", "b.dds", "c.dds"};
    model.materials = {
        {{"BaseDiffuse", "a.dds"}},       {{"BaseDiffuse", "a.dds"}, {"baseDiffuse", "b.dds"}},
        {{"detailMap", "c.dds"}},         {},
        {{"baseDiffuse", "A.DDS"}},  // palette names hash without case: the first mesh's texture
        {{"baseDiffuse", "missing.dds"}},
    };
    LoadSquares({{"Six", model}}, {{"a.dds", texture}, {"b.dds", texture}, {"c.dds", texture}});
    ShownPreview preview;
    TARVOX_REQUIRE_GL(preview);
    ASSERT_TRUE(preview.Window()->Initialize(&squares.store));
    ASSERT_TRUE(preview.Window()->LoadActor("Six.adr", &squares.materials));
    // The list shows the textures of a material whatever the parameter is called, so "detailMap"
    // brings c.dds in. Mesh 4 asks for "A.DDS" but is listed as a.dds, the spelling in the
    // palette's texture list, and "missing.dds" is not in that list, so mesh 5 names nothing.
    EXPECT_STREQ(preview.Window()->GetInfoText(),
                 "Info for Six.adr\r\n\r\n"
                 "-- Textures for mesh 0\r\na.dds\r\n"
                 "-- Textures for mesh 1\r\na.dds\r\nb.dds\r\n"
                 "-- Textures for mesh 2\r\nc.dds\r\n"
                 "-- Textures for mesh 3\r\n"
                 "-- Textures for mesh 4\r\na.dds\r\n"
                 "-- Textures for mesh 5\r\n");
    std::vector<std::uint32_t> textures;
    // The linked list is expected in mesh order, so textures[i] belongs to material i above.
    for (const MeshBuffers* mesh = preview.Render()->FirstMesh(); mesh != nullptr; mesh = mesh->next)
        textures.push_back(mesh->texture);
    ASSERT_EQ(textures.size(), 6u);
    EXPECT_NE(textures[0], 0u);
    EXPECT_NE(textures[1], 0u);
    EXPECT_NE(textures[1], textures[0]);  // b.dds, not a.dds
    EXPECT_EQ(textures[2], 0u);           // listed, not drawn
    EXPECT_EQ(textures[3], 0u);
    EXPECT_EQ(textures[4], textures[0]);  // one texture for both meshes
    EXPECT_EQ(textures[5], 0u);           // not in the packs: untextured
}

TEST_F(RenderWindowTest, AModelWithoutMeshesLoadsAsAnEmptyPicture) {
    SquareModel empty;
    LoadSquares({{"Empty", empty}});
    ShownPreview preview;
    TARVOX_REQUIRE_GL(preview);
    ASSERT_TRUE(preview.Window()->Initialize(&squares.store));
    ASSERT_TRUE(preview.Window()->LoadActor("Empty.adr", &squares.materials));
    EXPECT_STREQ(preview.Window()->GetInfoText(), "Info for Empty.adr\r\n\r\n");
    EXPECT_EQ(preview.Render()->MeshCount(), 0u);
    // Zero bounds: distance 0, no NaN anywhere in the frame's matrices.
    EXPECT_EQ(preview.Render()->Camera().translation.m[3][2], 0.0f);
    EXPECT_TRUE(Near(Centre(preview.Frame()), kClearGrey, kClearGrey, kClearGrey, 1));
}

// Drawn pixels: a square facing the viewer fills the middle of the frame.
TEST_F(RenderWindowTest, SurfacesAreLitByTheOneLightAndNeverDarkerThanAQuarter) {
    // Uncompressed, so the colour should reach the screen unchanged apart from rounding; the other
    // texture forms are measured against the same red.
    const std::string red = titlegen::WriteDdsBgra(titlegen::SolidImage(8, 8, {200, 40, 40, 255}));
    const std::string redDxt1 = titlegen::WriteDdsDxt1(titlegen::SolidImage(8, 8, {200, 40, 40, 255}));
    QImage redImage(8, 8, QImage::Format_RGB32);
    redImage.fill(QColor(200, 40, 40));
    QByteArray png;
    QBuffer pngBuffer(&png);
    ASSERT_TRUE(pngBuffer.open(QIODevice::WriteOnly) && redImage.save(&pngBuffer, "PNG"));
    // `normal` changes only the lighting and `reversed` only the winding. "Away" is therefore
    // still drawn but lit from the wrong side, while "Behind" has a good normal and is culled. An
    // empty texture name gives a material without parameters.
    auto square = [](titlegen::Vec3f normal, bool reversed, const std::string& texture) {
        SquareModel model;
        model.meshes = {SquareMesh(normal, reversed)};
        model.materials = {{}};
        if (!texture.empty()) {
            model.textures = {texture};
            model.materials = {{{"baseDiffuse", texture}}};
        }
        return model;
    };
    // The garbled file is the first 100 bytes of the red one. A DDS file starts with 128 bytes of
    // signature and header, so the cut falls inside the header and no pixels are left.
    LoadSquares({{"Lit", square({0, 0, 1}, false, "")},
                 {"Away", square({0, 0, -1}, false, "")},
                 {"Behind", square({0, 0, 1}, true, "")},
                 {"Red", square({0, 0, 1}, false, "red.dds")},
                 {"RedAway", square({0, 0, -1}, false, "red.dds")},
                 {"RedBlocks", square({0, 0, 1}, false, "red_dxt1.dds")},
                 {"RedPicture", square({0, 0, 1}, false, "red.png")},
                 {"Garbled", square({0, 0, 1}, false, "garbled.dds")}},
                {{"red.dds", red},
                 {"red_dxt1.dds", redDxt1},
                 {"red.png", png.toStdString()},
                 {"garbled.dds", red.substr(0, 100)}});

    ShownPreview preview;
    TARVOX_REQUIRE_GL(preview);
    ASSERT_TRUE(preview.Window()->Initialize(&squares.store));
    // The dark values are a quarter of the full colour: 200 and 40 become 50 and 10, and the grey
    // of 0.5 becomes 127.5 / 4, about 32. The tolerance is widest for the block-compressed
    // texture.
    struct Case {
        const char* actor;
        int r, g, b, tolerance;
    } cases[] = {
        {"Lit.adr", 255, 255, 255, 3},                          // the highlight where the light reflects to the viewer
        {"Away.adr", 32, 32, 32, 2},                            // 0.5 grey at a quarter
        {"Behind.adr", kClearGrey, kClearGrey, kClearGrey, 1},  // its back is culled
        {"Red.adr", 200, 40, 40, 3},                            // the texture, without highlight
        {"RedAway.adr", 50, 10, 10, 2},
        {"RedBlocks.adr", 200, 40, 40, 8},   // 5:6:5 colours of the compressed blocks
        {"RedPicture.adr", 200, 40, 40, 3},  // any picture format the image reader knows
        {"Garbled.adr", 255, 255, 255, 3},   // an unreadable texture leaves the mesh untextured
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(preview.Window()->LoadActor(c.actor, &squares.materials)) << c.actor;
        const QImage frame = preview.Frame();
        EXPECT_TRUE(Near(Centre(frame), c.r, c.g, c.b, c.tolerance)) << c.actor;
    }

    // Away from the highlight the untextured grey shows: 0.5 lit fully, plus a little specular.
    ASSERT_TRUE(preview.Window()->LoadActor("Lit.adr", &squares.materials));
    // The same square as in the first case, now read near its corner, where the reflected light
    // misses the viewer.
    const QImage frame = preview.Frame();
    // The square spans 1 / tan(30 degrees) / 1.2 / sqrt(2) of the half height around the centre.
    const double halfHeight = frame.height() / 2.0 / (1.2 * std::sqrt(2.0));
    // In a frame 240 high, halfHeight is 120 / 1.697 = 70.7, and 0.9 of it gives 63 pixels. The
    // sample at 63 right and 63 down from the middle lies inside the square, clear of its edge.
    const QColor corner = frame.pixelColor(frame.width() / 2 + static_cast<int>(0.9 * halfHeight),
                                           frame.height() / 2 + static_cast<int>(0.9 * halfHeight));
    EXPECT_EQ(corner.red(), corner.green());
    EXPECT_EQ(corner.green(), corner.blue());
    // Fully lit grey of 0.5 is 127.5, so 127 is the floor after rounding. The ceiling of 160
    // leaves room for a weak highlight but stays far from the 255 at the centre.
    EXPECT_GE(corner.red(), 127);
    EXPECT_LE(corner.red(), 160);
}

}  // namespace
}  // namespace tarvox
