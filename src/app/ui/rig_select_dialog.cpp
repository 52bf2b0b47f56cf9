/*
 * Shows the rig candidates as a list and turns the picked row back into an index into the caller's
 * vector. OnOk stores that index before it closes the dialog, and ChooseRigWithDialog reads it
 * once exec returns.
 */
#include "app/ui/rig_select_dialog.h"

#include <QListWidgetItem>

#include "ui_rig_select.h"

namespace tarvox {

RigSelectDialog::RigSelectDialog(const std::vector<RigCandidate>& candidates, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::RigSelectDialog>()) {
    ui_->setupUi(this);
    // Appended in candidate order, which is also the order the catalog holds them in.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const RigCandidate& candidate = candidates[i];
        // A candidate without a name gets an empty row rather than being left out, so it can still
        // be picked.
        auto* item = new QListWidgetItem(candidate.hasName ? QString::fromUtf8(candidate.name.c_str()) : QString());
        // The index travels with the item: picking the third candidate returns 2, whatever its
        // text.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<qulonglong>(i)));
        ui_->candidateList->addItem(item);
    }
    connect(ui_->okButton, &QPushButton::clicked, this, &RigSelectDialog::OnOk);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

RigSelectDialog::~RigSelectDialog() = default;

void RigSelectDialog::OnOk() {
    const QList<QListWidgetItem*> selected = ui_->candidateList->selectedItems();
    // OK with nothing selected leaves the dialog open.
    if (selected.isEmpty()) return;
    chosen_ = static_cast<std::size_t>(selected.front()->data(Qt::UserRole).toULongLong());
    accept();
}

RigChoice ChooseRigWithDialog(QWidget* owner, const std::vector<RigCandidate>& candidates) {
    RigSelectDialog dialog(candidates, owner);
    RigChoice choice;
    // On cancel the choice keeps the state it was constructed with.
    if (dialog.exec() == QDialog::Accepted && dialog.Chosen()) {
        choice.kind = RigChoice::kChosen;
        choice.index = *dialog.Chosen();
    }
    return choice;
}

}  // namespace tarvox
