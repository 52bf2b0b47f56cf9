// The "Rig select" dialog: which of several fitting skeletons an actor that borrows one gets.
#pragma once

#include <QDialog>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "app/rig_select.h"

namespace Ui {
class RigSelectDialog;
}

namespace tarvox {

// Lists the candidates' names in candidate order (a candidate without a name as an empty line).
// OK with a line selected ends the dialog with that candidate; OK without a selection does
// nothing; Cancel, Escape and closing end it without one.
class RigSelectDialog : public QDialog {
    Q_OBJECT
  public:
    explicit RigSelectDialog(const std::vector<RigCandidate>& candidates, QWidget* parent = nullptr);
    ~RigSelectDialog() override;

    // The candidate chosen with OK; none until then.
    std::optional<std::size_t> Chosen() const { return chosen_; }

  private:
    void OnOk();

    std::unique_ptr<Ui::RigSelectDialog> ui_;
    std::optional<std::size_t> chosen_;
};

// Runs the dialog modally, owned by `owner`: the chosen candidate, or no skeleton.
RigChoice ChooseRigWithDialog(QWidget* owner, const std::vector<RigCandidate>& candidates);

}  // namespace tarvox
