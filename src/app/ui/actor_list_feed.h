// The actor list as the listings see it, from any thread: lines go to the window's list in
// batches, so that a listing of a hundred thousand actors crosses to the window's thread a few
// dozen times rather than once per line.
#pragma once

#include <cstddef>
#include <vector>

#include "app/ui/actor_list_model.h"
#include "gamedata/listing.h"

namespace tarvox {

// Used on the model's thread, the batches go straight in; on another thread they are queued
// to the model's thread in the order they were made, without waiting. The model must outlive
// every batch a feed sends (the window waits for its job before it goes).
class ActorListFeed final : public IActorList {
  public:
    explicit ActorListFeed(ActorListModel& model, std::size_t batchLines = 4096);
    ~ActorListFeed() override;  // sends what is left

    ActorListFeed(const ActorListFeed&) = delete;
    ActorListFeed& operator=(const ActorListFeed&) = delete;

    // False once the list holds kMaxLines lines since the last Clear, or when memory runs out.
    bool AddLine(const char* name, const PackEntry* entry) override;
    void Clear() override;
    void Flush();

  private:
    ActorListModel& model_;
    std::size_t batchLines_;
    std::vector<ActorLine> batch_;
    std::size_t sent_ = 0;  // lines handed to the model since the last Clear
};

}  // namespace tarvox
