// The title box as discovery fills it: a drop-down list in table order, each item carrying its
// title index.
#pragma once

#include "gamedata/discovery.h"

class QComboBox;

namespace tarvox {

class ComboTitleBox final : public ITitleBox {
  public:
    explicit ComboTitleBox(QComboBox* box) : box_(box) {}

    // False once the box holds as many items as it may (its maxCount).
    bool AddTitle(const char* title, int titleIndex) override;

  private:
    QComboBox* box_;
};

}  // namespace tarvox
