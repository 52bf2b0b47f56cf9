/*
 * Runs a modal save dialog and converts between Qt's strings and the file system's encoding on the
 * way in and out.
 */
#include "app/ui/fbx_save_dialog.h"

#include <QFile>
#include <QFileDialog>

namespace tarvox {

bool ChooseFbxFileName(QWidget* owner, std::string& fileName) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("FBX (*.fbx)"));
    dialog.setDefaultSuffix(QStringLiteral("fbx"));
    if (!fileName.empty()) dialog.selectFile(QFile::decodeName(fileName.c_str()));
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    // An accepted dialog without a usable path counts as cancelled, so fileName is written only
    // once there is a path to put in it.
    if (chosen.isEmpty() || chosen.front().isEmpty()) return false;
    fileName = QFile::encodeName(chosen.front()).toStdString();
    return true;
}

}  // namespace tarvox
