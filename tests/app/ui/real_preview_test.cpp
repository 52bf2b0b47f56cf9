// The window with the real preview control: its drawing state can be made as soon as the
// window is shown, which is when the window initialises.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <memory>

#include "app/ui/main_dialog.h"
#include "app/ui/ui_test_support.h"
#include "gamedata/pack_test_support.h"

namespace tarvox {
namespace {

TEST(MainDialogWithPreview, ThePreviewInitialisesOnceTheWindowIsShown) {
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "no OpenGL on the offscreen platform";
    GameData data;
    packtest::ScratchFolder empty;
    auto dialog = std::make_unique<MainDialog>(data);
    dialog->show();
    ASSERT_TRUE(dialog->Initialize(empty.Path()));
    IRenderWindow* preview = dialog->Preview();
    ASSERT_NE(preview, nullptr);
    // No event has been run since show(): the control's context exists already, so the
    // window's own call at initialisation had it too.
    EXPECT_TRUE(preview->Initialize(&data.store));
    dialog->RenderPreview();
}

}  // namespace
}  // namespace tarvox
