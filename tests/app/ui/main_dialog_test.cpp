// The main window on the demo title: start-up with discovery and the title load, the search,
// the title switch, selecting an actor and converting it, and leaving while a job runs.
#include "app/ui/main_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "app/log.h"
#include "app/ui/actor_list_model.h"
#include "app/ui/fbx_save_dialog.h"
#include "app/ui/redraw_timer.h"
#include "app/ui/ui_test_support.h"
#include "app/ui/window_process.h"
#include "gamedata/gamedata.h"
#include "gamedata/pack_test_support.h"
#include "gltf/glb_validator_run.h"
#include "platform/known_folder.h"
#include "titlegen/demo_content.h"

namespace tarvox {
namespace {

using uitest::LogLines;
using uitest::WaitUntil;

// In the order the list shows them. Tests compare the whole list with this and also take rows from
// it: row 1 is Hero.adr.
const std::vector<std::string> kDemoActors = {"Guard.adr", "Hero.adr", "Hero_Crimson.adr", "Lantern.adr",
                                              "Supply_Crate.adr"};

// XDG_DATA_HOME set for the scope, as it was afterwards.
class ScopedDataHome {
  public:
    // Changes the environment of the whole process, so keep the scope short. The old value is
    // copied, because setenv may invalidate the pointer getenv gave.
    explicit ScopedDataHome(const std::string& folder) {
        if (const char* old = std::getenv("XDG_DATA_HOME")) previous_ = old;
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    // An empty optional means the variable was not set at all, which differs from set to nothing,
    // so it is removed again rather than set to "".
    ~ScopedDataHome() {
        if (previous_)
            setenv("XDG_DATA_HOME", previous_->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

  private:
    std::optional<std::string> previous_;
};

// The demo title on disk and a shown window that has not been initialized. Each test calls
// Initialize itself or through StartOnDemo, so it can choose the data folder or prepare controls
// first.
class MainDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(titlegen::WriteDemoInstall(root_.Path(), error)) << error;
        dialog_ = std::make_unique<MainDialog>(data_, uitest::FakePreviewFactory(preview_));
        dialog_->show();
    }
    void TearDown() override { dialog_.reset(); }

    // Finds a control by type and object name; one with the right name but another type counts as
    // missing. A miss is recorded as a failure and null is returned, so the test goes on.
    template <class T>
    T* Child(const char* name) const {
        T* child = dialog_->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // The seven controls a job locks, in the order it locks them.
    std::vector<QWidget*> LockedControls() const {
        // The second entry is the first widget inside previewHost, which is the preview itself.
        // Until there is a preview that entry is null, and AllEnabled is false whichever state is
        // asked for.
        return {Child<QListView>("actorList"),       Child<QWidget>("previewHost")->findChild<QWidget*>(),
                Child<QLineEdit>("searchField"),     Child<QComboBox>("titleBox"),
                Child<QPushButton>("convertButton"), Child<QPushButton>("searchButton"),
                Child<QPushButton>("switchButton")};
    }
    // True when every control is in the asked state. With some on and some off both
    // AllEnabled(true) and AllEnabled(false) are false, so one is not the opposite of the other.
    bool AllEnabled(bool enabled) const {
        for (QWidget* control : LockedControls())
            if (control == nullptr || control->isEnabled() != enabled) return false;
        return true;
    }
    bool IndicatorsShown() const {
        // isHidden asks whether the widget itself was hidden, whatever state the window around it
        // is in.
        return !Child<QProgressBar>("progressBar")->isHidden() && !Child<QLabel>("statusText")->isHidden();
    }

    // Shortcuts of the window act while it is the active one.
    bool MakeActive() {
        // Activation goes through the window system and may take effect later, so the result has
        // to be waited for. A shortcut sent before that might do nothing.
        dialog_->activateWindow();
        QApplication::setActiveWindow(dialog_.get());
        return WaitUntil([this] { return dialog_->isActiveWindow(); }, 5000);
    }

    // Where the demo's second title, which has no packs, is looked for.
    std::string SkarnAssets() const { return root_.File("install") + "/Skarn Test/Resources/Assets"; }

    // The status says so and the bar stands still, empty.
    void ExpectNoTitleState() const {
        EXPECT_TRUE(IndicatorsShown());
        EXPECT_EQ(Child<QLabel>("statusText")->text().toStdString(), "No installed title found");
        const QProgressBar* bar = Child<QProgressBar>("progressBar");
        // Qt shows a moving busy bar when minimum and maximum are both 0, so a still bar needs a
        // real range. The value at the minimum makes it empty.
        EXPECT_GT(bar->maximum(), bar->minimum()) << "a busy bar moves";
        EXPECT_EQ(bar->value(), bar->minimum());
    }

    bool WaitForJob() {
        // The job's end is handled in the event loop. A job whose thread has finished still counts
        // as running until this wait lets the window take notice.
        return WaitUntil([this] { return !dialog_->JobRunning(); });
    }

    // Loads the demo's first title and waits for it. The assertions here leave just this helper,
    // so tests call it inside ASSERT_NO_FATAL_FAILURE to stop as well.
    void StartOnDemo() {
        ASSERT_TRUE(dialog_->Initialize(root_.File("userdata")));
        ASSERT_TRUE(WaitForJob());
        ASSERT_EQ(data_.currentTitle, 0);
    }

    std::vector<std::string> Actors() const { return uitest::ListLines(Child<QListView>("actorList")->model()); }
    // Hides the logging function of the same name inside the tests, which is why one of them
    // writes tarvox::Log to log a line.
    std::vector<std::string> Log() const { return LogLines(Child<QListWidget>("logList")); }

    // Makes the line current, which in this list selects it too and so runs what the window does
    // on a selection. The row comes from the name's place in the shown list, so a narrowed list
    // works as well.
    void SelectActor(const std::string& name) {
        QListView* list = Child<QListView>("actorList");
        const std::vector<std::string> actors = Actors();
        const auto at = std::find(actors.begin(), actors.end(), name);
        ASSERT_NE(at, actors.end()) << name;
        list->setCurrentIndex(list->model()->index(static_cast<int>(at - actors.begin()), 0));
    }

    // The window is declared last and so destroyed first, before the data and the preview it uses.
    // Tests also read data_ after ending the window themselves.
    packtest::ScratchFolder root_;
    GameData data_;
    uitest::FakeRenderWindow preview_;
    std::unique_ptr<MainDialog> dialog_;
};

TEST_F(MainDialogTest, StartsOnTheFirstTitleFoundInTheUsersDataFolder) {
    // Text from before the load, to show that loading a title clears the search field.
    Child<QLineEdit>("searchField")->setText("left over");
    {
        // The variable matters just while UserDataFolder looks the folder up; the scope puts it
        // back right after Initialize.
        ScopedDataHome home(root_.File("userdata"));
        ASSERT_TRUE(dialog_->Initialize(UserDataFolder()));
    }
    // The load has started, and the controls were locked before its thread could run.
    EXPECT_TRUE(dialog_->JobRunning());
    EXPECT_TRUE(AllEnabled(false));
    EXPECT_TRUE(IndicatorsShown());
    EXPECT_EQ(Child<QLabel>("statusText")->text().toStdString(), "Initializing game data");
    // Two jobs must not run at once, so the second start is refused with false instead of being
    // queued.
    EXPECT_FALSE(dialog_->StartFullListing()) << "a second job while one runs";
    // The preview is set up once, with the address of the very store the window loads into.
    EXPECT_EQ(preview_.initializedWith, std::vector<const AssetStore*>{&data_.store});

    ASSERT_TRUE(WaitForJob());
    EXPECT_TRUE(AllEnabled(true));
    EXPECT_FALSE(IndicatorsShown());
    EXPECT_EQ(Actors(), kDemoActors);
    EXPECT_TRUE(Child<QLineEdit>("searchField")->text().isEmpty());
    EXPECT_EQ(data_.currentTitle, 0);
    EXPECT_TRUE(data_.ready);

    const std::vector<std::string> log = Log();
    // Two lines from discovery and three from the load. The "Found" lines end in a path that
    // differs from run to run, so just their start is checked.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].rfind("Found game \"Corvane\" at ", 0), 0u) << log[0];
    EXPECT_EQ(log[1].rfind("Found game \"Skarn Test\" at ", 0), 0u) << log[1];
    EXPECT_EQ(std::vector<std::string>(log.begin() + 2, log.end()),
              (std::vector<std::string>{"Initializing game data for Corvane", "Loaded assets for Corvane",
                                        "Loaded materials_3.xml."}));

    QComboBox* titles = Child<QComboBox>("titleBox");
    ASSERT_EQ(titles->count(), 2);
    EXPECT_EQ(titles->itemText(0).toStdString(), "Corvane");
    EXPECT_EQ(titles->itemData(0).toInt(), 0);
    EXPECT_EQ(titles->itemText(1).toStdString(), "Skarn Test");
    // The item's data is the title's index in the title table, not its row: Skarn Test stands in
    // row 1 but is title 5. A switch has to go by the data.
    EXPECT_EQ(titles->itemData(1).toInt(), 5);
    EXPECT_EQ(titles->currentIndex(), 0);
}

TEST_F(MainDialogTest, WithoutAKnownFolderNothingIsSearchedOrLoaded) {
    // An empty folder means the user's data folder is not known, and Initialize says false before
    // it makes a preview. A folder that exists without any title in it gives true instead.
    EXPECT_FALSE(dialog_->Initialize(""));
    EXPECT_FALSE(dialog_->JobRunning());
    EXPECT_TRUE(preview_.initializedWith.empty());
    EXPECT_EQ(dialog_->Preview(), nullptr);
    EXPECT_EQ(Child<QComboBox>("titleBox")->count(), 0);
    EXPECT_TRUE(Log().empty());
    ExpectNoTitleState();
}

TEST_F(MainDialogTest, ATitleBoxOutOfSpaceEndsDiscoveryWithoutALoad) {
    // A combo box ignores items past its maximum count, so Corvane fits and Skarn Test does not.
    // Discovery then ends without loading even the title that did fit.
    Child<QComboBox>("titleBox")->setMaxCount(1);
    ASSERT_TRUE(dialog_->Initialize(root_.File("userdata")));
    EXPECT_FALSE(dialog_->JobRunning());
    EXPECT_EQ(uitest::ListLines(Child<QComboBox>("titleBox")->model()), std::vector<std::string>{"Corvane"});
    // Each title found is logged before the box is asked to take it.
    EXPECT_EQ(Log().size(), 2u);
    // -1 stands for no title loaded; 0 would be Corvane.
    EXPECT_EQ(data_.currentTitle, -1);
}

// Records the keys that reach an object, and lets them on.
class KeyRecorder : public QObject {
  public:
    // Meant for the window: Qt offers a key that a control ignores to its parent, so what is
    // recorded here is what the field let through. A filter goes away with its object, so a
    // recorder per loop step starts empty.
    explicit KeyRecorder(QObject* target) { target->installEventFilter(this); }

    std::vector<int> keys;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            keys.push_back(static_cast<const QKeyEvent*>(event)->key());
        // False lets the event go on to its target; true would swallow it and change what is being
        // tested.
        return false;
    }
};

struct SearchCase {
    std::string text;
    bool withEnter;  // else the search button
    std::vector<std::string> actors;
    // Empty for a search with an empty field, which lists all actors and logs nothing.
    std::optional<std::string> logged;
};

// Runs each search through Enter or the button and expects the same of both: a job, the matching
// actors, the field's text kept. "CRATE" finding Supply_Crate.adr shows that case does not matter.
TEST_F(MainDialogTest, SearchListsTheActorsMatchingTheFieldOrAllOfThem) {
    ASSERT_NO_FATAL_FAILURE(StartOnDemo());
    const std::vector<SearchCase> cases = {
        {"hero", true, {"Hero.adr", "Hero_Crimson.adr"}, "Search = hero"}, {"", false, kDemoActors, std::nullopt},
        {"CRATE", false, {"Supply_Crate.adr"}, "Search = CRATE"},          {"", true, kDemoActors, std::nullopt},
        {"nothing like it", true, {}, "Search = nothing like it"},
    };
    QLineEdit* field = Child<QLineEdit>("searchField");
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.text + (c.withEnter ? " with Enter" : " with the button"));
        field->setText(QString::fromStdString(c.text));
        const std::size_t logged = Log().size();
        if (c.withEnter) {
            // Counts the field's own signals. A line edit that received Enter would emit both, so
            // zero shows the key was taken before it got there.
            int returns = 0;
            int finished = 0;
            const QMetaObject::Connection onReturn =
                QObject::connect(field, &QLineEdit::returnPressed, [&returns] { ++returns; });
            const QMetaObject::Connection onFinish =
                QObject::connect(field, &QLineEdit::editingFinished, [&finished] { ++finished; });
            KeyRecorder window(dialog_.get());
            uitest::SendKey(field, QEvent::KeyPress, Qt::Key_Return, "\r");
            // Pressing Enter neither searches nor reaches the field, which would end its edit,
            // nor the window around it.
            EXPECT_FALSE(dialog_->JobRunning());
            EXPECT_EQ(returns, 0);
            EXPECT_EQ(finished, 0);
            // The search starts when the key comes up, not when it goes down.
            uitest::SendKey(field, QEvent::KeyRelease, Qt::Key_Return, "\r");
            EXPECT_EQ(returns, 0);
            EXPECT_TRUE(window.keys.empty()) << window.keys.front();
            // The lambdas refer to counters that end with this block, while the field lives on.
            // Left connected, a later signal would write to variables that are gone.
            QObject::disconnect(onReturn);
            QObject::disconnect(onFinish);
        } else {
            Child<QPushButton>("searchButton")->click();
        }
        EXPECT_TRUE(dialog_->JobRunning());
        EXPECT_EQ(Child<QLabel>("statusText")->text().toStdString(), "Listing files...");
        ASSERT_TRUE(WaitForJob());
        EXPECT_EQ(Actors(), c.actors);
        EXPECT_EQ(field->text().toStdString(), c.text);
        const std::vector<std::string> log = Log();
        // The lines this search added; the earlier ones belong to the start or to the cases
        // before.
        std::vector<std::string> added(log.begin() + static_cast<std::ptrdiff_t>(logged), log.end());
        EXPECT_EQ(added, c.logged ? std::vector<std::string>{*c.logged} : std::vector<std::string>{});
    }
}

TEST_F(MainDialogTest, HeldEnterSearchesOnceAndOtherKeysReachTheField) {
    ASSERT_NO_FATAL_FAILURE(StartOnDemo());
    QLineEdit* field = Child<QLineEdit>("searchField");
    field->setFocus();
    uitest::SendKey(field, QEvent::KeyPress, Qt::Key_L, "l");
    EXPECT_EQ(field->text().toStdString(), "l");
    // The last argument marks the event as an auto-repeat. Holding a key sends such releases over
    // and over, and each would start a search if it were not ignored.
    uitest::SendKey(field, QEvent::KeyRelease, Qt::Key_Return, "\r", true);
    EXPECT_FALSE(dialog_->JobRunning()) << "a repeated release is not the key coming up";
    uitest::SendKey(field, QEvent::KeyRelease, Qt::Key_Return, "\r");
    EXPECT_TRUE(dialog_->JobRunning());
    ASSERT_TRUE(WaitForJob());
    // A single "l" matches inside names too: Lantern, and Supply_Crate through "Supply". The other
    // three names have no l.
    EXPECT_EQ(Actors(), (std::vector<std::string>{"Lantern.adr", "Supply_Crate.adr"}));
    EXPECT_EQ(Log().back(), "Search = l");
}

struct LockedKeyCase {
    std::string name;
    QEvent::Type type;
    int key;
    const char* text;
    bool passedOn;  // to the window around the field
};

// No job runs here; the field is just disabled, so JobRunning staying false shows that Enter
// started nothing. Keys with a character, Enter among them, end at the field, while an arrow key
// goes on to the window.
TEST_F(MainDialogTest, ALockedSearchFieldLetsNoCharacterOnAndDoesNotSearch) {
    ASSERT_NO_FATAL_FAILURE(StartOnDemo());
    const std::vector<LockedKeyCase> cases = {
        {"a character", QEvent::KeyPress, Qt::Key_X, "x", false},
        {"Enter pressed", QEvent::KeyPress, Qt::Key_Return, "\r", false},
        {"Enter released", QEvent::KeyRelease, Qt::Key_Return, "\r", false},
        {"a key without a character", QEvent::KeyPress, Qt::Key_Left, "", true},
    };
    QLineEdit* field = Child<QLineEdit>("searchField");
    field->setText("hero");
    field->setEnabled(false);  // as a job leaves it
    const std::size_t logged = Log().size();
    for (const LockedKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeyRecorder window(dialog_.get());
        uitest::SendKey(field, c.type, c.key, c.text);
        EXPECT_EQ(!window.keys.empty(), c.passedOn);
        EXPECT_EQ(field->text().toStdString(), "hero");
        EXPECT_FALSE(dialog_->JobRunning());
        EXPECT_EQ(Log().size(), logged);
    }
}

struct FocusCase {
    std::string name;
    const char* focused;   // the control with the focus when the job starts
    bool byEnter;          // else a click on the search button
    const char* movedTo;   // where the user puts the focus while the job runs, if anywhere
    const char* expected;  // the control with the focus after the job
};

// A job disables the controls, and Qt takes the focus from a control that is disabled. The window
// therefore has to put it back afterwards, unless the user has moved it meanwhile or it was on a
// control the job does not lock.
TEST_F(MainDialogTest, TheFocusGoesBackWhereItWasWhenAJobEnds) {
    ASSERT_NO_FATAL_FAILURE(StartOnDemo());
    const std::vector<FocusCase> cases = {
        {"search field, Enter", "searchField", true, nullptr, "searchField"},
        {"search button, click", "searchButton", false, nullptr, "searchButton"},
        {"moved by the user meanwhile", "searchField", true, "infoField", "infoField"},
        {"a control the job leaves alone", "logList", false, nullptr, "logList"},
    };
    QLineEdit* field = Child<QLineEdit>("searchField");
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText("hero");
        Child<QWidget>(c.focused)->setFocus();
        ASSERT_EQ(dialog_->focusWidget(), Child<QWidget>(c.focused));
        if (c.byEnter) {
            uitest::SendKey(field, QEvent::KeyPress, Qt::Key_Return, "\r");
            uitest::SendKey(field, QEvent::KeyRelease, Qt::Key_Return, "\r");
        } else {
            // click() from code does not move the focus as a mouse press would, so the control
            // focused above keeps it until the job starts.
            Child<QPushButton>("searchButton")->click();
        }
        ASSERT_TRUE(dialog_->JobRunning());
        // infoField stays enabled during a job, so it can take the focus; the job's end must then
        // leave it there.
        if (c.movedTo != nullptr) Child<QWidget>(c.movedTo)->setFocus();
        ASSERT_TRUE(WaitForJob());
        EXPECT_EQ(dialog_->focusWidget(), Child<QWidget>(c.expected))
            << (dialog_->focusWidget() != nullptr ? dialog_->focusWidget()->objectName().toStdString() : "none");
    }

    // After a search by Enter the user types on into the field.
    field->setFocus();
    // The release alone starts the search, so no press is needed before it.
    uitest::SendKey(field, QEvent::KeyRelease, Qt::Key_Return, "\r");
    ASSERT_TRUE(WaitForJob());
    ASSERT_NE(dialog_->focusWidget(), nullptr);
    // Sent to whatever has the focus, as a keyboard does. The "s" ends up behind "hero" only if
    // the focus came back with the cursor still at the end.
    uitest::SendKey(dialog_->focusWidget(), QEvent::KeyPress, Qt::Key_S, "s");
    EXPECT_EQ(field->text().toStdString(), "heros");
}

TEST_F(MainDialogTest, SwitchingToTheLoadedTitleDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartOnDemo());
    const std::size_t logged = Log().size();
    Child<QComboBox>("titleBox")->setCurrentIndex(0);
    // Title 0 is loaded and ready, so the switch stops before it empties the list or logs a line.
    Child<QPushButton>("switchButton")->click();
    EXPECT_FALSE(dialog_->JobRunning());
    EXPECT_EQ(Log().size(), logged);
    EXPECT_EQ(Actors(), kDemoActors);
    EXPECT_TRUE(data_.ready);
}

TEST_F(MainDialogTest, SwitchingToATitleOutsideTheTableChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartOnDemo());
    SelectActor("Hero.adr");
    const std::size_t logged = Log().size();
    // One past the last valid index and one before the first. Either must be refused before the
    // switch empties anything, which is why the list, the selection and ready are all checked
    // after it.
    for (const int titleIndex : {kGameTitleCount, -1}) {
        SCOPED_TRACE(titleIndex);
        dialog_->SwitchTitle(titleIndex);
        EXPECT_FALSE(dialog_->JobRunning());
        // SwitchTitle and StartTitleLoad each refuse a bad index, so calling the load directly is
        // covered as well.
        EXPECT_FALSE(dialog_->StartTitleLoad(titleIndex));
        EXPECT_FALSE(dialog_->JobRunning());
        EXPECT_EQ(data_.currentTitle, 0);
        EXPECT_TRUE(data_.ready);
        EXPECT_EQ(Actors(), kDemoActors);
        EXPECT_EQ(Log().size(), logged);
        std::string name;
        EXPECT_TRUE(dialog_->GetSelectedActorName(name));
        EXPECT_EQ(name, "Hero.adr");
    }
}

struct CommandCase {
    std::string name;
    std::function<void(MainDialog&)> run;
};

// A job reads the title's packs unlocked: a command that slipped in while it runs (a queued
// click, a call from elsewhere) must neither empty the title's data under it nor start anything.
TEST_F(MainDialogTest, CommandsDoNothingWhileAJobRuns) {
    ASSERT_NO_FATAL_FAILURE(StartOnDemo());
    int asked = 0;
    // Both choosers just count. The count must stay 0, because a question shown during a job would
    // mean that the convert command had begun.
    dialog_->chooseFileName = [&asked](std::string&) {
        ++asked;
        return false;
    };
    dialog_->chooseRig = [&asked](const std::vector<RigCandidate>&) {
        ++asked;
        return RigChoice{RigChoice::kDeclined, 0};
    };
    const std::vector<CommandCase> cases = {
        {"switch to another title", [](MainDialog& d) { d.SwitchTitle(5); }},
        {"switch to the loaded title", [](MainDialog& d) { d.SwitchTitle(0); }},
        {"title switch command", [](MainDialog& d) { d.TitleSwitchCommand(); }},
        {"search command", [](MainDialog& d) { d.SearchCommand(); }},
        {"convert", [](MainDialog& d) { EXPECT_EQ(d.ConvertSelectedActor(), ConvertOutcome::kIgnored); }},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Prepared anew for each case, since the listing replaces the rows and with them the
        // selection. Search text and another title are set so that a command that did get through
        // would show: a shorter list, a log line or another title.
        SelectActor("Hero.adr");
        Child<QLineEdit>("searchField")->setText("hero");
        Child<QComboBox>("titleBox")->setCurrentIndex(1);
        const std::size_t logged = Log().size();
        // The job's end waits for the event loop, so it runs until the wait below whatever its
        // thread has done by then.
        ASSERT_TRUE(dialog_->StartFilteredListing("*"));  // lists all afresh
        c.run(*dialog_);
        EXPECT_EQ(data_.currentTitle, 0);
        EXPECT_TRUE(data_.ready);
        EXPECT_EQ(asked, 0);
        ASSERT_TRUE(WaitForJob());
        EXPECT_FALSE(dialog_->JobRunning()) << "nothing was started after the job";
        EXPECT_EQ(data_.currentTitle, 0);
        EXPECT_TRUE(data_.ready);
        // The "*" listing gives all actors. A search for "hero" that slipped in would have left
        // two.
        EXPECT_EQ(Actors(), kDemoActors);
        EXPECT_EQ(Log().size(), logged);
        // Still the one set-up from the start.
        EXPECT_EQ(preview_.initializedWith.size(), 1u);
    }
}

TEST_F(MainDialogTest, ATitleWithoutPacksLogsItsFailureAndCanBeLeftAgain) {
    ASSERT_NO_FATAL_FAILURE(StartOnDemo());
    SelectActor("Hero.adr");
    std::size_t logged = Log().size();
    Child<QComboBox>("titleBox")->setCurrentIndex(1);
    Child<QPushButton>("switchButton")->click();
    EXPECT_TRUE(dialog_->JobRunning());
    // Checked before the event loop runs again, so it is the switch itself that empties the list
    // and not the job's end.
    EXPECT_TRUE(Actors().empty()) << "the switch empties the list before the load";
    ASSERT_TRUE(WaitForJob());
    std::vector<std::string> log = Log();
    EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(logged), log.end()),
              (std::vector<std::string>{"Initializing game data for Skarn Test", "Loaded assets for Skarn Test",
                                        "Failed to read materials_3.xml.", "No packs found in " + SkarnAssets()}));
    // A failed load leaves no title current. That is what lets the same title be chosen again
    // below instead of counting as already loaded.
    EXPECT_EQ(data_.currentTitle, -1);
    EXPECT_FALSE(data_.ready);
    EXPECT_TRUE(Actors().empty());
    EXPECT_TRUE(AllEnabled(true));

    // The failed title is not the loaded one: choosing it again loads it again.
    logged = Log().size();
    Child<QPushButton>("switchButton")->click();
    ASSERT_TRUE(WaitForJob());
    // The second try logs the same four lines: two of progress, the missing materials and the
    // missing packs.
    EXPECT_EQ(Log().size(), logged + 4);

    Child<QComboBox>("titleBox")->setCurrentIndex(0);
    Child<QPushButton>("switchButton")->click();
    ASSERT_TRUE(WaitForJob());
    EXPECT_EQ(data_.currentTitle, 0);
    EXPECT_EQ(Actors(), kDemoActors);
}

TEST_F(MainDialogTest, SelectingAnActorShowsItInThePreviewAndItsDescription) {
    ASSERT_NO_FATAL_FAILURE(StartOnDemo());
    SelectActor("Hero_Crimson.adr");
    EXPECT_EQ(preview_.loaded, std::vector<std::string>{"Hero_Crimson.adr"});
    // The preview gets the materials the window loaded, by address, and not some copy of them.
    EXPECT_EQ(preview_.loadedWith, &data_.materials);
    EXPECT_EQ(Child<QPlainTextEdit>("infoField")->toPlainText().toStdString(), "Model of Hero_Crimson.adr");
    std::string name;
    EXPECT_TRUE(dialog_->GetSelectedActorName(name));
    EXPECT_EQ(name, "Hero_Crimson.adr");
}

TEST_F(MainDialogTest, SelectingALineWhileNoTitleIsLoadedDoesNothing) {
    // A folder without digests: Initialize succeeds but finds no title, so there is no job to wait
    // for.
    ASSERT_TRUE(dialog_->Initialize(root_.File("nobody")));  // no digests: no title, no job
    EXPECT_FALSE(dialog_->JobRunning());
    ActorListModel* model = qobject_cast<ActorListModel*>(Child<QListView>("actorList")->model());
    ASSERT_NE(model, nullptr);
    PackEntry entry;
    // Put straight into the model, since without a title no listing can bring a line. Selecting it
    // must then stop at the missing title: no preview, no name and no conversion.
    model->AddLines({ActorLine{"Hero.adr", &entry}});
    SelectActor("Hero.adr");
    EXPECT_TRUE(preview_.loaded.empty());
    std::string name;
    EXPECT_FALSE(dialog_->GetSelectedActorName(name));
    EXPECT_EQ(dialog_->ConvertSelectedActor(), ConvertOutcome::kIgnored);
    EXPECT_TRUE(Log().empty());
}

// Reads just as many bytes as the prefix has. A missing or shorter file makes the read fail and
// gives false, so a truncated file does not pass.
bool StartsWith(const std::string& path, const std::string& prefix) {
    std::ifstream in(path, std::ios::binary);
    std::string head(prefix.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    return in.good() && head == prefix;
}

TEST_F(MainDialogTest, ConvertLogsTheFileWrittenOrWhyNotAndNothingWhenCancelled) {
    ASSERT_NO_FATAL_FAILURE(StartOnDemo());
    const std::string written = root_.File("hero.fbx");
    std::string answer = written;
    int asked = 0;
    bool cancel = false;
    // Refers to answer and cancel, so the steps below change its reply by setting them: first a
    // good path, then one that can't be written, then a cancel.
    dialog_->chooseFileName = [&](std::string& fileName) {
        ++asked;
        if (cancel) return false;
        fileName = answer;
        return true;
    };

    EXPECT_EQ(dialog_->ConvertSelectedActor(), ConvertOutcome::kIgnored) << "no actor selected";
    EXPECT_EQ(asked, 0);

    SelectActor("Hero.adr");
    std::size_t logged = Log().size();
    ::testing::internal::CaptureStdout();
    // A single conversion is done when click() returns, unlike a batch, so file and log can be
    // checked without waiting.
    Child<QPushButton>("convertButton")->click();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(StartsWith(written, "Kaydara FBX Binary")) << written;
    ASSERT_EQ(Log().size(), logged + 1);
    EXPECT_EQ(Log().back(), "converted Hero.adr -> " + written);
    // The exporter's own lines stay on standard output.
    EXPECT_EQ(printed.rfind("FBX file format version ", 0), 0u) << printed;

    // A place no file can be made (below a plain file): the writer's reason, with the path.
    std::ofstream(root_.File("plain")) << "not a folder";
    // "plain" is a file, so no folder of that name can hold hero.fbx. Opening it fails for any
    // user, which removed write permission would not ensure.
    const std::string locked = root_.File("plain") + "/hero.fbx";
    answer = locked;
    logged = Log().size();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(dialog_->ConvertSelectedActor(), ConvertOutcome::kWriteFailed);
    const std::string failurePrinted = ::testing::internal::GetCapturedStdout();
    ASSERT_GT(Log().size(), logged);
    // The lines before it, if any, are about the textures that could not go with it.
    for (std::size_t i = logged; i + 1 < Log().size(); ++i)
        EXPECT_EQ(Log()[i].rfind("converted", 0), std::string::npos);
    // The reason comes last and names the actor and the path that failed.
    EXPECT_EQ(Log().back().rfind("failed Hero.adr: ", 0), 0u) << Log().back();
    EXPECT_NE(Log().back().find(locked), std::string::npos) << Log().back();
    EXPECT_NE(failurePrinted.find("Call to FbxExporter::Initialize() failed."), std::string::npos) << failurePrinted;

    // The first conversion's file goes, so the check after the cancel tells whether that run wrote
    // one.
    std::filesystem::remove(written);
    cancel = true;
    logged = Log().size();
    EXPECT_EQ(dialog_->ConvertSelectedActor(), ConvertOutcome::kCancelled);
    // The good path, the failing one and the cancelled one. The first call, with no actor
    // selected, returned kIgnored before asking.
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(std::filesystem::exists(written));
    EXPECT_EQ(Log().size(), logged);
}

TEST_F(MainDialogTest, ConvertAsksTheRigChooserForAnActorThatBorrowsBetweenSeveral) {
    ASSERT_NO_FATAL_FAILURE(StartOnDemo());
    std::vector<std::string> offered;
    dialog_->chooseRig = [&](const std::vector<RigCandidate>& candidates) {
        for (const RigCandidate& candidate : candidates) offered.push_back(candidate.rigName);
        // Declining a rig does not end the command: it goes on to the file name, whose cancel
        // gives kCancelled. Had the rig question ended it, the result would be kStopped.
        return RigChoice{RigChoice::kDeclined, 0};
    };
    dialog_->chooseFileName = [](std::string&) { return false; };
    SelectActor("Guard.adr");
    EXPECT_EQ(dialog_->ConvertSelectedActor(), ConvertOutcome::kCancelled);
    // One skeleton would leave nothing to choose, so the question makes sense from two candidates
    // up.
    EXPECT_GE(offered.size(), 2u);
}

TEST_F(MainDialogTest, WithNoInstalledTitleTheStatusSaysSoOverAStillBar) {
    packtest::ScratchFolder nobody;
    // The folder is known but holds nothing, so Initialize returns true and still ends in the same
    // state as with no folder.
    ASSERT_TRUE(dialog_->Initialize(nobody.Path()));
    EXPECT_FALSE(dialog_->JobRunning());
    EXPECT_EQ(Child<QComboBox>("titleBox")->count(), 0);
    ExpectNoTitleState();
}

TEST_F(MainDialogTest, ATitleSwitchEmptiesThePreviewAndTheInfoField) {
    ASSERT_NO_FATAL_FAILURE(StartOnDemo());
    SelectActor("Hero.adr");
    ASSERT_FALSE(Child<QPlainTextEdit>("infoField")->toPlainText().isEmpty());
    // Counted from here, since earlier steps may have unloaded the preview too; the switch must
    // add exactly one.
    const int unloads = preview_.unloads;
    Child<QComboBox>("titleBox")->setCurrentIndex(1);
    Child<QPushButton>("switchButton")->click();
    EXPECT_EQ(preview_.unloads, unloads + 1) << "the pane no longer shows the other title's model";
    EXPECT_TRUE(Child<QPlainTextEdit>("infoField")->toPlainText().isEmpty());
    // The load the switch started runs out before the test ends.
    ASSERT_TRUE(WaitForJob());
}

TEST_F(MainDialogTest, LogLinesShowWholeOnHoverAndCopyWithControlC) {
    ASSERT_NO_FATAL_FAILURE(StartOnDemo());
    // 409 characters, far more than a row can show, so the full text has to come from the tooltip
    // and the clipboard.
    const std::string longLine = "Search = " + std::string(400, 'x');
    // Passed through "%s" so that the text is not read as a format itself.
    tarvox::Log("%s", longLine.c_str());
    QListWidget* log = Child<QListWidget>("logList");
    ASSERT_GE(log->count(), 3);
    const int last = log->count() - 1;
    EXPECT_EQ(log->item(last)->toolTip().toStdString(), longLine);
    log->clearSelection();
    // The last row is selected before the first, yet row 0 must come first in the copied text: the
    // order is the list's, not that of the clicks.
    log->item(last)->setSelected(true);
    log->item(0)->setSelected(true);
    ASSERT_TRUE(MakeActive());
    log->setFocus();
    // Emptied first, so text left over from before cannot make the checks below pass.
    QApplication::clipboard()->clear();
    uitest::PressKey(log, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    ASSERT_FALSE(QApplication::clipboard()->text().isEmpty());
    // Each copied line ends with a line break, the last one too.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              log->item(0)->text().toStdString() + "\n" + longLine + "\n");
}

TEST_F(MainDialogTest, KeysPreviewSearchAndConvert) {
    ASSERT_NO_FATAL_FAILURE(StartOnDemo());
    QListView* list = Child<QListView>("actorList");
    // Moving the current line without selecting it, then Enter: the preview shows it.
    list->setFocus();
    // NoUpdate moves the current row and leaves the selection empty. Enter goes by the selection,
    // so it must not load anything yet.
    list->selectionModel()->setCurrentIndex(list->model()->index(1, 0), QItemSelectionModel::NoUpdate);
    const std::size_t loads = preview_.loaded.size();
    uitest::SendKey(list, QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(preview_.loaded.size(), loads) << "nothing is selected yet";
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    // Selecting the row may load the preview by itself. Counting again after it makes sure that
    // the one extra load below comes from Enter.
    const std::size_t selectedLoads = preview_.loaded.size();
    uitest::SendKey(list, QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(preview_.loaded.size(), selectedLoads + 1);
    EXPECT_EQ(preview_.loaded.back(), kDemoActors[1]);

    ASSERT_TRUE(MakeActive());
    uitest::PressKey(list, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(dialog_->focusWidget(), Child<QLineEdit>("searchField"));

    int asked = 0;
    dialog_->chooseFileName = [&](std::string&) {
        ++asked;
        return false;
    };
    // Row 1 is still selected though the focus has moved to the search field, so the shortcut gets
    // as far as asking for a file name.
    uitest::PressKey(list, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
}

TEST_F(MainDialogTest, TheWindowRemembersItsPlaceTheFolderAndTheConversionChoices) {
    ASSERT_NO_FATAL_FAILURE(StartOnDemo());
    dialog_->resize(1000, 640);
    Child<QCheckBox>("exportTexturesBox")->setChecked(false);
    const std::string folder = root_.File("outputs");
    std::filesystem::create_directories(folder);
    dialog_->chooseFileName = [&](std::string& fileName) {
        // The chooser hands back nothing but a name, so the extension picks the format: .fbx gave
        // an FBX file in the test above, .glb gives glTF here. The format stored in the settings
        // follows it.
        fileName = folder + "/hero.glb";
        return true;
    };
    SelectActor("Hero.adr");
    ::testing::internal::CaptureStdout();
    dialog_->ConvertSelectedActor();
    ::testing::internal::GetCapturedStdout();
    // Has the written file checked by a glTF validator, as its mere existence would say little
    // about its content.
    const gltftest::ValidatorRun run = gltftest::RunValidator(folder + "/hero.glb");
    EXPECT_TRUE(gltftest::ValidatorPassed(run)) << run.output;
    // The size the window really has, which may differ from the one asked for if its layout or the
    // screen limits it.
    const QSize size = dialog_->size();
    // The first window must be gone before the second is made, so that whatever the second knows
    // came through the stored settings.
    dialog_.reset();

    MainDialog again(data_, uitest::FakePreviewFactory(preview_));
    EXPECT_EQ(again.size(), size);
    EXPECT_FALSE(again.findChild<QCheckBox*>("exportTexturesBox")->isChecked());
    EXPECT_EQ(QSettings().value("convert/format").toString().toStdString(), "glb");
    EXPECT_EQ(QSettings().value("convert/lastFolder").toString().toStdString(), folder);
    // Textures back on for the tests that follow.
    again.findChild<QCheckBox*>("exportTexturesBox")->setChecked(true);
}

// A close request from the window system while the rig dialog or the save dialog is open: the
// dialog ends as by its Cancel and the window closes.
TEST_F(MainDialogTest, ACloseRequestDuringAModalDialogClosesTheWindow) {
    ASSERT_NO_FATAL_FAILURE(StartOnDemo());
    // The rig dialog first, then the save dialog. Guard.adr borrows between several skeletons and
    // brings up the first; Hero.adr goes straight to the second.
    for (const bool saveDialog : {false, true}) {
        SCOPED_TRACE(saveDialog ? "save dialog" : "rig dialog");
        // The pass before has closed the window, so it is shown again. The id is read after that.
        dialog_->show();
        ASSERT_TRUE(WaitUntil([this] { return dialog_->isVisible(); }, 5000));
        const std::uint32_t window = static_cast<std::uint32_t>(dialog_->winId());
        SelectActor(saveDialog ? "Hero.adr" : "Guard.adr");
        const std::string path = root_.File("closed.fbx");
        OutputFormat format = OutputFormat::kFbx;
        if (saveDialog)
            dialog_->chooseFileName = [this, &format](std::string& fileName) {
                // Opens the real save dialog in place of a canned answer, since the close request
                // needs a dialog on screen to end.
                return ChooseOutputFileName(dialog_.get(), fileName, format);
            };
        // The request comes once the dialog is up. Should it go unheeded, the dialog is ended
        // after a while (and the window stays shown), so that the test fails rather than hangs.
        QTimer::singleShot(200, [window] { EXPECT_TRUE(uitest::SendCloseRequest(window)); });
        bool heeded = true;
        // Local to the pass, so it is stopped when the pass ends and cannot reject a dialog of the
        // next one.
        QTimer fallback;
        fallback.setSingleShot(true);
        QObject::connect(&fallback, &QTimer::timeout, [&heeded] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                heeded = false;
                modal->reject();
            }
        });
        fallback.start(10000);
        const ConvertOutcome outcome = dialog_->ConvertSelectedActor();
        EXPECT_TRUE(heeded) << "the close request did not end the dialog";
        // The same outcomes as with a Cancel click: kCancelled from the save dialog, kStopped from
        // the rig dialog.
        EXPECT_EQ(outcome, saveDialog ? ConvertOutcome::kCancelled : ConvertOutcome::kStopped);
        EXPECT_TRUE(WaitUntil([this] { return !dialog_->isVisible(); }, 5000)) << "the window is still shown";
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST_F(MainDialogTest, ClosingWhileAJobRunsWaitsForIt) {
    ASSERT_TRUE(dialog_->Initialize(root_.File("userdata")));
    ASSERT_TRUE(dialog_->JobRunning());
    // No event loop runs between the start and this line, so the destructor itself has to wait for
    // the load's thread. If it did not, the thread would go on with a window that is gone.
    dialog_.reset();
    // The load finished into the data, which the window no longer shows.
    EXPECT_EQ(data_.currentTitle, 0);
    EXPECT_TRUE(data_.ready);
    // The one left is the fixture's own; a higher count would mean that the window kept its
    // reference.
    EXPECT_EQ(preview_.references, 1) << "the window gave its reference back";
    // What the job queued for the window went with it.
    QCoreApplication::processEvents();
}

TEST_F(MainDialogTest, TheRedrawTimerDrawsThePreview) {
    // No title is needed: Initialize makes the preview even when it finds none, and without a job
    // nothing else is going on.
    ASSERT_TRUE(dialog_->Initialize(root_.File("nobody")));
    RedrawClock clock(0);
    RedrawTimer timer(clock, [this] { dialog_->RenderPreview(); });
    timer.Start();
    // Two draws, not one, show that the timer goes on after its first tick.
    EXPECT_TRUE(WaitUntil([this] { return preview_.renders >= 2; }));
}

}  // namespace
}  // namespace tarvox
