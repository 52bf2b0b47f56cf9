// The window program: one main window over the title data until the window closes. Nothing
// runs at rest: the preview draws when its picture changes, and the event loop sleeps between.
#include <QApplication>
#include <cstdio>
#include <memory>

#include "app/init_game_data.h"
#include "app/log.h"
#include "app/ui/main_dialog.h"
#include "app/window_arguments.h"
#include "foundation/string_cache.h"
#include "gamedata/search_folders.h"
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
    QApplication::setOrganizationName(QStringLiteral("Tarvox"));

    auto data = std::make_unique<tarvox::GameData>();
    {
        tarvox::MainDialog dialog(*data);
        dialog.show();
        const tarvox::DiscoverySettings settings = tarvox::DiscoverySettingsFromEnvironment(arguments.dataFolders);
        dialog.Initialize(
            tarvox::ListSearchFolders(settings, [](const std::string& line) { tarvox::Log("%s", line.c_str()); }));
        QApplication::exec();
        // The window waits here for a job still running and releases the preview.
    }
    DestroyGameData(data);
    tarvox::StringCache().Empty();
    return 0;
}
