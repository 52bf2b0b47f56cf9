// The main window: the searchable actor list, the title box, the log, the info field and the
// preview, with the commands that work on them and the background jobs that load a title and
// rebuild the actor list.
#pragma once

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/batch_convert.h"
#include "app/convert_command.h"
#include "app/init_game_data.h"
#include "app/render_window_interface.h"
#include "app/ui/existing_files_prompt.h"
#include "gamedata/discovery.h"

namespace Ui {
class MainDialog;
}

namespace tarvox {

class ActorListModel;
class BatchRigAsker;
class CloseRequestFilter;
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
    // Waits for a running job (its body finishes without the window; a batch stops after the
    // actors it has started), then releases the preview. The window's size and position and the
    // conversion choices are kept in the settings.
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
    // The Convert command: the selected actor, or with several selected, the batch.
    void ConvertCommand();
    // One actor through the save dialog; its end is one log line unless it was cancelled.
    ConvertOutcome ConvertSelectedActor();
    // The selected actors into one folder, in the background on all cores; false when it did
    // not start (nothing selected, a job running, the folder or the question cancelled).
    bool ConvertSelectedActors();
    // Stops a running batch after the actors it has started.
    void CancelBatch();
    // False while no title is loaded or no line is selected.
    bool GetSelectedActorName(std::string& name) const;
    // The selected lines in list order.
    std::vector<ActorLine> SelectedLines() const;

    // One redraw of the preview, when there is one.
    void RenderPreview();
    IRenderWindow* Preview() const { return preview_; }

    // The choices a conversion asks for; the save dialog and the "Rig select" dialog unless
    // replaced.
    FbxFileNameChooser chooseFileName;
    RigChooser chooseRig;
    // What a batch asks for, on the window's thread: the folder (starting from `folder`), what
    // to do with existing files, and the skeleton of an actor several fit.
    std::function<bool(std::string& folder)> chooseFolder;
    std::function<ExistingFilesAnswer(std::size_t existing, std::size_t total)> chooseExisting;
    std::function<RigChoice(const std::string& actorName, const std::vector<RigCandidate>& candidates,
                            bool& sameForTheRest)>
        chooseBatchRig;

  signals:
    // A job has ended and the controls are unlocked again.
    void JobFinished();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // What the status line says while a job runs; it keeps room for the longest of them.
    static constexpr const char* kLoadStatus = "Initializing game data";
    static constexpr const char* kListingStatus = "Listing files...";
    static constexpr const char* kBatchStatus = "Converting";
    static constexpr const char* kCancellingStatus = "Cancelling...";
    static constexpr const char* kNoTitleStatus = "No installed title found";

    const ActorLine* SelectedLine() const;
    bool StartJob(const char* status, std::function<void()> body);
    void ClearSearchFieldLater();
    void ShowNoTitleState();
    void InstallShortcuts();
    void CloseFromModal();
    void ShowBatchProgress(std::size_t done, std::size_t total);
    void EndBatchProgress();
    void RestoreSettings();
    void SaveSettings() const;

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
    std::unique_ptr<QObject> listEnterFilter_;
    std::unique_ptr<CloseRequestFilter> closeFilter_;
    std::unique_ptr<BatchRigAsker> rigAsker_;
    std::unique_ptr<JobRunner> jobs_;
    std::atomic<bool> batchCancel_{false};
    bool batchRunning_ = false;
    std::string convertingActor_;  // the actor the "Rig select" dialog is about
    std::string lastFolder_;
    OutputFormat format_ = OutputFormat::kFbx;
};

}  // namespace tarvox
