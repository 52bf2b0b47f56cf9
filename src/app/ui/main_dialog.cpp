#include "app/ui/main_dialog.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMetaObject>
#include <QVBoxLayout>
#include <utility>

#include "app/log.h"
#include "app/ui/actor_list_feed.h"
#include "app/ui/actor_list_model.h"
#include "app/ui/combo_title_box.h"
#include "app/ui/fbx_save_dialog.h"
#include "app/ui/job_runner.h"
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
    widget->setSizePolicy(policy);
}

}  // namespace

PreviewFactory DefaultPreviewFactory() {
    return PreviewFactory{[](QWidget* parent) { return CreatePreviewControl(parent); },
                          [](QWidget* control) { return QueryRenderWindow(control); }};
}

MainDialog::MainDialog(GameData& gameData, PreviewFactory preview, QWidget* parent)
    : QWidget(parent), data_(gameData), previewFactory_(std::move(preview)), ui_(std::make_unique<Ui::MainDialog>()) {
    ui_->setupUi(this);
    logSink_ = std::make_unique<LogListSink>(ui_->logList);

    actorModel_ = std::make_unique<ActorListModel>();
    ui_->actorList->setModel(actorModel_.get());
    connect(ui_->actorList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { OnActorSelected(); });

    if (previewFactory_.createControl) previewControl_ = previewFactory_.createControl(ui_->previewHost);
    if (previewControl_ != nullptr) ui_->previewLayout->addWidget(previewControl_);

    titleBox_ = std::make_unique<ComboTitleBox>(ui_->titleBox);
    searchFilter_ = std::make_unique<SearchFieldFilter>([this] { SearchCommand(); });

    KeepRoomWhenHidden(ui_->progressBar);
    KeepRoomWhenHidden(ui_->statusText);
    jobs_ = std::make_unique<JobRunner>(
        std::vector<QWidget*>{ui_->actorList, previewControl_, ui_->searchField, ui_->titleBox, ui_->convertButton,
                              ui_->searchButton, ui_->switchButton},
        ui_->progressBar, ui_->statusText);
    connect(jobs_.get(), &JobRunner::Finished, this, &MainDialog::JobFinished);

    connect(ui_->searchButton, &QPushButton::clicked, this, [this] { SearchCommand(); });
    connect(ui_->switchButton, &QPushButton::clicked, this, [this] { TitleSwitchCommand(); });
    connect(ui_->convertButton, &QPushButton::clicked, this, [this] { ConvertSelectedActor(); });

    chooseFileName = [this](std::string& fileName) { return ChooseFbxFileName(this, fileName); };
    chooseRig = [this](const std::vector<RigCandidate>& candidates) { return ChooseRigWithDialog(this, candidates); };
}

MainDialog::~MainDialog() {
    jobs_->Join();
    // The actor model goes before the list view; what the view makes of that must not reach
    // commands whose parts are going.
    disconnect(ui_->actorList->selectionModel(), nullptr, this, nullptr);
    if (ui_->searchField != nullptr) ui_->searchField->removeEventFilter(searchFilter_.get());
    if (preview_ != nullptr) preview_->Release();
    preview_ = nullptr;
}

bool MainDialog::Initialize(const std::string& knownFolder) {
    if (knownFolder.empty()) return false;
    return Initialize(std::vector<SearchFolder>{{SearchFolderKind::UserData, knownFolder}});
}

bool MainDialog::Initialize(const std::vector<SearchFolder>& searchFolders) {
    if (initialized_ || searchFolders.empty()) return false;
    initialized_ = true;

    if (previewControl_ != nullptr && previewFactory_.queryRenderWindow)
        preview_ = previewFactory_.queryRenderWindow(previewControl_);
    if (preview_ != nullptr) preview_->Initialize(&data_.store);

    ui_->searchField->installEventFilter(searchFilter_.get());

    DiscoverTitlesIn(searchFolders, discovery_, titleBox_.get(),
                     [](const std::string& line) { Log("%s", line.c_str()); });
    if (discovery_.titleToLoad >= 0) {
        SwitchTitle(discovery_.titleToLoad);
        // The box is in table order, so its first item is the first title found.
        ui_->titleBox->setCurrentIndex(0);
    }
    return true;
}

bool MainDialog::JobRunning() const { return jobs_->Running(); }

void MainDialog::SwitchTitle(int titleIndex) {
    if (titleIndex < 0 || titleIndex >= kGameTitleCount) return;
    // The job writes the title's data unlocked; nothing may empty it under the job's feet.
    if (jobs_->Running()) return;
    ActorListFeed actors(*actorModel_);
    ResetGameData(data_, actors);
    StartTitleLoad(titleIndex);
}

bool MainDialog::StartJob(const char* status, std::function<void()> body) {
    return jobs_->Start(QString::fromUtf8(status), std::move(body));
}

void MainDialog::ClearSearchFieldLater() {
    QLineEdit* field = ui_->searchField;
    QMetaObject::invokeMethod(
        field, [field] { field->clear(); }, Qt::QueuedConnection);
}

bool MainDialog::StartTitleLoad(int titleIndex) {
    if (titleIndex < 0 || titleIndex >= kGameTitleCount) return false;
    return StartJob("Initializing game data", [this, titleIndex] {
        ActorListFeed actors(*actorModel_);
        InitGameData(data_, titleIndex, discovery_.installFolders, actors, [this] { ClearSearchFieldLater(); });
    });
}

bool MainDialog::StartFullListing() {
    return StartJob("Listing files...", [this] {
        ActorListFeed actors(*actorModel_);
        ListActors(data_.store, actors);
    });
}

bool MainDialog::StartFilteredListing(const std::string& pattern) {
    return StartJob("Listing files...", [this, pattern] {
        ActorListFeed actors(*actorModel_);
        SearchActors(data_.store, actors, pattern.c_str());
    });
}

const ActorLine* MainDialog::SelectedLine() const {
    const QModelIndexList selected = ui_->actorList->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return nullptr;
    return actorModel_->LineAt(selected.front().row());
}

bool MainDialog::GetSelectedActorName(std::string& name) const {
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
        actorModel_->Clear();
        StartFullListing();
        return;
    }
    Log("Search = %s", text.constData());
    StartFilteredListing("*" + text.toStdString() + "*");
}

void MainDialog::TitleSwitchCommand() {
    if (jobs_->Running()) return;
    const int item = ui_->titleBox->currentIndex();
    if (item < 0) return;
    bool ok = false;
    const int titleIndex = ui_->titleBox->itemData(item).toInt(&ok);
    if (!ok || titleIndex == data_.currentTitle) return;
    SwitchTitle(titleIndex);
}

ConvertOutcome MainDialog::ConvertSelectedActor() {
    if (jobs_->Running()) return ConvertOutcome::kIgnored;
    const ConvertSources sources{&data_.store, &data_.materials, &data_.rigs, data_.ready};
    // A copy: the dialogs the conversion opens run the event loop.
    const ActorLine* selected = SelectedLine();
    const ActorLine line = selected != nullptr ? *selected : ActorLine{};
    ConvertChoices choices;
    choices.chooseFileName = chooseFileName;
    choices.chooseRig = chooseRig;
    return ConvertCommand(sources, selected != nullptr ? &line : nullptr, choices);
}

void MainDialog::RenderPreview() {
    if (preview_ != nullptr) preview_->Render();
}

}  // namespace tarvox
