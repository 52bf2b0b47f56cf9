/*
 * Appends each title to the drop-down list with its title index as the item's data, refusing null
 * titles.
 */
#include "app/ui/combo_title_box.h"

#include <QComboBox>

namespace tarvox {

bool ComboTitleBox::AddTitle(const char* title, int titleIndex) {
    if (box_ == nullptr || title == nullptr || box_->count() >= box_->maxCount()) return false;
    box_->addItem(QString::fromUtf8(title), titleIndex);
    return true;
}

}  // namespace tarvox
