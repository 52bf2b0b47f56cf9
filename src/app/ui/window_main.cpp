// The window program: one main window over the title data until the window closes. Nothing
// runs at rest: the preview draws when its picture changes, and the event loop sleeps between.
#include <QApplication>
#include <memory>

#include "app/init_game_data.h"
#include "app/ui/main_dialog.h"
#include "foundation/string_cache.h"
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
    QApplication::setOrganizationName(QStringLiteral("Tarvox"));

    auto data = std::make_unique<tarvox::GameData>();
    {
        tarvox::MainDialog dialog(*data);
        dialog.show();
        dialog.Initialize(tarvox::UserDataFolder());
        QApplication::exec();
        // The window waits here for a job still running and releases the preview.
    }
    DestroyGameData(data);
    tarvox::StringCache().Empty();
    return 0;
}
