/*
 * Answers the view from one vector of lines that stays sorted at all times. AddLines and Clear
 * change it between beginResetModel and endResetModel, so a view drops its indexes and selection
 * and reads the rows afresh. A pointer from LineAt holds only until the next such change.
 */
#include "app/ui/actor_list_model.h"

#include <algorithm>
#include <iterator>

namespace tarvox {

namespace {

bool LineLess(const ActorLine& a, const ActorLine& b) { return ActorNameLess(a.name, b.name); }

}  // namespace

int ActorListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant ActorListModel::data(const QModelIndex& index, int role) const {
    const ActorLine* line = index.isValid() ? LineAt(index.row()) : nullptr;
    if (line == nullptr) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf8(line->name.data(), static_cast<qsizetype>(line->name.size()));
    if (role == kEntryRole) return QVariant::fromValue(reinterpret_cast<quintptr>(line->entry));
    return {};
}

void ActorListModel::AddLines(std::vector<ActorLine> lines) {
    if (lines.empty()) return;
    // Cannot wrap below zero, since each batch is cut to the room left. With room for 3, a batch
    // of 5 keeps the first 3 in the order they came, not the first 3 by name.
    const std::size_t room = kMaxLines - lines_.size();
    if (lines.size() > room) lines.resize(room);
    if (lines.empty()) return;
    // A listing arrives in batches: sorting each and merging it in costs far less than
    // inserting its lines one by one into the sorted rows.
    std::stable_sort(lines.begin(), lines.end(), LineLess);
    beginResetModel();
    // The old rows end here and the new ones begin. Old b, d and new a, d merge to a, b, d, d, the
    // old d first.
    const auto middle = static_cast<std::ptrdiff_t>(lines_.size());
    lines_.insert(lines_.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    std::inplace_merge(lines_.begin(), lines_.begin() + middle, lines_.end(), LineLess);
    endResetModel();
}

void ActorListModel::Clear() {
    if (lines_.empty()) return;
    beginResetModel();
    lines_.clear();
    lines_.shrink_to_fit();
    endResetModel();
}

const ActorLine* ActorListModel::LineAt(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= lines_.size()) return nullptr;
    return &lines_[static_cast<std::size_t>(row)];
}

}  // namespace tarvox
