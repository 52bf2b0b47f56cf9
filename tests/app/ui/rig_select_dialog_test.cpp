// The "Rig select" dialog: the candidates in their order, OK only with a selection, and every
// other way out meaning no skeleton.
#include "app/ui/rig_select_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "app/ui/ui_test_support.h"

namespace tarvox {
namespace {

std::vector<RigCandidate> TwoCandidates() {
    RigCandidate named;
    named.name = "Combat";
    named.hasName = true;
    named.rigName = "Knight_Rig";
    RigCandidate unnamed;
    unnamed.rigName = "Second_Rig";
    return {named, unnamed};
}

template <class T>
T* Child(const QWidget& dialog, const char* name) {
    T* child = dialog.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

TEST(RigSelectDialog, ListsTheCandidatesInTheirOrder) {
    RigSelectDialog dialog(TwoCandidates());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Rig select");
    EXPECT_EQ(Child<QLabel>(dialog, "promptLabel")->text().toStdString(), "Select rig to use for:");
    EXPECT_EQ(Child<QLabel>(dialog, "actorLabel")->text().toStdString(), "Static");
    EXPECT_EQ(uitest::LogLines(Child<QListWidget>(dialog, "candidateList")), (std::vector<std::string>{"Combat", ""}));
}

struct EndCase {
    const char* name;
    int selectRow;  // -1 for none
    std::function<void(RigSelectDialog&)> end;
    bool stillOpen;
    int result;
    std::optional<std::size_t> chosen;
};

TEST(RigSelectDialog, OkNeedsASelectionAndEveryOtherWayOutChoosesNothing) {
    auto ok = [](RigSelectDialog& d) { Child<QPushButton>(d, "okButton")->click(); };
    auto cancel = [](RigSelectDialog& d) { Child<QPushButton>(d, "cancelButton")->click(); };
    auto escape = [](RigSelectDialog& d) { uitest::SendKey(&d, QEvent::KeyPress, Qt::Key_Escape, QString()); };
    auto close = [](RigSelectDialog& d) { d.close(); };
    const std::vector<EndCase> cases = {
        {"OK without a selection", -1, ok, true, QDialog::Rejected, std::nullopt},
        {"OK on the second line", 1, ok, false, QDialog::Accepted, 1},
        {"OK on the first line", 0, ok, false, QDialog::Accepted, 0},
        {"Cancel with a selection", 0, cancel, false, QDialog::Rejected, std::nullopt},
        {"Escape", 1, escape, false, QDialog::Rejected, std::nullopt},
        {"closing", 1, close, false, QDialog::Rejected, std::nullopt},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        RigSelectDialog dialog(TwoCandidates());
        dialog.show();
        if (c.selectRow >= 0) Child<QListWidget>(dialog, "candidateList")->setCurrentRow(c.selectRow);
        c.end(dialog);
        EXPECT_EQ(dialog.isVisible(), c.stillOpen);
        if (!c.stillOpen) {
            EXPECT_EQ(dialog.result(), c.result);
        }
        EXPECT_EQ(dialog.Chosen(), c.chosen);
    }
}

// Answers the modal dialog once it shows: selects `row` (none when negative) and presses OK,
// or Cancel when `row` is negative. The answer is bounded: it gives up after a few seconds,
// cancelling whatever dialog it finds.
void AnswerRigDialog(int row, int triesLeft = 500) {
    QTimer::singleShot(10, [row, triesLeft] {
        RigSelectDialog* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<RigSelectDialog*>(widget); candidate && candidate->isVisible())
                dialog = candidate;
        if (dialog == nullptr) {
            if (triesLeft > 0) AnswerRigDialog(row, triesLeft - 1);
            return;
        }
        if (row < 0) {
            dialog->reject();
            return;
        }
        dialog->findChild<QListWidget*>("candidateList")->setCurrentRow(row);
        dialog->findChild<QPushButton*>("okButton")->click();
    });
}

TEST(RigSelectDialog, TheModalChoiceIsTheChosenCandidateOrNoSkeleton) {
    QWidget owner;
    owner.show();
    AnswerRigDialog(1);
    RigChoice choice = ChooseRigWithDialog(&owner, TwoCandidates());
    EXPECT_EQ(choice.kind, RigChoice::kChosen);
    EXPECT_EQ(choice.index, 1u);

    AnswerRigDialog(-1);
    choice = ChooseRigWithDialog(&owner, TwoCandidates());
    EXPECT_EQ(choice.kind, RigChoice::kDeclined);
}

}  // namespace
}  // namespace tarvox
