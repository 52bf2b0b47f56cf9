// The window on a title of 100,000 actors, driven as the user drives it, with the real preview
// on this machine's OpenGL:
//   list fill: from the title load's job finishing to the actor list holding every line;
//   search: Enter in the search field with a pattern that matches 10 % of the actors, until the
//     list holds just those and the window has drawn what the search changed;
//   selection: choosing the 250,000-vertex actor until the preview has drawn a frame of it.
// It needs a display; without one it runs itself again under xvfb-run.
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QOpenGLWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "app/ui/main_dialog.h"
#include "app/ui/ui_test_support.h"
#include "bench_actor_title.h"
#include "titlegen/demo_content.h"
#include "titlegen/file_io.h"
#include "titlegen/pack_writer.h"

namespace {

namespace fs = std::filesystem;
namespace titlegen = tarvox::titlegen;
namespace benchtitle = tarvox::benchtitle;
using Clock = std::chrono::steady_clock;

constexpr int kCrowd = 100000;
constexpr int kCrowdPerPack = 2000;
constexpr int kTagEvery = 10;  // the search pattern matches one crowd actor in ten
const char* const kSearch = "_Tag";

// The install discovery finds from a user data folder: a digest naming the install, whose
// assets folder holds the crowd's packs and one pack of the large actor.
bool WriteInstall(const fs::path& root) {
    const fs::path install = root / "install" / titlegen::kDemoTitle;
    const fs::path assets = install / "Resources" / "Assets";
    const fs::path digests = root / "userdata" / "Brannoch" / "Digests";
    fs::create_directories(assets);
    fs::create_directories(digests);
    std::string error;
    if (!titlegen::WriteWholeFile((digests / (std::string(titlegen::kDemoTitle) + ".loc")).string(), install.string(),
                                  error))
        return false;

    std::string modelBytes;
    if (!titlegen::WriteModel(benchtitle::MakeModel(), modelBytes, error)) {
        std::fprintf(stderr, "bench_window: %s\n", error.c_str());
        return false;
    }
    titlegen::PackSet set;
    auto add = [&](std::string name, std::string data) {
        titlegen::PackEntryData entry;
        entry.name = std::move(name);
        entry.data = std::move(data);
        set.packs.back().entries.push_back(std::move(entry));
    };
    set.packs.emplace_back();
    add("materials_3.xml", benchtitle::kMaterials);
    add("Bench.adr",
        "<ActorRuntime><Base fileName=\"Bench.dmod\"/>"
        "<AnimationNetwork fileName=\"Bench_Rig.mrn\" animSetName=\"Bench\"/></ActorRuntime>");
    add("Bench.dmod", std::move(modelBytes));
    add("Bench_Rig.mrn", benchtitle::MakeNetwork());
    for (int i = 0; i < 4; ++i) add(benchtitle::TextureName(i), benchtitle::TextureFile(i));
    // The listing reads no descriptor, so the crowd's can all be the same few bytes.
    const std::string crowdDescriptor = "<ActorRuntime><Base fileName=\"Bench.dmod\"/></ActorRuntime>";
    for (int i = 0; i < kCrowd; ++i) {
        if (i % kCrowdPerPack == 0) set.packs.emplace_back();
        char name[64];
        std::snprintf(name, sizeof name, "crowd/Crowd_%06d%s.adr", i, i % kTagEvery == 0 ? kSearch : "");
        add(name, crowdDescriptor);
    }
    if (!titlegen::WritePackSet(set, assets.string(), error)) {
        std::fprintf(stderr, "bench_window: %s\n", error.c_str());
        return false;
    }
    return true;
}

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Processor time so far, in seconds: of the calling thread (the window's) and of the whole process.
struct ProcessorTime {
    double thread = 0;
    double process = 0;
};

double Seconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

ProcessorTime ProcessorTimeNow() {
    rusage thread{};
    rusage process{};
    getrusage(RUSAGE_THREAD, &thread);
    getrusage(RUSAGE_SELF, &process);
    return ProcessorTime{Seconds(thread), Seconds(process)};
}

void Ratio(const char* what, double seconds, double goal) {
    std::printf("RATIO %-40s %5.2f (goal: at most 1.00; %.3f s)\n", what, seconds / goal, seconds);
}

// Runs this program again on a display of its own, when it has none.
int RunUnderXvfb(char** argv) {
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return 1;
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 1280x1024x24"), self};
    for (char** a = argv + 1; *a != nullptr; ++a) args.push_back(*a);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::fprintf(stderr, "bench_window: no display, and xvfb-run cannot be started\n");
    return 1;
}

int Run(const fs::path& root) {
    Clock::time_point start = Clock::now();
    if (!WriteInstall(root)) return 1;
    std::printf("title: %d actors in %d packs, one of %d vertices, written in %.2f s\n", kCrowd + 1,
                kCrowd / kCrowdPerPack + 1, benchtitle::kGrid * benchtitle::kGrid, Since(start));

    tarvox::GameData data;
    auto dialog = std::make_unique<tarvox::MainDialog>(data);
    dialog->resize(1200, 900);
    dialog->show();
    QListView* list = dialog->findChild<QListView*>("actorList");
    QLineEdit* search = dialog->findChild<QLineEdit*>("searchField");
    QOpenGLWidget* surface = dialog->findChild<QOpenGLWidget*>();
    if (list == nullptr || search == nullptr || surface == nullptr) {
        std::fprintf(stderr, "bench_window: the window has no actor list, search field or preview surface\n");
        return 1;
    }
    int frames = 0;
    QObject::connect(surface, &QOpenGLWidget::frameSwapped, [&frames] { ++frames; });
    Clock::time_point loadEnd{};
    bool loaded = false;
    QObject::connect(dialog.get(), &tarvox::MainDialog::JobFinished, [&] {
        if (!loaded) loadEnd = Clock::now();
        loaded = true;
    });

    // (1) The list fill after the load.
    start = Clock::now();
    if (!dialog->Initialize((root / "userdata").string())) {
        std::fprintf(stderr, "bench_window: the window found no title\n");
        return 1;
    }
    const auto rows = [list] { return list->model()->rowCount(); };
    if (!tarvox::uitest::WaitUntil([&] { return loaded && rows() == kCrowd + 1; }, 30000)) {
        std::fprintf(stderr, "bench_window: the list holds %d lines, not %d\n", rows(), kCrowd + 1);
        for (const std::string& line : tarvox::uitest::LogLines(dialog->findChild<QListWidget*>("logList")))
            std::fprintf(stderr, "  %s\n", line.c_str());
        return 1;
    }
    // Laid out and drawn as the user sees it.
    list->viewport()->repaint();
    const double fill = Since(loadEnd);
    std::printf("title load (job): %.3f s; list full %.3f s after the job ended\n",
                std::chrono::duration<double>(loadEnd - start).count(), fill);

    // (3) The large actor, selected until the preview has drawn a frame of it.
    int benchRow = -1;
    for (int row = 0; row < rows() && benchRow < 0; ++row)
        if (list->model()->index(row, 0).data().toString().endsWith(QStringLiteral("Bench.adr"))) benchRow = row;
    if (benchRow < 0) {
        std::fprintf(stderr, "bench_window: Bench.adr is not listed\n");
        return 1;
    }
    // Nothing else drawing when the selection starts.
    tarvox::uitest::WaitUntil([] { return false; }, 300);
    start = Clock::now();
    list->setCurrentIndex(list->model()->index(benchRow, 0));
    const double loadActor = Since(start);
    const int framesBefore = frames;
    dialog->RenderPreview();
    if (!tarvox::uitest::WaitUntil([&] { return frames > framesBefore; }, 60000)) {
        std::fprintf(stderr, "bench_window: the preview drew no frame\n");
        return 1;
    }
    const double select = Since(start);
    const char* info = dialog->Preview() != nullptr ? dialog->Preview()->GetInfoText() : nullptr;
    if (info == nullptr || std::string(info).find("Bench.adr") == std::string::npos) {
        std::fprintf(stderr, "bench_window: the preview does not show Bench.adr\n");
        return 1;
    }
    std::printf("selection: LoadActor %.3f s, first frame of it at %.3f s\n", loadActor, select);

    // (2) The search, through the field and Enter.
    search->setText(QString::fromUtf8(kSearch));
    Clock::time_point searchEnd{};
    QObject::connect(dialog.get(), &tarvox::MainDialog::JobFinished, [&searchEnd] { searchEnd = Clock::now(); });
    const ProcessorTime searchCpu = ProcessorTimeNow();
    start = Clock::now();
    // The field searches when Enter comes up, as from the keyboard.
    tarvox::uitest::SendKey(search, QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"));
    tarvox::uitest::SendKey(search, QEvent::KeyRelease, Qt::Key_Return, QStringLiteral("\r"));
    if (!tarvox::uitest::WaitUntil([&] { return !dialog->JobRunning() && rows() == kCrowd / kTagEvery; }, 60000)) {
        std::fprintf(stderr, "bench_window: the search left %d lines, not %d\n", rows(), kCrowd / kTagEvery);
        return 1;
    }
    const double listed = Since(start);
    // What the window has left to draw (the controls coming back, the list), then the list's
    // lines drawn for certain.
    QCoreApplication::sendPostedEvents(dialog.get(), QEvent::UpdateRequest);
    list->viewport()->repaint();
    const double found = Since(start);
    const ProcessorTime searchCpuEnd = ProcessorTimeNow();
    std::printf("search matching %d of %d: %.3f s; its job ended at %.3f s, the list held the result at %.3f s\n",
                kCrowd / kTagEvery, kCrowd + 1, found, std::chrono::duration<double>(searchEnd - start).count(),
                listed);
    std::printf("search processor time: %.3f s on the window's thread, %.3f s in all\n",
                searchCpuEnd.thread - searchCpu.thread, searchCpuEnd.process - searchCpu.process);

    Ratio("window list fill vs 0.3 s goal", fill, 0.3);
    Ratio("window search of 10% vs 50 ms goal", found, 0.05);
    Ratio("window 250k-vertex selection vs 0.5 s", select, 0.5);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return RunUnderXvfb(argv);
    char pattern[] = "/tmp/bench_window_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const fs::path root(pattern);
    // The window keeps its settings; the benchmark's go with its scratch folder.
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    int status = 1;
    {
        QApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("TarvoxBench"));
        QCoreApplication::setApplicationName(QStringLiteral("TarvoxBench"));
        status = Run(root);
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return status;
}
