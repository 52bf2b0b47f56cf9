// The window with the real preview control: its drawing state can be made as soon as the
// window is shown, which is when the window initialises.
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

#include "app/ui/main_dialog.h"
#include "app/ui/ui_test_support.h"
#include "gamedata/pack_test_support.h"
#include "titlegen/demo_content.h"

namespace tarvox {
namespace {

// The window on the demo title with its real preview, the load done.
struct DemoWindow {
    packtest::ScratchFolder root;
    GameData data;
    std::unique_ptr<MainDialog> dialog;
};

void OpenDemoWindow(DemoWindow& window) {
    std::string error;
    ASSERT_TRUE(titlegen::WriteDemoInstall(window.root.Path(), error)) << error;
    window.dialog = std::make_unique<MainDialog>(window.data);
    window.dialog->show();
    ASSERT_TRUE(window.dialog->Initialize(window.root.File("userdata")));
    ASSERT_TRUE(uitest::WaitUntil([&] { return !window.dialog->JobRunning(); }));
}

// Makes the actor's line the current one, as a click on it does.
void SelectActor(MainDialog& dialog, const std::string& name) {
    QListView* list = dialog.findChild<QListView*>("actorList");
    const std::vector<std::string> actors = uitest::ListLines(list->model());
    const auto line = std::find(actors.begin(), actors.end(), name);
    ASSERT_NE(line, actors.end()) << name;
    list->setCurrentIndex(list->model()->index(static_cast<int>(line - actors.begin()), 0));
}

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
    DemoWindow window;
    ASSERT_NO_FATAL_FAILURE(OpenDemoWindow(window));
    MainDialog* dialog = window.dialog.get();
    ASSERT_NO_FATAL_FAILURE(SelectActor(*dialog, "Hero.adr"));
    const std::string info = dialog->findChild<QPlainTextEdit*>("infoField")->toPlainText().toStdString();
    EXPECT_EQ(info.rfind("Info for Hero.adr", 0), 0u) << info;
    dialog->RenderPreview();
}

// Counts the paints a widget receives; a frame of the preview is drawn on each (the window's
// composition alone, which shows the frame drawn last, sends none).
class PaintCounter final : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// A search while a model is shown: the job locks the preview and gives it back, and neither
// draws it again (the picture is the same), nor does the status text of the new job move the
// preview's edge (the window would be laid out again and the preview drawn at its new size).
TEST(MainDialogWithPreview, AJobLocksThePreviewWithoutDrawingItOrMovingItsEdge) {
    DemoWindow window;
    ASSERT_NO_FATAL_FAILURE(OpenDemoWindow(window));
    MainDialog* dialog = window.dialog.get();
    QOpenGLWidget* surface = dialog->findChild<QOpenGLWidget*>();
    ASSERT_NE(surface, nullptr);
    const PaintCounter counter(surface);
    const int paintsBefore = counter.paints;
    ASSERT_NO_FATAL_FAILURE(SelectActor(*dialog, "Hero.adr"));
    ASSERT_TRUE(uitest::WaitUntil([&] { return counter.paints > paintsBefore; }, 10000)) << "the model was never drawn";
    // Whatever else the load and the selection asked of the window is drawn before counting.
    uitest::WaitUntil([] { return false; }, 300);
    const int paintsShown = counter.paints;
    const QRect shownAt = surface->geometry();
    const QPoint shownOnScreen = surface->mapToGlobal(QPoint(0, 0));

    dialog->findChild<QLineEdit*>("searchField")->setText(QStringLiteral("Hero"));
    dialog->SearchCommand();
    ASSERT_TRUE(dialog->JobRunning());
    EXPECT_FALSE(surface->isEnabled());
    ASSERT_TRUE(uitest::WaitUntil([&] { return !dialog->JobRunning(); }));
    EXPECT_TRUE(surface->isEnabled());
    uitest::WaitUntil([] { return false; }, 300);

    EXPECT_EQ(counter.paints, paintsShown);
    EXPECT_EQ(surface->geometry(), shownAt);
    EXPECT_EQ(surface->mapToGlobal(QPoint(0, 0)), shownOnScreen);
    // The preview still draws when asked.
    dialog->RenderPreview();
    EXPECT_TRUE(uitest::WaitUntil([&] { return counter.paints > paintsShown; }, 10000));
}

// The CPU time the whole process (every thread) has used so far, in seconds.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A model on screen and nothing happening: the window and its preview leave the processor
// alone, below 1 % of a core over 10 s. Run on a display of its own (below), since the windows
// of tests running beside it would make it redraw for them.
TEST(MainDialogWithPreview, DISABLED_AtRestOnThisDisplay) {
    DemoWindow window;
    ASSERT_NO_FATAL_FAILURE(OpenDemoWindow(window));
    MainDialog* dialog = window.dialog.get();
    ASSERT_NO_FATAL_FAILURE(SelectActor(*dialog, "Hero.adr"));
    ASSERT_NE(dialog->Preview(), nullptr);
    ASSERT_EQ(std::string(dialog->Preview()->GetInfoText()).rfind("Info for Hero.adr", 0), 0u);

    // Let the first frames and the load's queued work settle, then run the loop idle.
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();
    const double before = ProcessCpuSeconds();
    QEventLoop idle;
    QTimer::singleShot(10000, &idle, &QEventLoop::quit);
    idle.exec();
    const double used = ProcessCpuSeconds() - before;
    EXPECT_LT(used, 0.1) << used << " s of CPU in 10 s at rest";
    std::fprintf(stderr, "CPU at rest: %.4f s over 10 s (%.3f %% of a core)\n", used, used * 10.0);
}

TEST(MainDialogWithPreview, AtRestWithAModelShownItTakesUnderOnePercentOfACore) {
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    packtest::ScratchFolder scratch;
    const std::string output = scratch.File("at_rest.txt");
    const std::string command =
        "xvfb-run -a -s '-screen 0 1280x1024x24' '" + std::string(self) +
        "' --gtest_also_run_disabled_tests --gtest_filter=MainDialogWithPreview.DISABLED_AtRestOnThisDisplay"
        " > '" +
        output + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(output);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("CPU at rest: "), std::string::npos) << text;
}

}  // namespace
}  // namespace tarvox
