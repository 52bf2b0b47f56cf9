// The window program: one main window over the title data, with the preview redrawn at most
// 120 times a second until the window closes.
#include <QApplication>
#include <cstdio>
#include <memory>

#include "app/init_game_data.h"
#include "app/log.h"
#include "app/redraw_clock.h"
#include "app/ui/main_dialog.h"
#include "app/ui/redraw_timer.h"
#include "app/window_arguments.h"
#include "foundation/string_cache.h"
#include "gamedata/search_folders.h"
#include "platform/clock.h"
#include "tarvox_version.h"

namespace {

// The title data goes in the order the program has always torn it down: the rigs, then the
// packs (their files closed), then the material definitions.
void DestroyGameData(std::unique_ptr<tarvox::GameData>& data) {
    data->rigs.Clear();
    data->store.ClosePacks();
    tarvox::ClearInputLayouts(data->materials);
    tarvox::ClearMaterialDefinitions(data->materials);
    data.reset();
}

}  // namespace

int main(int argc, char** argv) {
    // The program's own options are read before the window system, so that --version and
    // --help work without a display.
    tarvox::WindowArguments arguments;
    std::string error;
    if (!tarvox::ParseWindowArguments(argc, argv, arguments, error)) {
        std::fprintf(stderr, "tarvox: %s\n%s", error.c_str(), tarvox::WindowUsage());
        return 2;
    }
    if (arguments.showVersion) {
        std::printf("tarvox %s\n", TARVOX_VERSION);
        return 0;
    }
    if (arguments.showHelp) {
        std::printf("%s", tarvox::WindowUsage());
        return 0;
    }
    int remainingCount = static_cast<int>(arguments.remaining.size()) - 1;
    QApplication application(remainingCount, arguments.remaining.data());
    if (remainingCount > 1) {
        std::fprintf(stderr, "tarvox: unknown argument \"%s\"\n%s", arguments.remaining[1], tarvox::WindowUsage());
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("Tarvox"));
    QApplication::setDesktopFileName(QStringLiteral("tarvox"));

    auto data = std::make_unique<tarvox::GameData>();
    // Due from the start, so that the first pass redraws.
    tarvox::RedrawClock clock(tarvox::TimeGetTime());
    {
        tarvox::MainDialog dialog(*data);
        dialog.show();
        const tarvox::DiscoverySettings settings = tarvox::DiscoverySettingsFromEnvironment(arguments.dataFolders);
        dialog.Initialize(
            tarvox::ListSearchFolders(settings, [](const std::string& line) { tarvox::Log("%s", line.c_str()); }));
        tarvox::RedrawTimer redraw(clock, [&dialog] { dialog.RenderPreview(); });
        redraw.Start();
        QApplication::exec();
        // The window waits here for a job still running and releases the preview.
    }
    DestroyGameData(data);
    tarvox::StringCache().Empty();
    return 0;
}
