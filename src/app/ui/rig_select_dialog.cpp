/*
 * Fills the candidate list and turns the way the dialog ends into a RigChoice. The choice starts
 * as kStop and is replaced only by the OK and without-skeleton buttons just before they accept, so
 * any rejection means stop.
 */
#include "app/ui/rig_select_dialog.h"

#include <QListWidgetItem>

#include "ui_rig_select.h"

namespace tarvox {

RigSelectDialog::RigSelectDialog(const std::string& actorName, const std::vector<RigCandidate>& candidates,
                                 bool offerSameChoice, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::RigSelectDialog>()) {
    ui_->setupUi(this);
    ui_->actorLabel->setText(QString::fromUtf8(actorName.c_str()));
    ui_->sameChoiceBox->setVisible(offerSameChoice);
    // Appended in candidate order, which is also the order the catalog holds them in.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const RigCandidate& candidate = candidates[i];
        auto* item = new QListWidgetItem(candidate.hasName ? QString::fromUtf8(candidate.name.c_str()) : QString());
        // The item carries its candidate's index, so the third candidate gives back 2 even when
        // its text is empty or repeated.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<qulonglong>(i)));
        ui_->candidateList->addItem(item);
    }
    connect(ui_->okButton, &QPushButton::clicked, this, &RigSelectDialog::OnOk);
    connect(ui_->withoutButton, &QPushButton::clicked, this, &RigSelectDialog::OnWithout);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because the unique_ptr needs the complete Ui type to delete it.
RigSelectDialog::~RigSelectDialog() = default;

std::optional<std::size_t> RigSelectDialog::Chosen() const {
    if (choice_.kind != RigChoice::kChosen) return std::nullopt;
    return choice_.index;
}

bool RigSelectDialog::SameChoiceForTheRest() const {
    // Asks isHidden rather than isVisible: once exec has returned the dialog is closed, and
    // isVisible would be false even for an offered box.
    return !ui_->sameChoiceBox->isHidden() && ui_->sameChoiceBox->isChecked();
}

void RigSelectDialog::OnOk() {
    const QList<QListWidgetItem*> selected = ui_->candidateList->selectedItems();
    if (selected.isEmpty()) return;
    choice_ =
        RigChoice{RigChoice::kChosen, static_cast<std::size_t>(selected.front()->data(Qt::UserRole).toULongLong())};
    accept();
}

void RigSelectDialog::OnWithout() {
    // The index means nothing with kDeclined; Chosen returns nullopt for it.
    choice_ = RigChoice{RigChoice::kDeclined, 0};
    accept();
}

RigChoice ChooseRigWithDialog(QWidget* owner, const std::string& actorName, const std::vector<RigCandidate>& candidates,
                              bool* sameForTheRest) {
    RigSelectDialog dialog(actorName, candidates, sameForTheRest != nullptr, owner);
    // Returns before writing sameForTheRest, so the caller's value stays as it was on a stop.
    if (dialog.exec() != QDialog::Accepted) return RigChoice{RigChoice::kStop, 0};
    if (sameForTheRest != nullptr) *sameForTheRest = dialog.SameChoiceForTheRest();
    return dialog.Choice();
}

}  // namespace tarvox
