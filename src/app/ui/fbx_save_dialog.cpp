/*
 * Runs Qt's save dialog and turns the choice into a path and a format. The selected name filter
 * stands for the format throughout: it is set from the caller's format, decides the default
 * suffix, and is mapped back at the end. The caller's variables are written only after the dialog
 * is accepted with a path that is not empty.
 */
#include "app/ui/fbx_save_dialog.h"

#include <QFile>
#include <QFileDialog>

namespace tarvox {

namespace {

const QString kFbxFilter = QStringLiteral("FBX (*.fbx)");
const QString kGlbFilter = QStringLiteral("glTF binary (*.glb)");

QString SuffixOf(const QString& filter) { return filter == kGlbFilter ? QStringLiteral("glb") : QStringLiteral("fbx"); }

}  // namespace

bool ChooseOutputFileName(QWidget* owner, std::string& fileName, OutputFormat& format, const std::string& folder) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({kFbxFilter, kGlbFilter});
    const QString initial = format == OutputFormat::kGlb ? kGlbFilter : kFbxFilter;
    dialog.selectNameFilter(initial);
    dialog.setDefaultSuffix(SuffixOf(initial));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) { dialog.setDefaultSuffix(SuffixOf(filter)); });
    // The folder goes first: an absolute fileName brings its own directory, which then wins.
    if (!folder.empty()) dialog.setDirectory(QFile::decodeName(folder.c_str()));
    if (!fileName.empty()) dialog.selectFile(QFile::decodeName(fileName.c_str()));
    if (dialog.exec() != QDialog::Accepted) return false;
    // The extension a name typed without one gets is added as the chosen files are read: the
    // filter selected at the end decides it.
    dialog.setDefaultSuffix(SuffixOf(dialog.selectedNameFilter()));
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return false;
    fileName = QFile::encodeName(chosen.front()).toStdString();
    // The filter decides, not the extension: a.glb typed under the FBX filter keeps its name and
    // gives kFbx.
    format = dialog.selectedNameFilter() == kGlbFilter ? OutputFormat::kGlb : OutputFormat::kFbx;
    return true;
}

bool ChooseFbxFileName(QWidget* owner, std::string& fileName) {
    OutputFormat format = OutputFormat::kFbx;
    return ChooseOutputFileName(owner, fileName, format);
}

}  // namespace tarvox
