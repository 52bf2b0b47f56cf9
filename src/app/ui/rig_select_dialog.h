// The "Rig select" dialog: which of several fitting skeletons an actor that borrows one gets.
#pragma once

#include <QDialog>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/rig_select.h"

namespace Ui {
class RigSelectDialog;
}

namespace tarvox {

// Names the actor and lists the candidates' names in candidate order (a candidate without a
// name as an empty line). OK with a line selected ends the dialog with that candidate; OK
// without a selection does nothing; "Convert without skeleton" ends it with no skeleton, the
// conversion going on; Cancel, Escape and closing end the conversion. The check box that applies
// the choice to the remaining actors of a batch shows only when asked for.
class RigSelectDialog : public QDialog {
    Q_OBJECT
  public:
    RigSelectDialog(const std::string& actorName, const std::vector<RigCandidate>& candidates,
                    bool offerSameChoice = false, QWidget* parent = nullptr);
    ~RigSelectDialog() override;

    // What the dialog ended with: kChosen with the candidate, kDeclined (without skeleton) or
    // kStop (Cancel, Escape, closing, and while it is open).
    RigChoice Choice() const { return choice_; }
    // The candidate chosen with OK; none until then.
    std::optional<std::size_t> Chosen() const;
    bool SameChoiceForTheRest() const;

  private:
    void OnOk();
    void OnWithout();

    std::unique_ptr<Ui::RigSelectDialog> ui_;
    RigChoice choice_{RigChoice::kStop, 0};
};

// Runs the dialog modally, owned by `owner`, for `actorName`: the chosen candidate, no skeleton,
// or the end of the conversion. `sameForTheRest`, when given, offers the check box and receives
// its state.
RigChoice ChooseRigWithDialog(QWidget* owner, const std::string& actorName, const std::vector<RigCandidate>& candidates,
                              bool* sameForTheRest = nullptr);

}  // namespace tarvox
