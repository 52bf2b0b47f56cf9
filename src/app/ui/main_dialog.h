// The main window: the searchable actor list, the title box, the log, the info field and the
// preview, with the commands that work on them and the background jobs that load a title and
// rebuild the actor list.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/convert_command.h"
#include "app/init_game_data.h"
#include "app/render_window_interface.h"
#include "gamedata/discovery.h"

namespace Ui {
class MainDialog;
}

namespace tarvox {

class ActorListModel;
class ComboTitleBox;
class JobRunner;
class LogListSink;
class SearchFieldFilter;
struct ActorLine;

// How the window gets its preview: the control put into the preview pane at construction, and
// the render window behind it (with one reference for the window), asked for at initialisation.
struct PreviewFactory {
    std::function<QWidget*(QWidget* parent)> createControl;
    std::function<IRenderWindow*(QWidget* control)> queryRenderWindow;
};

// The preview library's control and render window.
PreviewFactory DefaultPreviewFactory();

class MainDialog : public QWidget {
    Q_OBJECT
  public:
    // The window works on `gameData`, which must outlive it. While the window exists, Log lines
    // go to its log list.
    explicit MainDialog(GameData& gameData, PreviewFactory preview = DefaultPreviewFactory(),
                        QWidget* parent = nullptr);
    // Waits for a running job (its body finishes without the window), then releases the preview.
    ~MainDialog() override;

    MainDialog(const MainDialog&) = delete;
    MainDialog& operator=(const MainDialog&) = delete;

    // The window's initialisation on the user's data folder, once it is shown (the preview's
    // drawing state needs the control on screen): the preview gets the asset store, the search
    // field its Enter handling, the installed titles are found and listed in the title box, and
    // the first of them starts loading and shows selected. Without a folder nothing of this
    // happens. False when there is no folder or the window was initialised before.
    bool Initialize(const std::string& knownFolder);
    // The same on every folder discovery searches, in order (the user data folder, the Wine
    // prefixes, the data folders the user named). False when there is none.
    bool Initialize(const std::vector<SearchFolder>& searchFolders);

    // Empties the title's data and the actor list and starts loading title `titleIndex`;
    // nothing for an index outside the title table or while a job runs.
    void SwitchTitle(int titleIndex);
    // The jobs; false when one is running already or no thread can be had.
    bool StartTitleLoad(int titleIndex);
    bool StartFullListing();
    bool StartFilteredListing(const std::string& pattern);
    bool JobRunning() const;

    // The commands.
    void OnActorSelected();
    void SearchCommand();
    void TitleSwitchCommand();
    ConvertOutcome ConvertSelectedActor();
    // False while no title is loaded or no line is selected.
    bool GetSelectedActorName(std::string& name) const;

    // One redraw of the preview, when there is one.
    void RenderPreview();
    IRenderWindow* Preview() const { return preview_; }

    // The choices a conversion asks for; the save dialog and the "Rig select" dialog unless
    // replaced.
    FbxFileNameChooser chooseFileName;
    RigChooser chooseRig;

  signals:
    // A job has ended and the controls are unlocked again.
    void JobFinished();

  private:
    const ActorLine* SelectedLine() const;
    bool StartJob(const char* status, std::function<void()> body);
    void ClearSearchFieldLater();

    GameData& data_;
    PreviewFactory previewFactory_;
    std::unique_ptr<Ui::MainDialog> ui_;
    QWidget* previewControl_ = nullptr;
    IRenderWindow* preview_ = nullptr;
    bool initialized_ = false;
    TitleDiscovery discovery_;
    // Destroyed in the reverse order: the job runner first, so that nothing a running job
    // reaches (the actor list, the log, the search field) goes while it runs.
    std::unique_ptr<LogListSink> logSink_;
    std::unique_ptr<ActorListModel> actorModel_;
    std::unique_ptr<ComboTitleBox> titleBox_;
    std::unique_ptr<SearchFieldFilter> searchFilter_;
    std::unique_ptr<JobRunner> jobs_;
};

}  // namespace tarvox
