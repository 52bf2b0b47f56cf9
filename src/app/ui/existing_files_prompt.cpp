/*
 * Runs a message box with three buttons of its own and maps the one clicked to the answer;
 * whatever is neither of the two accepting buttons counts as cancel, so files are replaced only
 * when that button is chosen.
 */
#include "app/ui/existing_files_prompt.h"

#include <QMessageBox>
#include <QPushButton>

namespace tarvox {

ExistingFilesAnswer AskAboutExistingFiles(QWidget* owner, std::size_t existing, std::size_t total) {
    QMessageBox box(owner);
    box.setObjectName(QStringLiteral("existingFilesPrompt"));
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(QStringLiteral("Files exist"));
    box.setText(QStringLiteral("%1 of the %2 files to write exist already in the folder.")
                    .arg(static_cast<qulonglong>(existing))
                    .arg(static_cast<qulonglong>(total)));
    // Replacing and skipping share AcceptRole, so the role cannot tell them apart; the pointers
    // are kept to compare with clickedButton().
    QPushButton* replace = box.addButton(QStringLiteral("Replace all"), QMessageBox::AcceptRole);
    QPushButton* skip = box.addButton(QStringLiteral("Skip existing"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    replace->setObjectName(QStringLiteral("replaceAllButton"));
    skip->setObjectName(QStringLiteral("skipExistingButton"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Enter takes skipping, so a hasty key press does not choose replacement.
    box.setDefaultButton(skip);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == replace) return ExistingFilesAnswer::kReplaceAll;
    if (box.clickedButton() == skip) return ExistingFilesAnswer::kSkipExisting;
    return ExistingFilesAnswer::kCancel;
}

}  // namespace tarvox
