// The search field's keyboard: Enter runs the search instead of reaching the field.
#pragma once

#include <QObject>
#include <functional>

namespace tarvox {

// Installed on the search field: releasing Enter runs `search` while the field is enabled, and
// is not passed on; pressing Enter is swallowed, so neither the field (which would end its
// edit) nor the window around it acts on it; any character typed while the field is disabled is
// swallowed rather than passed on to the window. Everything else reaches the field as usual.
class SearchFieldFilter : public QObject {
    Q_OBJECT
  public:
    explicit SearchFieldFilter(std::function<void()> search, QObject* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void()> search_;
};

}  // namespace tarvox
