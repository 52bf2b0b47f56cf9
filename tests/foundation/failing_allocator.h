// Makes the process-wide allocation table fail, from the n-th allocation on, for one scope.
#pragma once

#include <atomic>
#include <cstdlib>

#include "foundation/allocation.h"

namespace tarvox::test {

class FailingAllocator {
  public:
    // The first `allowed` allocations succeed, every later one fails.
    explicit FailingAllocator(int allowed = 0) {
        Remaining().store(allowed);
        previous_ = SetAllocator({&Allocate, nullptr});
    }
    ~FailingAllocator() { SetAllocator(previous_); }
    FailingAllocator(const FailingAllocator&) = delete;
    FailingAllocator& operator=(const FailingAllocator&) = delete;

  private:
    static std::atomic<int>& Remaining() {
        static std::atomic<int> remaining{0};
        return remaining;
    }
    static void* Allocate(std::size_t size) {
        if (Remaining().fetch_sub(1) <= 0) return nullptr;
        return std::malloc(size);
    }
    AllocatorPair previous_;
};

}  // namespace tarvox::test
