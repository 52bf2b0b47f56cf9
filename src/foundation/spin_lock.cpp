#include "foundation/spin_lock.h"

#include <thread>

#include "platform/thread_id.h"

namespace tarvox {
namespace {

// Spins on a word until it changes from `from` to `to`. After a short burst the spinner gives
// the processor away between tries, so a waiting thread does not starve the holder on a
// crowded machine.
void SpinUntilChanged(std::atomic<std::uint32_t>& word, std::uint32_t from, std::uint32_t to) {
    for (unsigned tries = 0;; ++tries) {
        std::uint32_t expected = from;
        if (word.compare_exchange_weak(expected, to, std::memory_order_acquire)) return;
        if (tries >= 64) std::this_thread::yield();
    }
}

}  // namespace

void RecursiveSpinLock::Lock() {
    const std::uint32_t self = CurrentThreadId();
    // Only the holder ever stores its own id here, so seeing it means this thread holds the lock.
    if (owner_.load(std::memory_order_relaxed) == self) {
        count_.store(count_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return;
    }
    SpinUntilChanged(owner_, 0, self);
    count_.store(1, std::memory_order_relaxed);
}

void RecursiveSpinLock::Unlock() {
    const std::uint32_t self = CurrentThreadId();
    if (owner_.load(std::memory_order_relaxed) != self) return;
    const std::uint32_t left = count_.load(std::memory_order_relaxed) - 1;
    count_.store(left, std::memory_order_relaxed);
    if (left == 0) owner_.store(0, std::memory_order_release);
}

}  // namespace tarvox
