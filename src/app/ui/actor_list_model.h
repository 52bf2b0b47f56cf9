// The actor list's lines as the list view shows them: sorted without regard to ASCII case,
// each carrying the pack entry it came from.
#pragma once

#include <QAbstractListModel>
#include <climits>
#include <cstddef>
#include <vector>

#include "gamedata/listing.h"

namespace tarvox {

class ActorListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    // The entry pointer of a line, as a quintptr.
    static constexpr int kEntryRole = Qt::UserRole;
    // A view counts its rows in an int.
    static constexpr std::size_t kMaxLines = INT_MAX;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Merges the lines in (ActorNameLess; equal names keep the order they came in, after those
    // already there). Lines beyond kMaxLines are dropped.
    void AddLines(std::vector<ActorLine> lines);
    void Clear();

    // Null outside the rows.
    const ActorLine* LineAt(int row) const;
    std::size_t Count() const { return lines_.size(); }

  private:
    std::vector<ActorLine> lines_;
};

}  // namespace tarvox
