// A recursive lock that busy-waits; held for a few instructions around pool free lists and
// the log.
#pragma once

#include <atomic>
#include <cstdint>

namespace tarvox {

class RecursiveSpinLock {
  public:
    constexpr RecursiveSpinLock() = default;
    RecursiveSpinLock(const RecursiveSpinLock&) = delete;
    RecursiveSpinLock& operator=(const RecursiveSpinLock&) = delete;

    // The same thread may take the lock again; each Lock needs its Unlock.
    void Lock();
    // From a thread that does not hold the lock this changes nothing.
    void Unlock();

    std::uint32_t Owner() const { return owner_.load(); }
    std::uint32_t Count() const { return count_.load(); }

  private:
    // owner: the holding thread (0 none), taken with one exchange; count: how often the owner has
    // taken the lock, changed only by the owner.
    std::atomic<std::uint32_t> owner_{0};
    std::atomic<std::uint32_t> count_{0};
};

class SpinLockGuard {
  public:
    explicit SpinLockGuard(RecursiveSpinLock& lock) : lock_(lock) { lock_.Lock(); }
    ~SpinLockGuard() { lock_.Unlock(); }
    SpinLockGuard(const SpinLockGuard&) = delete;
    SpinLockGuard& operator=(const SpinLockGuard&) = delete;

  private:
    RecursiveSpinLock& lock_;
};

}  // namespace tarvox
