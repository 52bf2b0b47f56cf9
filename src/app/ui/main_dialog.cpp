/*
 * Connects the window's widgets to the commands on the game data and keeps window and job from
 * touching that data at the same time. Title loads and listings run as jobs on another thread and
 * fill actorModel_ through an ActorListFeed; the commands here that read or reset data_ first
 * check that no job runs. A selected line goes to the preview, and a conversion asks its questions
 * through the callbacks set in the constructor. Initialize finds the titles and starts the first
 * load, once per window. Destruction releases waiting questions before it waits for the job.
 */
#include "app/ui/main_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMetaObject>
#include <QSettings>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "app/log.h"
#include "app/output_format.h"
#include "app/ui/actor_list_feed.h"
#include "app/ui/actor_list_model.h"
#include "app/ui/batch_rig_asker.h"
#include "app/ui/close_request_filter.h"
#include "app/ui/combo_title_box.h"
#include "app/ui/fbx_save_dialog.h"
#include "app/ui/job_runner.h"
#include "app/ui/log_list_copy.h"
#include "app/ui/log_list_sink.h"
#include "app/ui/rig_select_dialog.h"
#include "app/ui/search_field_filter.h"
#include "preview/preview.h"
#include "ui_main_dialog.h"

namespace tarvox {

namespace {

// Hidden indicators keep their room, so that the row does not jump at each job.
void KeepRoomWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    // sizePolicy() gave a copy, so the change counts only once it is set again.
    widget->setSizePolicy(policy);
}

// The label's width holds the longest of `texts`, so that a new text never changes the width the
// layout gives the column it sits in: the preview beside it would be resized, and redrawn, at the
// start of every job whose status is shorter or longer than the last one's.
void KeepRoomForTexts(QLabel* label, std::initializer_list<const char*> texts) {
    // Each text is measured in the label itself, so its font and margins count. Hints of 80, 120
    // and 95 give a minimum of 120, and the text shown before is put back.
    const QString kept = label->text();
    int width = 0;
    for (const char* text : texts) {
        label->setText(QString::fromUtf8(text));
        width = std::max(width, label->sizeHint().width());
    }
    label->setText(kept);
    label->setMinimumWidth(width);
}

// Enter (or Return) in the actor list previews the current line.
class EnterKeyFilter : public QObject {
  public:
    explicit EnterKeyFilter(std::function<void()> enter) : enter_(std::move(enter)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Other keys return false and reach the list, so the arrows still move the current line.
        // Enter is swallowed, so the list does not act on it as well.
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if (enter_) enter_();
        return true;
    }

  private:
    std::function<void()> enter_;
};

// RestoreSettings and SaveSettings share these keys; renaming one loses the value already stored
// under the old name.
constexpr const char* kGeometryKey = "window/geometry";
constexpr const char* kFolderKey = "convert/lastFolder";
constexpr const char* kFormatKey = "convert/format";
constexpr const char* kTexturesKey = "convert/exportTextures";

// Goes through QString for QFileInfo and back to the file system's encoding: /out/a.fbx gives
// /out. A relative path is resolved against the working directory.
std::string FolderOfFile(const std::string& path) {
    return QFile::encodeName(QFileInfo(QFile::decodeName(path.c_str())).absolutePath()).toStdString();
}

}  // namespace

// The constructor and Initialize test each call before using it, so a factory may leave either one
// empty.
PreviewFactory DefaultPreviewFactory() {
    return PreviewFactory{[](QWidget* parent) { return CreatePreviewControl(parent); },
                          [](QWidget* control) { return QueryRenderWindow(control); }};
}

MainDialog::MainDialog(GameData& gameData, PreviewFactory preview, QWidget* parent)
    : QWidget(parent), data_(gameData), previewFactory_(std::move(preview)), ui_(std::make_unique<Ui::MainDialog>()) {
    ui_->setupUi(this);
    // Comes ahead of the other parts, so that lines logged while they are set up reach the list.
    logSink_ = std::make_unique<LogListSink>(ui_->logList);

    actorModel_ = std::make_unique<ActorListModel>();
    // setModel gives the view a new selection model, so the connection to selectionChanged has to
    // follow it; one made earlier would listen to the old selection model.
    ui_->actorList->setModel(actorModel_.get());
    connect(ui_->actorList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { OnActorSelected(); });

    if (previewFactory_.createControl) previewControl_ = previewFactory_.createControl(ui_->previewHost);
    if (previewControl_ != nullptr) ui_->previewLayout->addWidget(previewControl_);

    titleBox_ = std::make_unique<ComboTitleBox>(ui_->titleBox);
    searchFilter_ = std::make_unique<SearchFieldFilter>([this] { SearchCommand(); });

    KeepRoomWhenHidden(ui_->progressBar);
    KeepRoomWhenHidden(ui_->statusText);
    KeepRoomForTexts(ui_->statusText, {kLoadStatus, kListingStatus, kBatchStatus, kCancellingStatus, kNoTitleStatus});
    // previewControl_ may be null here, which the runner skips. The cancel button is left out of
    // the locked controls, since it has to work while a job runs.
    jobs_ = std::make_unique<JobRunner>(
        std::vector<QWidget*>{ui_->actorList, previewControl_, ui_->searchField, ui_->titleBox, ui_->convertButton,
                              ui_->searchButton, ui_->switchButton},
        ui_->progressBar, ui_->statusText);
    // The runner emits this after unlocking the controls and clearing its running flag, so whoever
    // hears JobFinished may start the next job at once.
    connect(jobs_.get(), &JobRunner::Finished, this, [this] {
        if (batchRunning_) EndBatchProgress();
        emit JobFinished();
    });

    connect(ui_->searchButton, &QPushButton::clicked, this, [this] { SearchCommand(); });
    connect(ui_->switchButton, &QPushButton::clicked, this, [this] { TitleSwitchCommand(); });
    connect(ui_->convertButton, &QPushButton::clicked, this, [this] { ConvertCommand(); });
    ui_->cancelButton->hide();
    KeepRoomWhenHidden(ui_->cancelButton);
    connect(ui_->cancelButton, &QPushButton::clicked, this, [this] { CancelBatch(); });
    // The template's placeholder is no state; the indicators show once there is one.
    ui_->statusText->clear();
    ui_->statusText->hide();
    ui_->progressBar->hide();

    ui_->logList->setTextElideMode(Qt::ElideRight);
    // Enter on a line already selected changes no selection, so selectionChanged stays silent;
    // this call loads the line again all the same.
    listEnterFilter_ = std::make_unique<EnterKeyFilter>([this] { OnActorSelected(); });
    ui_->actorList->installEventFilter(listEnterFilter_.get());
    InstallShortcuts();

    // The save dialog offers the format chosen last and opens in the folder written to last; what
    // is chosen there is kept.
    chooseFileName = [this](std::string& fileName) {
        return ChooseOutputFileName(this, fileName, format_, lastFolder_);
    };
    chooseRig = [this](const std::vector<RigCandidate>& candidates) {
        // convertingActor_ is read when the dialog opens, so ConvertSelectedActor sets it before
        // it starts the conversion.
        return ChooseRigWithDialog(this, convertingActor_, candidates);
    };
    chooseFolder = [this](std::string& folder) {
        const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Convert into folder"),
                                                                 QFile::decodeName(folder.c_str()));
        if (chosen.isEmpty()) return false;
        folder = QFile::encodeName(chosen).toStdString();
        return true;
    };
    chooseExisting = [this](std::size_t existing, std::size_t total) {
        return AskAboutExistingFiles(this, existing, total);
    };
    chooseBatchRig = [this](const std::string& actorName, const std::vector<RigCandidate>& candidates, bool& same) {
        return ChooseRigWithDialog(this, actorName, candidates, &same);
    };
    rigAsker_ = std::make_unique<BatchRigAsker>(
        [this](const std::string& actorName, const std::vector<RigCandidate>& candidates, bool& same) {
            // chooseBatchRig is looked up at each question, so a callback assigned later is the
            // one used. With none set, the answer is kStop, which stops the batch.
            return chooseBatchRig ? chooseBatchRig(actorName, candidates, same) : RigChoice{RigChoice::kStop, 0};
        });
    RestoreSettings();
    closeFilter_ = std::make_unique<CloseRequestFilter>(this, [this] { CloseFromModal(); });
}

void MainDialog::CloseFromModal() {
    // The dialogs end as their Cancel ends them, so the commands that opened them stop there.
    for (int guard = 0; guard < 16; ++guard) {
        // Each turn ends the modal widget that is active now, so nested dialogs go one after
        // another from the top. The limit of 16 turns keeps a dialog that refuses to close from
        // holding the loop for ever.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == this) break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    close();
}

void MainDialog::InstallShortcuts() {
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        // The shortcut belongs to the window and still fires during a job, so the lock on the
        // field has to be tested here; the convert shortcut tests its button for the same reason.
        if (!ui_->searchField->isEnabled()) return;
        ui_->searchField->setFocus(Qt::ShortcutFocusReason);
        ui_->searchField->selectAll();
    });
    auto* convert = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
    connect(convert, &QShortcut::activated, this, [this] {
        if (ui_->convertButton->isEnabled()) ConvertCommand();
    });
    auto* copy = new QShortcut(QKeySequence::Copy, ui_->logList);
    // Limits the copy key to the time the log list has the focus, so that the search field keeps
    // its own.
    copy->setContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QShortcut::activated, this, [this] { CopySelectedLogLines(ui_->logList); });
}

void MainDialog::RestoreSettings() {
    QSettings settings;
    const QByteArray geometry = settings.value(kGeometryKey).toByteArray();
    if (!geometry.isEmpty()) restoreGeometry(geometry);
    lastFolder_ = QFile::encodeName(settings.value(kFolderKey).toString()).toStdString();
    // Any stored value but glb, a missing one included, gives FBX. With nothing stored, texture
    // export starts switched on.
    format_ = settings.value(kFormatKey).toString() == QStringLiteral("glb") ? OutputFormat::kGlb : OutputFormat::kFbx;
    ui_->exportTexturesBox->setChecked(settings.value(kTexturesKey, true).toBool());
}

void MainDialog::SaveSettings() const {
    QSettings settings;
    settings.setValue(kGeometryKey, saveGeometry());
    settings.setValue(kFolderKey, QFile::decodeName(lastFolder_.c_str()));
    settings.setValue(kFormatKey, format_ == OutputFormat::kGlb ? QStringLiteral("glb") : QStringLiteral("fbx"));
    settings.setValue(kTexturesKey, ui_->exportTexturesBox->isChecked());
}

void MainDialog::closeEvent(QCloseEvent* event) {
    // The program ends with the window; a batch stops after the actors it has started, and
    // no conversion waits for a question nobody will answer.
    CancelBatch();
    rigAsker_->Abandon();
    SaveSettings();
    QWidget::closeEvent(event);
}

MainDialog::~MainDialog() {
    // The cancel flag and Abandon come before Join. A conversion waiting for a rig answer would
    // otherwise never end, since the thread that has to show the question is the one blocked in
    // Join.
    batchCancel_ = true;
    rigAsker_->Abandon();
    jobs_->Join();
    // Covers a window destroyed without a close event; after closeEvent it writes the settings a
    // second time.
    SaveSettings();
    // The actor model goes before the list view; what the view makes of that must not reach
    // commands whose parts are going.
    disconnect(ui_->actorList->selectionModel(), nullptr, this, nullptr);
    if (ui_->searchField != nullptr) ui_->searchField->removeEventFilter(searchFilter_.get());
    // The preview was obtained from previewControl_, so it is released while that control still
    // exists; Qt deletes the child widgets only after this body.
    if (preview_ != nullptr) preview_->Release();
    preview_ = nullptr;
}

bool MainDialog::Initialize(const std::string& knownFolder) {
    if (knownFolder.empty()) {
        // An empty folder leaves the display of a window already initialized as it is.
        if (!initialized_) ShowNoTitleState();
        return false;
    }
    return Initialize(std::vector<SearchFolder>{{SearchFolderKind::UserData, knownFolder}});
}

bool MainDialog::Initialize(const std::vector<SearchFolder>& searchFolders) {
    if (initialized_) return false;
    if (searchFolders.empty()) {
        ShowNoTitleState();
        return false;
    }
    // Set before the search, so a search that finds no title counts as well: this call returns
    // true with the no-title state shown, and a later one returns false.
    initialized_ = true;

    if (previewControl_ != nullptr && previewFactory_.queryRenderWindow)
        preview_ = previewFactory_.queryRenderWindow(previewControl_);
    // The preview gets the store's address only here. SwitchTitle empties and refills data_ in
    // place, so the address holds across titles.
    if (preview_ != nullptr) preview_->Initialize(&data_.store);

    ui_->searchField->installEventFilter(searchFilter_.get());

    DiscoverTitlesIn(searchFolders, discovery_, titleBox_.get(),
                     [](const std::string& line) { Log("%s", line.c_str()); });
    if (discovery_.titleToLoad < 0) {
        ShowNoTitleState();
        return true;
    }
    SwitchTitle(discovery_.titleToLoad);
    // The box is in table order, so its first item is the first title found.
    ui_->titleBox->setCurrentIndex(0);
    return true;
}

void MainDialog::ShowNoTitleState() {
    ui_->statusText->setText(QString::fromUtf8(kNoTitleStatus));
    ui_->statusText->show();
    // A still, empty bar: nothing is going on.
    ui_->progressBar->setRange(0, 1);
    ui_->progressBar->setValue(0);
    ui_->progressBar->show();
}

bool MainDialog::JobRunning() const { return jobs_->Running(); }

void MainDialog::SwitchTitle(int titleIndex) {
    if (titleIndex < 0 || titleIndex >= kGameTitleCount) return;
    // The job writes the title's data unlocked; nothing may empty it under the job's feet.
    if (jobs_->Running()) return;
    ActorListFeed actors(*actorModel_);
    // Emptied on the window's thread before the load starts; from then on the job is the one that
    // writes data_.
    ResetGameData(data_, actors);
    // The previous title's model goes with its data.
    if (preview_ != nullptr) preview_->LoadActor(nullptr, nullptr);
    ui_->infoField->clear();
    StartTitleLoad(titleIndex);
}

bool MainDialog::StartJob(const char* status, std::function<void()> body) {
    return jobs_->Start(QString::fromUtf8(status), std::move(body));
}

// Handed to the title load as a callback. The field itself is touched only in the queued call, on
// its own thread, and the call is dropped if the field is gone by then.
void MainDialog::ClearSearchFieldLater() {
    QLineEdit* field = ui_->searchField;
    QMetaObject::invokeMethod(
        field, [field] { field->clear(); }, Qt::QueuedConnection);
}

bool MainDialog::StartTitleLoad(int titleIndex) {
    if (titleIndex < 0 || titleIndex >= kGameTitleCount) return false;
    // The body runs on the job's thread after this method has returned, so titleIndex is captured
    // by value. The captured this stays valid because the destructor joins the thread.
    return StartJob(kLoadStatus, [this, titleIndex] {
        ActorListFeed actors(*actorModel_);
        InitGameData(data_, titleIndex, discovery_.installFolders, actors, [this] { ClearSearchFieldLater(); });
    });
}

bool MainDialog::StartFullListing() {
    return StartJob(kListingStatus, [this] {
        ActorListFeed actors(*actorModel_);
        ListActors(data_.store, actors);
    });
}

bool MainDialog::StartFilteredListing(const std::string& pattern) {
    // The pattern is copied into the job, since the caller's string may be gone before the search
    // reads it.
    return StartJob(kListingStatus, [this, pattern] {
        ActorListFeed actors(*actorModel_);
        SearchActors(data_.store, actors, pattern.c_str());
    });
}

// The pointer leads into the model's vector and holds only until lines are next added or cleared;
// null when nothing is selected.
const ActorLine* MainDialog::SelectedLine() const {
    const QItemSelectionModel* selection = ui_->actorList->selectionModel();
    // With several selected, the line last clicked or moved to is the one shown and converted.
    const QModelIndex current = selection->currentIndex();
    // A Ctrl+click that deselects a line leaves it current but not selected. The first index of
    // the selection is taken then, which need not be the topmost row.
    if (current.isValid() && selection->isSelected(current)) return actorModel_->LineAt(current.row());
    const QModelIndexList selected = selection->selectedIndexes();
    if (selected.isEmpty()) return nullptr;
    return actorModel_->LineAt(selected.front().row());
}

// Returns copies in row order, whatever order they were clicked in, so the result outlives later
// changes of the model. Lines without a pack entry are left out.
std::vector<ActorLine> MainDialog::SelectedLines() const {
    QModelIndexList selected = ui_->actorList->selectionModel()->selectedIndexes();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<ActorLine> lines;
    lines.reserve(static_cast<std::size_t>(selected.size()));
    for (const QModelIndex& index : selected)
        if (const ActorLine* line = actorModel_->LineAt(index.row()); line != nullptr && line->entry != nullptr)
            lines.push_back(*line);
    return lines;
}

bool MainDialog::GetSelectedActorName(std::string& name) const {
    // The order of the tests matters: data_ is the job's while one runs, and || stops before
    // data_.ready is read. On false, name keeps its value.
    if (jobs_->Running() || !data_.ready) return false;
    const ActorLine* line = SelectedLine();
    if (line == nullptr) return false;
    name = line->name;
    return true;
}

void MainDialog::OnActorSelected() {
    // The list is locked during a job; a selection that changes then (the list being refilled)
    // must not read the data the job is writing.
    if (jobs_->Running() || !data_.ready) return;
    const ActorLine* line = SelectedLine();
    if (line == nullptr || line->entry == nullptr) return;
    std::string name;
    if (!GetSelectedActorName(name)) return;
    if (preview_ == nullptr) return;
    preview_->LoadActor(name.c_str(), &data_.materials);
    const char* info = preview_->GetInfoText();
    ui_->infoField->setPlainText(QString::fromUtf8(info != nullptr ? info : ""));
}

void MainDialog::SearchCommand() {
    if (jobs_->Running()) return;
    const QByteArray text = ui_->searchField->text().toUtf8();
    if (text.isEmpty()) {
        // AddLines merges into whatever rows are there, so the list is emptied before the full
        // listing starts.
        actorModel_->Clear();
        StartFullListing();
        return;
    }
    Log("Search = %s", text.constData());
    // Typing orc gives the pattern *orc*; stars the user types stay in it.
    StartFilteredListing("*" + text.toStdString() + "*");
}

void MainDialog::TitleSwitchCommand() {
    if (jobs_->Running()) return;
    const int item = ui_->titleBox->currentIndex();
    if (item < 0) return;
    bool ok = false;
    // The item carries the title index, which can differ from its row: with titles 2 and 5 found,
    // row 1 means title 5. Picking the title already loaded does nothing.
    const int titleIndex = ui_->titleBox->itemData(item).toInt(&ok);
    if (!ok || titleIndex == data_.currentTitle) return;
    SwitchTitle(titleIndex);
}

void MainDialog::ConvertCommand() {
    if (jobs_->Running()) return;
    const QModelIndexList selected = ui_->actorList->selectionModel()->selectedIndexes();
    // Two or more lines go to the batch. With none selected, the single conversion is called with
    // a null line.
    if (selected.size() > 1) {
        ConvertSelectedActors();
        return;
    }
    ConvertSelectedActor();
}

ConvertOutcome MainDialog::ConvertSelectedActor() {
    if (jobs_->Running()) return ConvertOutcome::kIgnored;
    const ConvertSources sources{&data_.store, &data_.materials, &data_.rigs, data_.ready};
    // A copy: the dialogs the conversion opens run the event loop.
    const ActorLine* selected = SelectedLine();
    const ActorLine line = selected != nullptr ? *selected : ActorLine{};
    convertingActor_ = line.name;
    std::string written;
    ConvertChoices choices;
    // written notes the accepted path. It stays empty when the dialog is cancelled or never
    // opened, and the steps after the conversion go by that.
    choices.chooseFileName = [this, &written](std::string& fileName) {
        if (!chooseFileName || !chooseFileName(fileName)) return false;
        written = fileName;
        return true;
    };
    choices.chooseRig = chooseRig;
    choices.format = format_;
    choices.exportTextures = ui_->exportTexturesBox->isChecked();
    std::string problem;
    const ConvertOutcome outcome =
        tarvox::ConvertCommand(sources, selected != nullptr ? &line : nullptr, choices, &problem);
    // Folder and format are remembered once a name was chosen, even if the conversion then failed.
    if (!written.empty()) {
        lastFolder_ = FolderOfFile(written);
        format_ = OutputFormatOfFile(written, format_);
    }
    if (outcome == ConvertOutcome::kWritten) Log("converted %s -> %s", line.name.c_str(), written.c_str());
    // The string built from "cannot write" is a temporary that lives until the Log call is over,
    // so its c_str() may be passed directly.
    if (outcome == ConvertOutcome::kWriteFailed)
        Log("failed %s: %s", line.name.c_str(),
            problem.empty() ? ("cannot write " + written).c_str() : problem.c_str());
    return outcome;
}

void MainDialog::RenderPreview() {
    // There may be no preview, before Initialize for one, and then nothing is drawn.
    if (preview_ != nullptr) preview_->Render();
}

}  // namespace tarvox
