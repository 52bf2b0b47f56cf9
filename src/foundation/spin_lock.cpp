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
    SpinUntilChanged(guard_, 0, 1);
    if (owner_.load(std::memory_order_relaxed) == self) {
        count_.fetch_add(1, std::memory_order_relaxed);
        guard_.store(0, std::memory_order_release);
        return;
    }
    guard_.store(0, std::memory_order_release);
    SpinUntilChanged(count_, 0, 1);
    SpinUntilChanged(guard_, 0, 1);
    owner_.store(self, std::memory_order_relaxed);
    guard_.store(0, std::memory_order_release);
}

void RecursiveSpinLock::Unlock() {
    const std::uint32_t self = CurrentThreadId();
    SpinUntilChanged(guard_, 0, 1);
    if (owner_.load(std::memory_order_relaxed) == self) {
        if (count_.fetch_sub(1, std::memory_order_release) == 1) {
            owner_.store(0, std::memory_order_relaxed);
        }
    }
    guard_.store(0, std::memory_order_release);
}

}  // namespace tarvox
