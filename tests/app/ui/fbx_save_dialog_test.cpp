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
    // Queued before the modal call and run by the dialog's own event loop. The answer is moved
    // from one timer to the next, and the lambda has to be mutable for its capture to be moved
    // out.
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
        // Not shown yet: look again in 10 ms with one try fewer.
        AnswerSaveDialog(std::move(answer), triesLeft - 1);
    });
}

TEST(FbxSaveDialog, AsksForAnFbxFileAndAddsTheExtension) {
    packtest::ScratchFolder folder;
    QWidget owner;
    owner.show();
    // Just tells that the answer ran. The dialog is gone once the call returns, so the pointer is
    // compared with null and not followed.
    QFileDialog* seen = nullptr;
    AnswerSaveDialog([&](QFileDialog& dialog) {
        seen = &dialog;
        EXPECT_EQ(dialog.parentWidget(), &owner);
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.nameFilters(), (QStringList{"FBX (*.fbx)", "glTF binary (*.glb)"}));
        EXPECT_EQ(dialog.selectedNameFilter(), "FBX (*.fbx)");
        EXPECT_EQ(dialog.defaultSuffix(), "fbx");
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite)) << "asks before replacing";
        // Typed without an extension; the expected hero.fbx comes from the default suffix.
        dialog.selectFile(QString::fromStdString(folder.File("hero")));
        // accept is protected in QFileDialog but public and virtual in QDialog, so calling it
        // through the base still runs the file dialog's own version.
        static_cast<QDialog&>(dialog).accept();  // as the Save button does
    });
    std::string fileName;
    ASSERT_TRUE(ChooseFbxFileName(&owner, fileName));
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(fileName, folder.File("hero.fbx"));
}

TEST(FbxSaveDialog, GltfFilterWritesAGlbFile) {
    struct Case {
        // The format passed in, which decides the filter the dialog opens with. In the second case
        // kGlb goes in, no filter is picked, and "hero" still becomes hero.glb.
        OutputFormat initial;
        const char* pick;  // the filter the user picks, or null to keep the first one
        const char* typed;
        const char* expectFile;
        OutputFormat expectFormat;
    };
    const Case cases[] = {
        {OutputFormat::kFbx, "glTF binary (*.glb)", "hero", "hero.glb", OutputFormat::kGlb},
        {OutputFormat::kGlb, nullptr, "hero", "hero.glb", OutputFormat::kGlb},
        {OutputFormat::kGlb, "FBX (*.fbx)", "hero", "hero.fbx", OutputFormat::kFbx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectFile);
        packtest::ScratchFolder folder;
        QWidget owner;
        owner.show();
        AnswerSaveDialog([&](QFileDialog& dialog) {
            // The filter is picked before the name is typed, as a user would. Starting from kFbx,
            // picking glTF turns "hero" into hero.glb.
            if (c.pick != nullptr) dialog.selectNameFilter(c.pick);
            dialog.selectFile(QString::fromStdString(folder.File(c.typed)));
            static_cast<QDialog&>(dialog).accept();
        });
        std::string fileName;
        OutputFormat format = c.initial;
        // format goes both ways: the starting choice in, the user's choice out.
        ASSERT_TRUE(ChooseOutputFileName(&owner, fileName, format));
        EXPECT_EQ(fileName, folder.File(c.expectFile));
        EXPECT_EQ(format, c.expectFormat);
    }
}

TEST(FbxSaveDialog, OpensInTheFolderWrittenToLast) {
    packtest::ScratchFolder folder;
    QWidget owner;
    owner.show();
    QString opened;
    AnswerSaveDialog([&](QFileDialog& dialog) {
        opened = dialog.directory().absolutePath();
        // A bare name, so it lands in the folder the dialog opened in. The result therefore shows
        // that folder was really used.
        dialog.selectFile(QStringLiteral("hero"));
        static_cast<QDialog&>(dialog).accept();
    });
    std::string fileName;
    OutputFormat format = OutputFormat::kFbx;
    ASSERT_TRUE(ChooseOutputFileName(&owner, fileName, format, folder.Path()));
    EXPECT_EQ(opened.toStdString(), folder.Path());
    EXPECT_EQ(fileName, folder.File("hero.fbx"));
}

TEST(FbxSaveDialog, CancelLeavesTheNameAsItWas) {
    QWidget owner;
    owner.show();
    AnswerSaveDialog([](QFileDialog& dialog) { dialog.reject(); });
    // A name already there must survive a cancel, since callers pass in their own string.
    std::string fileName = "unchanged";
    EXPECT_FALSE(ChooseFbxFileName(&owner, fileName));
    EXPECT_EQ(fileName, "unchanged");
}

}  // namespace
}  // namespace tarvox
