// Sums the sizes asked of the process-wide allocation table for one scope: what a reader or
// builder costs, measured on the input itself rather than by a clock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>

#include "foundation/allocation.h"

namespace tarvox::test {

class CountingAllocator {
  public:
    CountingAllocator() {
        Total().store(0);
        previous_ = SetAllocator({&Allocate, nullptr});
    }
    ~CountingAllocator() { SetAllocator(previous_); }
    CountingAllocator(const CountingAllocator&) = delete;
    CountingAllocator& operator=(const CountingAllocator&) = delete;

    // Every byte asked for since the start of the scope (freed or not).
    std::size_t Bytes() const { return Total().load(); }

  private:
    static std::atomic<std::size_t>& Total() {
        static std::atomic<std::size_t> total{0};
        return total;
    }
    static void* Allocate(std::size_t size) {
        Total() += size;
        return std::malloc(size);
    }
    AllocatorPair previous_;
};

}  // namespace tarvox::test
