/*
 * Exercises a pool that spreads the indices of a loop over lanes, with the calling thread taking
 * part beside the workers. ParallelFor returns when every index is done, while Start returns a
 * handle whose Wait does the same later. Each call receives its lane number, and no two calls may
 * be in one lane at once, so callers can keep unlocked data per lane. Further tests cover nested
 * loops, several callers at once, a pool without workers, and exceptions, which travel back to
 * whoever waits.
 */
#include "foundation/thread_pool.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <sched.h>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tarvox {
namespace {

TEST(ThreadPool, UsesTheCoresOfTheProcesssAffinity) {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(UsableCores(), static_cast<unsigned>(CPU_COUNT(&set)));
    EXPECT_EQ(ThreadPool::Shared().Lanes(), UsableCores());
    // With one core allowed the process counts one, whatever the machine has.
    std::thread narrowed([] {
        cpu_set_t one;
        // The affinity is set for the calling thread only, so this is done in a thread of its own
        // and the rest of the test program keeps its cores.
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        EXPECT_EQ(UsableCores(), 1u);
    });
    narrowed.join();
}

TEST(ThreadPool, CallsEveryIndexOnceWithinItsLanes) {
    ThreadPool pool(3);
    // Three workers and the calling thread make four lanes.
    ASSERT_EQ(pool.Lanes(), 4u);
    // 0 stands for no limit, and 9 is more than the pool has, so both may use all four lanes.
    for (unsigned maxLanes : {0u, 1u, 2u, 9u}) {
        std::vector<std::atomic<int>> calls(1000);
        std::vector<std::atomic<int>> inLane(4);
        std::atomic<bool> shared{false};
        pool.ParallelFor(calls.size(), maxLanes, [&](unsigned lane, std::size_t i) {
            ASSERT_LT(lane, maxLanes == 0 ? 4u : std::min(maxLanes, 4u));
            // The counter is raised on entry and lowered on exit, so an old value other than 0
            // means that another call is inside the same lane.
            if (inLane[lane]++ != 0) shared = true;
            ++calls[i];
            --inLane[lane];
        });
        for (const auto& c : calls) ASSERT_EQ(c.load(), 1);
        EXPECT_FALSE(shared) << "two threads in one lane at once";
    }
    pool.ParallelFor(0, 0, [](unsigned, std::size_t) { FAIL(); });
}

TEST(ThreadPool, ALoopInsideALoopFinishesOnABusyPool) {
    ThreadPool pool(2);
    std::atomic<int> inner{0};
    // The sixteen outer calls can occupy both workers and the caller, each then starting a loop of
    // fifty. That ends only if a thread that starts a loop can work on it itself instead of
    // waiting for a free worker.
    pool.ParallelFor(16, 0,
                     [&](unsigned, std::size_t) { pool.ParallelFor(50, 0, [&](unsigned, std::size_t) { ++inner; }); });
    EXPECT_EQ(inner.load(), 16 * 50);
}

// Both calls of the loop wait for each other: it ends only if a worker takes one of them.
bool TwoThreadsMeetInALoop(ThreadPool& pool) {
    std::atomic<int> arrived{0};
    std::atomic<bool> met{true};
    pool.ParallelFor(2, 0, [&](unsigned, std::size_t) {
        ++arrived;
        // The time limit turns a worker that never comes into a failed check instead of a hang.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (arrived.load() < 2)
            if (std::chrono::steady_clock::now() > until) {
                met = false;
                return;
            }
    });
    return met.load();
}

TEST(ThreadPool, AWorkerJoinsTheNextLoopWhetherItWaitsOrSleeps) {
    ThreadPool pool(1);
    // A pause of 0 starts the next loop right after the last one, while 20 and 50 ms leave the
    // worker time to go to sleep, so it has to be woken. A lost wake-up would show as a timeout in
    // the meeting.
    for (const int pauseMs : {0, 0, 20, 0, 50}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        EXPECT_TRUE(TwoThreadsMeetInALoop(pool)) << "after a pause of " << pauseMs << " ms";
    }
}

TEST(ThreadPool, ShortLoopsFromSeveralThreadsAtOnceEachCallEveryIndexOnce) {
    ThreadPool pool(3);
    std::vector<std::thread> callers;
    std::atomic<int> wrong{0};
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&, c] {
            for (int round = 0; round < 500; ++round) {
                // Sizes run from 1 to 9 and are shifted per caller, so loops both smaller and
                // larger than the four lanes overlap: round 10 of caller 3 gets 13 % 9 + 1 = 5.
                const std::size_t n = 1 + static_cast<std::size_t>(round + c) % 9;
                std::vector<std::atomic<int>> calls(n);
                if (round % 5 == 0) {
                    auto loop = pool.Start(n, 0, [&](unsigned, std::size_t i) { ++calls[i]; });
                    // A null handle is not passed over: its indices stay at 0 calls and are
                    // counted as wrong below. The wait has to come before the counts are read, and
                    // before they go out of scope with the round.
                    if (loop) loop->Wait();
                } else {
                    pool.ParallelFor(n, 0, [&](unsigned, std::size_t i) { ++calls[i]; });
                }
                for (const auto& call : calls)
                    if (call.load() != 1) ++wrong;
            }
        });
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(ThreadPool, APoolWithoutWorkersRunsOnTheCaller) {
    ThreadPool pool(0);
    EXPECT_EQ(pool.Lanes(), 1u);
    const std::thread::id caller = std::this_thread::get_id();
    // A plain int is enough because every call runs on this thread, as the checks inside the loop
    // confirm.
    int calls = 0;
    pool.ParallelFor(10, 0, [&](unsigned lane, std::size_t) {
        EXPECT_EQ(lane, 0u);
        EXPECT_EQ(std::this_thread::get_id(), caller);
        ++calls;
    });
    EXPECT_EQ(calls, 10);
}

TEST(ThreadPool, TheFirstFailureComesBackToTheCaller) {
    ThreadPool pool(3);
    std::atomic<int> started{0};
    EXPECT_THROW(pool.ParallelFor(1000, 0,
                                  [&](unsigned, std::size_t i) {
                                      ++started;
                                      if (i == 3) throw std::runtime_error("index 3");
                                  }),
                 std::runtime_error);
    // The pool still works afterwards.
    std::atomic<int> calls{0};
    // An exception must not leave a worker stuck or the old loop queued, so a full loop afterwards
    // still reaches all its indices.
    pool.ParallelFor(100, 0, [&](unsigned, std::size_t) { ++calls; });
    EXPECT_EQ(calls.load(), 100);
}

}  // namespace
}  // namespace tarvox

namespace tarvox {
namespace {

TEST(ThreadPool, ABackgroundLoopRunsWhileItsCallerGoesOn) {
    for (unsigned workers : {0u, 3u}) {
        ThreadPool pool(workers);
        // Declared before the handle and therefore destroyed after it, so the loop cannot write to
        // counters that are gone.
        std::vector<std::atomic<int>> calls(200);
        std::unique_ptr<ThreadPool::BackgroundLoop> loop =
            pool.Start(calls.size(), 2, [&](unsigned lane, std::size_t i) {
                EXPECT_LT(lane, 2u);
                ++calls[i];
            });
        ASSERT_TRUE(loop);
        // With no workers only this thread can make the calls, so they have to be done by the time
        // Wait returns, whether or not anyone else helped.
        loop->Wait();
        for (const auto& c : calls) ASSERT_EQ(c.load(), 1) << workers << " workers";
        loop->Wait();  // a second wait changes nothing
    }
}

TEST(ThreadPool, ABackgroundLoopsFailureComesBackFromItsWait) {
    ThreadPool pool(2);
    auto loop = pool.Start(10, 0, [](unsigned, std::size_t i) {
        if (i == 4) throw std::runtime_error("index 4");
    });
    ASSERT_TRUE(loop);
    // The exception is thrown on some thread of the pool, kept, and thrown again here in the
    // thread that waits.
    EXPECT_THROW(loop->Wait(), std::runtime_error);
    // Ending a handle that was never waited for waits, and keeps the failure to itself.
    std::atomic<int> calls{0};
    {
        auto unattended = pool.Start(50, 0, [&](unsigned, std::size_t) { ++calls; });
        // This handle ends before the one above it. Its failure has to be swallowed there, since
        // an exception leaving a destructor would end the program.
        auto failing = pool.Start(5, 0, [](unsigned, std::size_t) { throw std::runtime_error("dropped"); });
    }
    // All fifty calls are done although nobody called Wait, so ending the handle did the waiting.
    EXPECT_EQ(calls.load(), 50);
}

}  // namespace
}  // namespace tarvox
