/*
 * Carries a question from a conversion's thread to the asker's own thread and the answer back.
 * Choose queues a call to ask_ and sleeps on answered_ until that call stores a choice or Abandon
 * wakes it. questionLock_ is held for the whole of Choose and taken before lock_; the queued call
 * and Abandon take lock_ alone, so an open question cannot keep them out.
 */
#include "app/ui/batch_rig_asker.h"

#include <QMetaObject>
#include <memory>
#include <utility>

namespace tarvox {

BatchRigAsker::BatchRigAsker(Ask ask, QObject* parent) : QObject(parent), ask_(std::move(ask)) {}

void BatchRigAsker::Abandon() {
    std::lock_guard<std::mutex> guard(lock_);
    abandoned_ = true;
    answered_.notify_all();
}

void BatchRigAsker::Reset() {
    // Waits for a running Choose to return, so no question may be open when this is called on the
    // asker's thread, which has to deliver the answer.
    std::lock_guard<std::mutex> question(questionLock_);
    keptFor_.clear();
    std::lock_guard<std::mutex> guard(lock_);
    abandoned_ = false;
}

RigChoice BatchRigAsker::Choose(const BatchJob& job, const std::vector<RigCandidate>& candidates,
                                std::string& stopReason, const std::function<bool()>& stopping,
                                const std::function<void()>& stopBatch) {
    const RigChoice stop{RigChoice::kStop, 0};
    std::lock_guard<std::mutex> question(questionLock_);
    SkeletonSet skeletons;
    for (const RigCandidate& candidate : candidates) skeletons.push_back(candidate.skeleton);
    // The skeletons' order counts: the same ones in another order are asked about again.
    if (auto kept = keptFor_.find(skeletons); kept != keptFor_.end()) return kept->second;

    // The answer lives until both sides are done with it, whichever ends first.
    struct Answer {
        std::optional<RigChoice> choice;
        bool same = false;
    };
    auto answer = std::make_shared<Answer>();
    {
        std::unique_lock<std::mutex> guard(lock_);
        // Looked at only once questionLock_ is held, so a conversion that waited behind a
        // cancelled question does not open another.
        if (abandoned_ || (stopping && stopping())) {
            stopReason = "the conversion was cancelled before a skeleton was chosen";
            return stop;
        }
    }
    const std::string actorName = job.actor.name;
    QMetaObject::invokeMethod(
        this,
        [this, answer, actorName, candidates] {
            bool same = false;
            // Asked without lock_, so Abandon can get in while the question is open.
            const RigChoice choice = ask_ ? ask_(actorName, candidates, same) : RigChoice{RigChoice::kStop, 0};
            std::lock_guard<std::mutex> guard(lock_);
            answer->choice = choice;
            answer->same = same;
            answered_.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock<std::mutex> guard(lock_);
    answered_.wait(guard, [&] { return answer->choice.has_value() || abandoned_; });
    // An answer already stored counts even if Abandon came as well.
    if (!answer->choice) {
        stopReason = "the window closed before a skeleton was chosen";
        return stop;
    }
    const RigChoice choice = *answer->choice;
    guard.unlock();
    if (choice.kind == RigChoice::kStop) {
        stopReason = "cancelled in the rig dialog";
        if (stopBatch) stopBatch();
        return choice;
    }
    if (answer->same) keptFor_[skeletons] = choice;
    return choice;
}

}  // namespace tarvox
