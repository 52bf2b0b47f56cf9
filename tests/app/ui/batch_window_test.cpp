// Converting several actors from the window: extended selection, one folder, the work in the
// background with a determinate progress and a Cancel, one question about existing files, and
// the rig question asked once for actors that fit the same skeletons.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>

#include "app/convert_title.h"
#include "app/log.h"
#include "app/ui/main_dialog.h"
#include "app/ui/rig_select_dialog.h"
#include "app/ui/ui_test_support.h"
#include "foundation/thread_pool.h"
#include "gamedata/pack_test_support.h"

namespace tarvox {
namespace {

namespace fs = std::filesystem;
using uitest::WaitUntil;

// More actors than the batch has lanes, however many cores there are: the cancel test holds
// each lane at its first actor until Cancel, and needs actors that are left to start.
int Copies() { return std::max(60, static_cast<int>(ThreadPool::Shared().Lanes())); }

// Reads in binary so the bytes compare as they lie on disk. A file that can't be opened gives an
// empty string, so the comparisons with "old" or the FBX header come out false instead of
// throwing.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A title of many actors: the Knight and its copies, and two actors that borrow between the
// same two skeletons.
class BatchWindowTest : public ::testing::Test {
  protected:
    // Builds a whole title on disk, starts the window on it and waits for the load. The digest
    // file holds the install folder's path, which is how Initialize finds the packs. A fatal
    // assertion here ends SetUp and the test's body is skipped, though TearDown still runs.
    void SetUp() override {
        std::map<std::string, std::string> entries = exporttest::StandardEntries();
        // std::map::merge moves over the entries whose names are not there yet; on a clash the
        // standard entry stays.
        entries.merge(exporttest::BorrowerEntries());
        // The same bytes under a second name, so both borrowers fit the same skeletons. The test
        // that expects one rig question for two borrowers rests on this.
        entries["Borrower2.adr"] = entries["Borrower.adr"];
        for (int i = 0, copies = Copies(); i < copies; ++i) {
            // Pads numbers below 10 to two digits: 0 gives Copy00.adr, 12 gives Copy12.adr, 100
            // gives Copy100.adr. Tests name Copy00 and Copy01 outright, so the padding has to
            // stay.
            const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
            entries["Copy" + number + ".adr"] = entries["Knight.adr"];
        }
        const fs::path install = fs::path(root_.Path()) / "install" / "Corvane";
        const fs::path digests = fs::path(root_.Path()) / "userdata" / "Brannoch" / "Digests";
        fs::create_directories(install / "Resources" / "Assets");
        fs::create_directories(digests);
        // The temporary stream closes at the end of the statement, so the path is on disk before
        // Initialize reads it.
        std::ofstream(digests / "Corvane.loc", std::ios::binary) << install.string();
        std::string error;
        ASSERT_TRUE(exporttest::WritePack(entries, (install / "Resources" / "Assets").string(), error)) << error;
        out_ = root_.File("out");
        fs::create_directories(out_);

        // The window works on the fixture's own data_ and preview_, which lets tests look at them
        // directly. Both must outlive it.
        dialog_ = std::make_unique<MainDialog>(data_, uitest::FakePreviewFactory(preview_));
        dialog_->show();
        ASSERT_TRUE(dialog_->Initialize(root_.File("userdata")));
        // Initialize returns while the title is still loading. Without this wait the list would be
        // empty and a conversion would meet a running job.
        ASSERT_TRUE(WaitForJob());
        ASSERT_TRUE(data_.ready);
        // Stands in for the folder dialog, which would block the test. It answers with out_ and
        // counts the questions, so a test can check that a batch asks once however many actors it
        // has.
        dialog_->chooseFolder = [this](std::string& folder) {
            ++foldersAsked_;
            folder = out_;
            return true;
        };
        // By default a question about existing files is a failure, since the output folder starts
        // empty. Answering Cancel keeps an unexpected question from replacing anything. The test
        // about existing files puts its own answer here.
        dialog_->chooseExisting = [](std::size_t, std::size_t) {
            ADD_FAILURE() << "no file existed";
            return ExistingFilesAnswer::kCancel;
        };
    }
    // Ends the window, and with it a batch still at work, while data_ and preview_ are alive.
    void TearDown() override { dialog_.reset(); }

    bool WaitForJob() {
        // Runs until the window reports no job. A job's end is handled on the window's thread, so
        // a plain sleep would not do. The result must be checked: false means the wait ran out.
        return WaitUntil([this] { return !dialog_->JobRunning(); });
    }

    QListView* List() const { return dialog_->findChild<QListView*>("actorList"); }
    std::vector<std::string> Log() const { return uitest::LogLines(dialog_->findChild<QListWidget*>("logList")); }
    std::vector<std::string> Actors() const { return uitest::ListLines(List()->model()); }

    // Selects the named actors (and only them).
    void Select(const std::vector<std::string>& names) {
        // The row is the name's position in the listed lines, so this works for whatever order the
        // list sorts into. A missing name ends this helper through ASSERT_NE, but not the test
        // that called it.
        const std::vector<std::string> actors = Actors();
        QItemSelection selection;
        for (const std::string& name : names) {
            const auto at = std::find(actors.begin(), actors.end(), name);
            ASSERT_NE(at, actors.end()) << name;
            const QModelIndex index = List()->model()->index(static_cast<int>(at - actors.begin()), 0);
            selection.select(index, index);
        }
        // One ClearAndSelect for the whole selection replaces the earlier one in a single change,
        // instead of growing it row by row.
        List()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }

    std::vector<std::string> LinesSince(std::size_t first) const {
        const std::vector<std::string> log = Log();
        return std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(first), log.end());
    }

    // Plain file names directly in out_, without folders or what lies in them. A set, because
    // directory order is unspecified.
    std::set<std::string> OutputFiles() const {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(out_))
            if (entry.is_regular_file()) names.insert(entry.path().filename().string());
        return names;
    }

    // Members are destroyed from the last to the first, so the window goes before the preview, the
    // data and the folder it uses. Keep dialog_ below them.
    packtest::ScratchFolder root_;
    std::string out_;
    GameData data_;
    uitest::FakeRenderWindow preview_;
    std::unique_ptr<MainDialog> dialog_;
    int foldersAsked_ = 0;
};

QPushButton* Child(QWidget* parent, const char* name) {
    QPushButton* child = parent->findChild<QPushButton*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Sends the press and the release to the viewport, because item views take mouse events there and
// visualRect is in its coordinates. The release carries NoButton as the held buttons, as the left
// one is already up by then.
void Click(QAbstractItemView* view, int row, Qt::KeyboardModifiers modifiers) {
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QCoreApplication::sendEvent(view->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        modifiers);
    QCoreApplication::sendEvent(view->viewport(), &release);
}

std::set<int> SelectedRows(const QAbstractItemView* view) {
    std::set<int> rows;
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes()) rows.insert(index.row());
    return rows;
}

TEST_F(BatchWindowTest, TheListTakesShiftAndControlClicksAndSelectAll) {
    QListView* list = List();
    Click(list, 0, Qt::NoModifier);
    Click(list, 2, Qt::ControlModifier);
    // Shift extends from row 2, the last one clicked, to row 5 and keeps row 0 from before, which
    // gives 0, 2, 3, 4, 5. The Ctrl click on row 3 below then takes that row out again.
    Click(list, 5, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(list), (std::set<int>{0, 2, 3, 4, 5}));
    Click(list, 3, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(list), (std::set<int>{0, 2, 4, 5}));
    uitest::SendKey(list, QEvent::KeyPress, Qt::Key_A, QString(), false);  // a plain A is not Ctrl+A
    // Ctrl+A carries the control character 1 as its text, as a keyboard would send it.
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QCoreApplication::sendEvent(list, &selectAll);
    EXPECT_EQ(SelectedRows(list).size(), Actors().size());
    EXPECT_EQ(dialog_->SelectedLines().size(), Actors().size());
}

TEST_F(BatchWindowTest, SeveralActorsGoIntoOneFolderWithALinePerActorAndASummary) {
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QCoreApplication::sendEvent(List(), &selectAll);
    const std::size_t total = Actors().size();
    // The copies plus Knight, Borrower and Borrower2: with 60 copies, 63 actors.
    ASSERT_EQ(total, Copies() + 3u);
    int rigAsked = 0;
    std::string progressText;
    QPushButton* cancel = dialog_->findChild<QPushButton*>("cancelButton");
    bool cancelShown = false;
    // Called while WaitForJob below runs the event loop. It reads widgets, so it has to run on the
    // window's thread. The progress text and the Cancel button are noted here because both change
    // back once the batch has ended.
    dialog_->chooseBatchRig = [&](const std::string& actor, const std::vector<RigCandidate>& candidates, bool& same) {
        ++rigAsked;
        // Either borrower may get to its question first, so just the start of the name is checked.
        // rfind with position 0 can match nowhere but at the beginning.
        EXPECT_EQ(actor.rfind("Borrower", 0), 0u) << actor;
        EXPECT_EQ(candidates.size(), 2u);
        progressText = dialog_->findChild<QProgressBar*>("progressBar")->text().toStdString();
        cancelShown = cancel->isVisible() && cancel->isEnabled();
        same = true;  // the other borrower fits the same two skeletons: it is not asked
        return RigChoice{RigChoice::kChosen, 1};
    };
    const std::size_t logged = Log().size();
    Child(dialog_.get(), "convertButton")->click();
    // Checked before the event loop runs again, so the batch's end cannot have been handled yet.
    EXPECT_TRUE(dialog_->JobRunning()) << "the conversions run in the background";
    ASSERT_TRUE(WaitForJob());
    EXPECT_EQ(foldersAsked_, 1);
    EXPECT_EQ(rigAsked, 1);
    EXPECT_TRUE(cancelShown);
    EXPECT_FALSE(cancel->isVisible()) << "Cancel goes with the batch";
    // A determinate bar: "k of N".
    EXPECT_NE(progressText.find(" of " + std::to_string(total)), std::string::npos) << progressText;

    const std::vector<std::string> lines = LinesSince(logged);
    // One line per actor and the summary: 64 lines for 63 actors.
    ASSERT_EQ(lines.size(), total + 1) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines.back(), std::to_string(total) + " converted, 0 failed, 0 textures missing");
    // Actors end in no fixed order, so their lines go into a set and the summary, which is last,
    // is left out. Together with the line count above, finding each actor's line once also rules
    // out a line reported twice.
    const std::set<std::string> reported(lines.begin(), lines.end() - 1);
    for (const std::string& actor : Actors()) {
        // Drops the four characters of ".adr": Copy00.adr becomes Copy00.fbx.
        const std::string file = actor.substr(0, actor.size() - 4) + ".fbx";
        EXPECT_EQ(reported.count("converted " + actor + " -> " + out_ + "/" + file), 1u) << actor;
        EXPECT_TRUE(fs::exists(out_ + "/" + file)) << file;
    }
    const QProgressBar* bar = dialog_->findChild<QProgressBar*>("progressBar");
    EXPECT_EQ(bar->maximum(), 0) << "back to the busy bar of the other jobs";
}

TEST_F(BatchWindowTest, CancelStopsAfterTheStartedActorsAndLeavesNoPartialFile) {
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QCoreApplication::sendEvent(List(), &selectAll);
    const std::size_t total = Actors().size();
    // An actor that ends waits in its report until Cancel is clicked, so however slowly the
    // question reaches the window, the actors that run beside it cannot use up the batch first:
    // until then each lane holds the one actor it started, and the rest are left.
    ASSERT_GT(total, ThreadPool::Shared().Lanes());
    std::mutex lock;
    std::condition_variable clicked;
    bool cancelled = false;
    // SetLogSink hands back the sink it replaces. Setting an empty one first is how the test gets
    // hold of the window's sink, to forward lines to it.
    const LogSink windowSink = SetLogSink({});
    SetLogSink([&](const std::string& line) {
        if (line.rfind("converted ", 0) == 0) {
            // The lock covers the wait alone; the line is forwarded after it is released, so lanes
            // do not hold each other up there. Once cancelled is set the predicate is true at once
            // and later lines pass straight through. The 60 seconds bound the wait if no question
            // ever comes.
            std::unique_lock<std::mutex> guard(lock);
            clicked.wait_for(guard, std::chrono::seconds(60), [&] { return cancelled; });
        }
        windowSink(line);
    });
    // The first borrower's question comes while the first actors run: Cancel then.
    dialog_->chooseBatchRig = [&](const std::string&, const std::vector<RigCandidate>&, bool&) {
        // Cancel must be clicked before the lanes are let go. The other way round, a released lane
        // could start another actor before the batch knows it is cancelled.
        dialog_->findChild<QPushButton*>("cancelButton")->click();
        {
            // The flag changes under the lock, so a lane between testing it and going to sleep
            // cannot miss the notification.
            std::lock_guard<std::mutex> guard(lock);
            cancelled = true;
        }
        clicked.notify_all();
        return RigChoice{RigChoice::kChosen, 0};
    };
    const std::size_t logged = Log().size();
    ASSERT_TRUE(dialog_->ConvertSelectedActors());
    const bool ended = WaitForJob();
    // The window's sink goes back before the assertion below can leave the test. The sink in place
    // refers to local variables, and a line logged after they are gone would reach dead objects.
    SetLogSink(windowSink);
    ASSERT_TRUE(ended);
    const std::vector<std::string> lines = LinesSince(logged);
    ASSERT_FALSE(lines.empty());
    const std::string summary = lines.back();
    EXPECT_NE(summary.find(" not started (cancelled)"), std::string::npos) << summary;
    std::size_t converted = 0;
    // Adds one for each line that starts with "converted ". The summary starts with a number, so
    // it is not counted.
    for (const std::string& line : lines) converted += line.rfind("converted ", 0) == 0 ? 1 : 0;
    EXPECT_GT(converted, 0u);
    EXPECT_LT(converted, total);
    // The summary's number has to agree with the lines: 8 "converted" lines need a summary that
    // begins "8 converted, ".
    EXPECT_EQ(summary.rfind(std::to_string(converted) + " converted, ", 0), 0u) << summary;
    // What is there is whole; nothing half-written is left.
    const std::set<std::string> files = OutputFiles();
    // As many files as reported conversions: a file without its line, or a line without its file,
    // would make the two differ.
    EXPECT_EQ(files.size(), converted);
    for (const std::string& name : files) {
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
        EXPECT_TRUE(ReadText(out_ + "/" + name).rfind("Kaydara FBX Binary", 0) == 0) << name;
    }
}

// Each case converts Copy00 and Copy01 with a Copy00.fbx already there. The table says whether the
// batch starts, whether the old file keeps its text, and which lines are logged.
TEST_F(BatchWindowTest, ExistingFilesAreReplacedSkippedOrLeftAloneAsAnsweredOnce) {
    const struct {
        const char* what;
        ExistingFilesAnswer answer;
        bool started;
        bool kept;  // the existing file keeps its text
        const char* copyLine;
        const char* summary;
    } cases[] = {
        {"replace all", ExistingFilesAnswer::kReplaceAll, true, false, "converted Copy00.adr -> ",
         "2 converted, 0 failed, 0 textures missing"},
        {"skip existing", ExistingFilesAnswer::kSkipExisting, true, true,
         "skipped Copy00.adr: ", "1 converted, 0 failed, 0 textures missing, 1 skipped"},
        {"cancel", ExistingFilesAnswer::kCancel, false, true, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case leaves files behind. Without a fresh folder the next one would find both
        // outputs there and be asked about 2 existing files instead of 1.
        fs::remove_all(out_);
        fs::create_directories(out_);
        std::ofstream(out_ + "/Copy00.fbx") << "old";
        int asked = 0;
        dialog_->chooseExisting = [&](std::size_t existing, std::size_t total) {
            ++asked;
            EXPECT_EQ(existing, 1u);
            EXPECT_EQ(total, 2u);
            return c.answer;
        };
        Select({"Copy00.adr", "Copy01.adr"});
        const std::size_t logged = Log().size();
        EXPECT_EQ(dialog_->ConvertSelectedActors(), c.started);
        ASSERT_TRUE(WaitForJob());
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(ReadText(out_ + "/Copy00.fbx") == "old", c.kept);
        const std::vector<std::string> lines = LinesSince(logged);
        // Cancelling stops the whole batch, so Copy01 is not written either, although nothing
        // stood in its way. copyLine and summary are null in this case, so the loop has to go on
        // before they are used.
        if (!c.started) {
            EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
            EXPECT_FALSE(fs::exists(out_ + "/Copy01.fbx"));
            continue;
        }
        // Two actors and the summary. A skipped actor gets a line as well: "skipped Copy00.adr: ",
        // then Copy01's, then the summary ending in "1 skipped".
        ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
        EXPECT_EQ(lines.back(), c.summary);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind(c.copyLine, 0) == 0;
        })) << ::testing::PrintToString(lines);
        EXPECT_TRUE(fs::exists(out_ + "/Copy01.fbx"));
    }
}

TEST_F(BatchWindowTest, ACancelledFolderChoiceStartsNothing) {
    Select({"Copy00.adr", "Copy01.adr"});
    // Returning false is what a cancelled folder dialog does. No job, no log line and no file may
    // follow.
    dialog_->chooseFolder = [](std::string&) { return false; };
    const std::size_t logged = Log().size();
    EXPECT_FALSE(dialog_->ConvertSelectedActors());
    EXPECT_FALSE(dialog_->JobRunning());
    EXPECT_EQ(Log().size(), logged);
    EXPECT_TRUE(OutputFiles().empty());
}

// Answers the next "Rig select" dialog: "Convert without skeleton" when `without`, else Cancel.
void AnswerRigDialog(bool without, int triesLeft = 500) {
    // The rig dialog blocks the command that opens it, so the answer is queued beforehand and runs
    // inside the dialog's own event loop. It looks every 10 ms, for about 5 seconds with 500
    // tries.
    QTimer::singleShot(10, [without, triesLeft] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<RigSelectDialog*>(widget);
            // topLevelWidgets also lists hidden windows, so a dialog that is not on screen is
            // passed over.
            if (dialog == nullptr || !dialog->isVisible()) continue;
            EXPECT_EQ(dialog->findChild<QLabel*>("actorLabel")->text().toStdString(), "Borrower.adr");
            dialog->findChild<QPushButton*>(without ? "withoutButton" : "cancelButton")->click();
            return;
        }
        if (triesLeft > 0) AnswerRigDialog(without, triesLeft - 1);
    });
}

TEST_F(BatchWindowTest, TheRigDialogConvertsWithoutSkeletonOrCancelsWithNothingWritten) {
    Select({"Borrower.adr"});
    const std::string path = out_ + "/borrower.fbx";
    int saveAsked = 0;
    dialog_->chooseFileName = [&](std::string& fileName) {
        ++saveAsked;
        fileName = path;
        return true;
    };
    std::size_t logged = Log().size();
    // Must come before the call below, which does not return until the dialog is answered.
    AnswerRigDialog(true);
    EXPECT_EQ(dialog_->ConvertSelectedActor(), ConvertOutcome::kWritten);
    EXPECT_EQ(saveAsked, 1);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(LinesSince(logged), std::vector<std::string>{"converted Borrower.adr -> " + path});

    // The first run's file goes, so that the check after the second run tells whether Cancel wrote
    // anything.
    fs::remove(path);
    logged = Log().size();
    AnswerRigDialog(false);
    // Cancel in the rig dialog gives kStopped; a cancelled file name gives kCancelled. saveAsked
    // counts over both runs, so staying at 1 means the second never got to the save dialog.
    EXPECT_EQ(dialog_->ConvertSelectedActor(), ConvertOutcome::kStopped);
    EXPECT_EQ(saveAsked, 1) << "Cancel ends the command before the save dialog";
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(OutputFiles().empty());
    EXPECT_TRUE(LinesSince(logged).empty());
}

TEST_F(BatchWindowTest, ClosingDuringABatchWaitsForTheStartedActorsOnly) {
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QCoreApplication::sendEvent(List(), &selectAll);
    // The window goes while a conversion waits for its rig question.
    dialog_->chooseBatchRig = [&](const std::string&, const std::vector<RigCandidate>&, bool&) {
        // Closes the window from inside the question, while the batch still waits for the answer;
        // kStop then ends that actor.
        dialog_->close();
        return RigChoice{RigChoice::kStop, 0};
    };
    ASSERT_TRUE(dialog_->ConvertSelectedActors());
    ASSERT_TRUE(WaitUntil([this] { return !dialog_->isVisible(); }));
    dialog_.reset();  // returns once the started actors are done
    for (const std::string& name : OutputFiles()) EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    // A full batch would leave Copies() + 3 files, 63 with 60 copies. Fewer shows that closing did
    // not wait for the whole selection.
    EXPECT_LT(OutputFiles().size(), static_cast<std::size_t>(Copies() + 3));
}

}  // namespace
}  // namespace tarvox
