/*
 * Turns key events sent to a watched widget into search runs: returning true consumes a key,
 * returning false leaves it to the widget, and events other than key press and release go to the
 * QObject base.
 */
#include "app/ui/search_field_filter.h"

#include <QKeyEvent>
#include <QWidget>
#include <utility>

namespace tarvox {

namespace {

bool IsEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

}  // namespace

SearchFieldFilter::SearchFieldFilter(std::function<void()> search, QObject* parent)
    : QObject(parent), search_(std::move(search)) {}

bool SearchFieldFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    const auto* field = qobject_cast<const QWidget*>(watched);
    // A watched object that is not a widget counts as disabled, so it cannot start a search.
    const bool enabled = field != nullptr && field->isEnabled();

    if (type == QEvent::KeyRelease) {
        if (!IsEnter(key)) return false;
        // A held key repeats its release; the search runs once, when the key comes up.
        if (enabled && !key->isAutoRepeat() && search_) search_();
        return true;
    }
    if (IsEnter(key)) return true;
    // Keys that carry no text, such as the arrows, go on even then.
    if (!enabled && !key->text().isEmpty()) return true;
    return false;
}

}  // namespace tarvox
