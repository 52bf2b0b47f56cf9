// The window program: one main window over the title data, with the preview redrawn at most
// 120 times a second until the window closes.
#include <QApplication>
#include <memory>

#include "app/init_game_data.h"
#include "app/redraw_clock.h"
#include "app/ui/main_dialog.h"
#include "app/ui/redraw_timer.h"
#include "foundation/string_cache.h"
#include "platform/clock.h"
#include "platform/known_folder.h"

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
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvox"));
    QApplication::setDesktopFileName(QStringLiteral("tarvox"));

    auto data = std::make_unique<tarvox::GameData>();
    // Due from the start, so that the first pass redraws.
    tarvox::RedrawClock clock(tarvox::TimeGetTime());
    {
        tarvox::MainDialog dialog(*data);
        dialog.show();
        dialog.Initialize(tarvox::UserDataFolder());
        tarvox::RedrawTimer redraw(clock, [&dialog] { dialog.RenderPreview(); });
        redraw.Start();
        QApplication::exec();
        // The window waits here for a job still running and releases the preview.
    }
    DestroyGameData(data);
    tarvox::StringCache().Empty();
    return 0;
}
