/*
 * Collects actor lines and passes them to the list model in batches. AddLine fills the batch and
 * Flush hands it over, directly on the model's thread and through a queued call elsewhere. The
 * destructor flushes the rest.
 */
#include "app/ui/actor_list_feed.h"

#include <QMetaObject>
#include <QThread>
#include <memory>
#include <new>
#include <utility>

namespace tarvox {

namespace {

bool OnModelThread(const ActorListModel& model) { return QThread::currentThread() == model.thread(); }

}  // namespace

ActorListFeed::ActorListFeed(ActorListModel& model, std::size_t batchLines)
    : model_(model), batchLines_(batchLines == 0 ? 1 : batchLines) {}

ActorListFeed::~ActorListFeed() { Flush(); }

bool ActorListFeed::AddLine(const char* name, const PackEntry* entry) {
    if (name == nullptr) return false;
    // Lines sent and lines still waiting both count, so the limit holds without asking the model,
    // which may live on another thread.
    if (sent_ + batch_.size() >= ActorListModel::kMaxLines) return false;
    try {
        batch_.push_back(ActorLine{name, entry});
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (batch_.size() >= batchLines_) Flush();
    return true;
}

void ActorListFeed::Clear() {
    // Unsent lines are dropped here; batches already queued arrive before the queued clear and are
    // emptied by it.
    batch_.clear();
    sent_ = 0;
    if (OnModelThread(model_)) {
        model_.Clear();
        return;
    }
    ActorListModel* model = &model_;
    QMetaObject::invokeMethod(
        model, [model] { model->Clear(); }, Qt::QueuedConnection);
}

void ActorListFeed::Flush() {
    if (batch_.empty()) return;
    sent_ += batch_.size();
    if (OnModelThread(model_)) {
        model_.AddLines(std::exchange(batch_, {}));
        return;
    }
    std::shared_ptr<std::vector<ActorLine>> lines;
    try {
        lines = std::make_shared<std::vector<ActorLine>>(std::exchange(batch_, {}));
    } catch (const std::bad_alloc&) {
        return;  // out of memory: the batch is lost, the listing goes on
    }
    // The queued call captures the model and not the feed, which may be gone when it runs.
    ActorListModel* model = &model_;
    QMetaObject::invokeMethod(
        model, [model, lines] { model->AddLines(std::move(*lines)); }, Qt::QueuedConnection);
}

}  // namespace tarvox
