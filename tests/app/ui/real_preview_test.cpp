// The window with the real preview control: its drawing state can be made as soon as the
// window is shown, which is when the window initialises.
#include <QListView>
#include <QOpenGLContext>
#include <QPlainTextEdit>
#include <gtest/gtest.h>
#include <memory>

#include "app/ui/main_dialog.h"
#include "app/ui/ui_test_support.h"
#include "gamedata/pack_test_support.h"
#include "titlegen/demo_content.h"

namespace tarvox {
namespace {

TEST(MainDialogWithPreview, ThePreviewInitialisesOnceTheWindowIsShown) {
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

TEST(MainDialogWithPreview, SelectingADemoActorDescribesItsModel) {
    packtest::ScratchFolder root;
    std::string error;
    ASSERT_TRUE(titlegen::WriteDemoInstall(root.Path(), error)) << error;
    GameData data;
    auto dialog = std::make_unique<MainDialog>(data);
    dialog->show();
    ASSERT_TRUE(dialog->Initialize(root.File("userdata")));
    ASSERT_TRUE(uitest::WaitUntil([&] { return !dialog->JobRunning(); }));

    QListView* list = dialog->findChild<QListView*>("actorList");
    const std::vector<std::string> actors = uitest::ListLines(list->model());
    const auto hero = std::find(actors.begin(), actors.end(), "Hero.adr");
    ASSERT_NE(hero, actors.end());
    list->setCurrentIndex(list->model()->index(static_cast<int>(hero - actors.begin()), 0));
    const std::string info = dialog->findChild<QPlainTextEdit*>("infoField")->toPlainText().toStdString();
    EXPECT_EQ(info.rfind("Info for Hero.adr", 0), 0u) << info;
    dialog->RenderPreview();
}

}  // namespace
}  // namespace tarvox
