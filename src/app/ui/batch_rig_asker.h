// The rig choice of a batch's actors, asked on the window's thread while the conversions run on
// theirs: one question at a time, and an answer given "for the remaining actors that fit the same
// skeletons" taken for those without asking again.
#pragma once

#include <QObject>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/batch_convert.h"

namespace tarvox {

class BatchRigAsker : public QObject {
    Q_OBJECT
  public:
    // Asks on the asker's thread: the choice for `actorName`, and in `sameForTheRest` whether it
    // holds for the remaining actors that fit the same skeletons.
    using Ask = std::function<RigChoice(const std::string& actorName, const std::vector<RigCandidate>& candidates,
                                        bool& sameForTheRest)>;

    explicit BatchRigAsker(Ask ask, QObject* parent = nullptr);

    // From a conversion's thread: waits for the answer. A Cancel there (kStop) fails the actor
    // with a reason and `stopBatch` is then called; after Abandon, or once the batch is stopping,
    // nothing more is asked and the actor fails.
    RigChoice Choose(const BatchJob& job, const std::vector<RigCandidate>& candidates, std::string& stopReason,
                     const std::function<bool()>& stopping, const std::function<void()>& stopBatch);

    // The window is going: every waiting conversion gets its answer (none) at once.
    void Abandon();
    // Forgets the answers kept for the rest; for the next batch.
    void Reset();

  private:
    using SkeletonSet = std::vector<const RigSkeleton*>;

    Ask ask_;
    std::mutex questionLock_;  // one question at a time
    std::mutex lock_;
    std::condition_variable answered_;
    bool abandoned_ = false;                    // under lock_
    std::map<SkeletonSet, RigChoice> keptFor_;  // under questionLock_
};

}  // namespace tarvox
