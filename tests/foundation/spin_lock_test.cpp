/*
 * Checks a lock that its holder may take again and that is free only after as many unlocks as
 * locks. Owner() and Count() expose the state: the holder's thread id and the depth, both 0 when
 * nobody holds it. Further threads show that an unlock by a stranger has no effect, that a waiter
 * gets in only after the last unlock, and that increments under the lock are not lost.
 */
#include "foundation/spin_lock.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "platform/thread_id.h"

namespace tarvox {
namespace {

TEST(RecursiveSpinLock, EveryLockNeedsItsUnlock) {
    RecursiveSpinLock lock;
    for (int i = 0; i < 3; ++i) lock.Lock();
    EXPECT_EQ(lock.Owner(), CurrentThreadId());
    EXPECT_EQ(lock.Count(), 3u);
    lock.Unlock();
    lock.Unlock();
    EXPECT_EQ(lock.Owner(), CurrentThreadId());
    EXPECT_EQ(lock.Count(), 1u);

    // Another thread neither takes nor frees a lock held here.
    std::atomic<bool> taken{false};
    std::thread other([&] {
        lock.Unlock();  // not its lock: changes nothing
        EXPECT_EQ(lock.Count(), 1u);
    });
    // Joining first makes sure that the stranger's Unlock() has happened before the owner is
    // checked again.
    other.join();
    EXPECT_EQ(lock.Owner(), CurrentThreadId());

    lock.Unlock();
    EXPECT_EQ(lock.Owner(), 0u);
    EXPECT_EQ(lock.Count(), 0u);

    std::thread taker([&] {
        lock.Lock();
        taken = true;
        EXPECT_EQ(lock.Owner(), CurrentThreadId());
        lock.Unlock();
    });
    taker.join();
    EXPECT_TRUE(taken);
    EXPECT_EQ(lock.Count(), 0u);
}

TEST(RecursiveSpinLock, AnotherThreadWaitsForTheLastUnlock) {
    RecursiveSpinLock lock;
    for (int i = 0; i < 3; ++i) lock.Lock();
    std::atomic<bool> started{false};
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        // This flag only tells that the thread runs, not that it has reached Lock(); the yields
        // further down give it time to get there.
        started = true;
        lock.Lock();
        taken = true;
        lock.Unlock();
    });
    while (!started) std::this_thread::yield();
    lock.Unlock();
    lock.Unlock();
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();  // give the waiter every chance
    // Two of three unlocks are done, so the depth is 1 and the waiter must still be spinning.
    EXPECT_FALSE(taken);
    lock.Unlock();
    // The join returns only if the last unlock let the waiter in; a lock left held would hang the
    // test here.
    waiter.join();
    EXPECT_TRUE(taken);
    EXPECT_EQ(lock.Count(), 0u);
}

TEST(RecursiveSpinLock, UnlockWithoutLockChangesNothing) {
    RecursiveSpinLock lock;
    lock.Unlock();
    EXPECT_EQ(lock.Owner(), 0u);
    EXPECT_EQ(lock.Count(), 0u);
}

TEST(RecursiveSpinLock, ExcludesOtherThreads) {
    RecursiveSpinLock lock;
    long counter = 0;  // plain on purpose: only the lock keeps the increments apart
    constexpr int kThreads = 4;
    constexpr int kRounds = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                SpinLockGuard outer(lock);
                // The depth goes from 1 to 2 here and back to 0 as the guards end in reverse
                // order. Freeing the lock when the inner guard ends would let another thread in
                // too early.
                SpinLockGuard inner(lock);  // taken again by its holder
                ++counter;
            }
        });
    }
    for (auto& t : threads) t.join();
    // Four threads with 5000 rounds make 20000; a lower number means that two increments
    // overlapped.
    EXPECT_EQ(counter, long{kThreads} * kRounds);
    EXPECT_EQ(lock.Count(), 0u);
}

}  // namespace
}  // namespace tarvox
