// The save dialog of the conversion: its settings, a name typed without extension, and cancel.
#include "app/ui/fbx_save_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "gamedata/pack_test_support.h"

namespace tarvox {
namespace {

// Runs `answer` on the save dialog once it shows. Bounded: after a few seconds without one,
// whatever file dialog exists is cancelled, so the modal call always returns.
void AnswerSaveDialog(std::function<void(QFileDialog&)> answer, int triesLeft = 500) {
    QTimer::singleShot(10, [answer = std::move(answer), triesLeft]() mutable {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog == nullptr) continue;
            if (dialog->isVisible()) {
                answer(*dialog);
                return;
            }
            if (triesLeft == 0) {
                dialog->reject();
                return;
            }
        }
        AnswerSaveDialog(std::move(answer), triesLeft - 1);
    });
}

TEST(FbxSaveDialog, AsksForAnFbxFileAndAddsTheExtension) {
    packtest::ScratchFolder folder;
    QWidget owner;
    owner.show();
    QFileDialog* seen = nullptr;
    AnswerSaveDialog([&](QFileDialog& dialog) {
        seen = &dialog;
        EXPECT_EQ(dialog.parentWidget(), &owner);
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.nameFilters(), QStringList{"FBX (*.fbx)"});
        EXPECT_EQ(dialog.defaultSuffix(), "fbx");
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite)) << "asks before replacing";
        dialog.selectFile(QString::fromStdString(folder.File("hero")));
        static_cast<QDialog&>(dialog).accept();  // as the Save button does
    });
    std::string fileName;
    ASSERT_TRUE(ChooseFbxFileName(&owner, fileName));
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(fileName, folder.File("hero.fbx"));
}

TEST(FbxSaveDialog, CancelLeavesTheNameAsItWas) {
    QWidget owner;
    owner.show();
    AnswerSaveDialog([](QFileDialog& dialog) { dialog.reject(); });
    std::string fileName = "unchanged";
    EXPECT_FALSE(ChooseFbxFileName(&owner, fileName));
    EXPECT_EQ(fileName, "unchanged");
}

}  // namespace
}  // namespace tarvox
