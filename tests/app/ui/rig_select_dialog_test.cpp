// The "Rig select" dialog: the actor and the candidates in their order, OK only with a
// selection, "Convert without skeleton" going on without one, and every other way out ending
// the conversion.
#include "app/ui/rig_select_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "app/ui/ui_test_support.h"

namespace tarvox {
namespace {

// The two candidates differ on purpose: the first has both a name and a rig name, the second only
// a rig name with hasName left alone. A test that mixes up the two rows, or the two kinds of name,
// therefore fails.
std::vector<RigCandidate> TwoCandidates() {
    RigCandidate named;
    named.name = "Combat";
    named.hasName = true;
    named.rigName = "Knight_Rig";
    RigCandidate unnamed;
    unnamed.rigName = "Second_Rig";
    return {named, unnamed};
}

// Both the object name and the widget type must match: findChild returns null for a right name on
// another class. The expectation then prints the name looked for, so a renamed child shows up
// directly in the test output.
template <class T>
T* Child(const QWidget& dialog, const char* name) {
    T* child = dialog.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

TEST(RigSelectDialog, NamesTheActorAndListsTheCandidatesInTheirOrder) {
    RigSelectDialog dialog("Borrower.adr", TwoCandidates());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Rig select");
    EXPECT_EQ(Child<QLabel>(dialog, "promptLabel")->text().toStdString(), "Select rig to use for:");
    EXPECT_EQ(Child<QLabel>(dialog, "actorLabel")->text().toStdString(), "Borrower.adr");
    EXPECT_EQ(Child<QPushButton>(dialog, "withoutButton")->text().toStdString(), "Convert without skeleton");
    EXPECT_EQ(Child<QPushButton>(dialog, "cancelButton")->text().toStdString(), "Cancel");
    // isHidden() is used because this dialog is never shown: isVisible() would be false for every
    // child, while isHidden() is true only for one hidden explicitly. The box stays hidden since
    // the constructor call asks for no batch choice.
    EXPECT_TRUE(Child<QCheckBox>(dialog, "sameChoiceBox")->isHidden());
    // The unnamed candidate keeps its row as an empty line; its rig name "Second_Rig" does not
    // take the place of the name. Rows and candidate indices thus stay in step.
    EXPECT_EQ(uitest::LogLines(Child<QListWidget>(dialog, "candidateList")), (std::vector<std::string>{"Combat", ""}));
}

// One way out of the dialog and what must hold afterwards. `result` alone cannot tell the outcomes
// apart, since choosing a rig and declining one both end as Accepted; `chosen` and `kind` make the
// difference.
struct EndCase {
    const char* name;
    int selectRow;  // -1 for none
    std::function<void(RigSelectDialog&)> end;
    // When true, the test skips `result`, which means nothing until the dialog has ended.
    bool stillOpen;
    int result;
    std::optional<std::size_t> chosen;
    RigChoice::Kind kind;
};

TEST(RigSelectDialog, OkNeedsASelectionAndEveryOtherWayOutChoosesNothing) {
    auto ok = [](RigSelectDialog& d) { Child<QPushButton>(d, "okButton")->click(); };
    auto cancel = [](RigSelectDialog& d) { Child<QPushButton>(d, "cancelButton")->click(); };
    // The key event is delivered synchronously, so the dialog has handled Escape by the time the
    // lambda returns and no event loop has to run.
    auto escape = [](RigSelectDialog& d) { uitest::SendKey(&d, QEvent::KeyPress, Qt::Key_Escape, QString()); };
    auto close = [](RigSelectDialog& d) { d.close(); };
    auto without = [](RigSelectDialog& d) { Child<QPushButton>(d, "withoutButton")->click(); };
    const std::vector<EndCase> cases = {
        {"OK without a selection", -1, ok, true, QDialog::Rejected, std::nullopt, RigChoice::kStop},
        {"OK on the second line", 1, ok, false, QDialog::Accepted, 1, RigChoice::kChosen},
        {"OK on the first line", 0, ok, false, QDialog::Accepted, 0, RigChoice::kChosen},
        {"without skeleton, with a selection", 0, without, false, QDialog::Accepted, std::nullopt,
         RigChoice::kDeclined},
        {"Cancel with a selection", 0, cancel, false, QDialog::Rejected, std::nullopt, RigChoice::kStop},
        {"Escape", 1, escape, false, QDialog::Rejected, std::nullopt, RigChoice::kStop},
        {"closing", 1, close, false, QDialog::Rejected, std::nullopt, RigChoice::kStop},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so that no selection or result carries over from the one
        // before.
        RigSelectDialog dialog("Borrower.adr", TwoCandidates());
        dialog.show();
        // With -1 the list is left as the dialog set it up, so the first case also proves that no
        // row is selected at the start.
        if (c.selectRow >= 0) Child<QListWidget>(dialog, "candidateList")->setCurrentRow(c.selectRow);
        c.end(dialog);
        EXPECT_EQ(dialog.isVisible(), c.stillOpen);
        if (!c.stillOpen) {
            EXPECT_EQ(dialog.result(), c.result);
        }
        // Checked for the open dialog too: pressing OK without a selection must leave no choice
        // behind, and the kind must still read kStop.
        EXPECT_EQ(dialog.Chosen(), c.chosen);
        EXPECT_EQ(dialog.Choice().kind, c.kind);
    }
}

// Answers the modal dialog once it shows: selects `row` and presses OK, or when `row` is
// negative Cancel (-1) or "Convert without skeleton" (-2), ticking the check box first when
// asked. The answer is bounded: it gives up after a few seconds.
void AnswerRigDialog(int row, bool same = false, int triesLeft = 500) {
    // The modal call blocks in its own event loop, so the answer has to be queued before that call
    // and runs inside it. The values are captured by copy because this function has returned by
    // then. With 500 tries left and 10 ms between looks, it gives up after about 5 seconds.
    QTimer::singleShot(10, [row, same, triesLeft] {
        RigSelectDialog* dialog = nullptr;
        // The dialog is created inside ChooseRigWithDialog, so the test has no pointer to it and
        // searches the application's top-level widgets. The visibility check passes over a dialog
        // that is not showing yet.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<RigSelectDialog*>(widget); candidate && candidate->isVisible())
                dialog = candidate;
        if (dialog == nullptr) {
            if (triesLeft > 0) AnswerRigDialog(row, same, triesLeft - 1);
            return;
        }
        // Ticked before any answer is given, because each answer below ends the dialog.
        if (same) dialog->findChild<QCheckBox*>("sameChoiceBox")->setChecked(true);
        if (row == -1) {
            // Ends the dialog through its slot; the click on the Cancel button itself is covered
            // by the case table above.
            dialog->reject();
            return;
        }
        if (row == -2) {
            dialog->findChild<QPushButton*>("withoutButton")->click();
            return;
        }
        dialog->findChild<QListWidget*>("candidateList")->setCurrentRow(row);
        dialog->findChild<QPushButton*>("okButton")->click();
    });
}

// Each AnswerRigDialog call serves one dialog and is queued just before the call it answers.
TEST(RigSelectDialog, TheModalChoiceIsACandidateNoSkeletonOrTheEnd) {
    QWidget owner;
    owner.show();
    AnswerRigDialog(1);
    RigChoice choice = ChooseRigWithDialog(&owner, "Borrower.adr", TwoCandidates());
    EXPECT_EQ(choice.kind, RigChoice::kChosen);
    EXPECT_EQ(choice.index, 1u);

    AnswerRigDialog(-2);
    EXPECT_EQ(ChooseRigWithDialog(&owner, "Borrower.adr", TwoCandidates()).kind, RigChoice::kDeclined);
    AnswerRigDialog(-1);
    EXPECT_EQ(ChooseRigWithDialog(&owner, "Borrower.adr", TwoCandidates()).kind, RigChoice::kStop);

    // In a batch the check box is offered and its state comes back.
    bool same = false;
    AnswerRigDialog(0, true);
    // Passing `&same` is what offers the check box; the calls above leave it out. `same` starts as
    // false, so a true value afterwards can only have come from the dialog.
    choice = ChooseRigWithDialog(&owner, "Borrower.adr", TwoCandidates(), &same);
    EXPECT_EQ(choice.kind, RigChoice::kChosen);
    EXPECT_TRUE(same);
}

}  // namespace
}  // namespace tarvox
