// The one pool of worker threads every parallel loop of the program takes its work from, sized
// to the cores the process may run on (its CPU affinity), so that loops started from inside
// other loops (a conversion inside a batch) never put more threads to work than there are cores,
// and one loop on its own still uses them all.
//
// A loop's caller works on it too, and waits only for what others took: a loop started from a
// worker cannot deadlock the pool, and a pool that is busy or has no workers runs the loop on the
// calling thread alone.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace tarvox {

// The cores this process may run on, at least 1.
unsigned UsableCores();

class ThreadPool {
  public:
    // The process's pool: UsableCores() - 1 workers beside the thread that calls. Its first use
    // also makes the heap keep freed memory for reuse (foundation/heap_settings.h).
    static ThreadPool& Shared();

    explicit ThreadPool(unsigned workers);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // The most threads one loop can have: the workers and the caller.
    unsigned Lanes() const { return static_cast<unsigned>(threads_.size()) + 1; }

    // Calls work(lane, i) for every i below n, on at most maxLanes threads at once (0: as many as
    // there are); each thread on the loop has a lane of its own below that bound, so per-lane
    // state needs no lock, and the calling thread has lane 0. Returns when every call has; the
    // first exception a call throws is thrown again here once the others are done.
    template <class Work>
    void ParallelFor(std::size_t n, unsigned maxLanes, Work&& work) {
        using W = std::remove_reference_t<Work>;
        Loop loop;
        loop.n = n;
        loop.context = const_cast<void*>(static_cast<const void*>(std::addressof(work)));
        loop.call = [](void* context, unsigned lane, std::size_t i) { (*static_cast<W*>(context))(lane, i); };
        Run(loop, maxLanes);
    }

  private:
    struct Loop;

  public:
    // A loop started without its caller: the pool's workers take its indexes meanwhile; Wait
    // (or the end of the handle) works on what is left and returns when every call has.
    class BackgroundLoop {
      public:
        BackgroundLoop(ThreadPool& pool, std::unique_ptr<Loop> loop, std::function<void(unsigned, std::size_t)> work);
        ~BackgroundLoop();
        BackgroundLoop(const BackgroundLoop&) = delete;
        BackgroundLoop& operator=(const BackgroundLoop&) = delete;

        // Rethrows the first exception a call threw, once; the destructor swallows it.
        void Wait();

      private:
        ThreadPool& pool_;
        std::function<void(unsigned, std::size_t)> work_;
        std::unique_ptr<Loop> loop_;
        bool waited_ = false;
    };

    // Starts work(lane, i) for every i below n on at most maxLanes of the workers (0: all), and
    // returns at once. Null only when memory runs out (nothing is then started).
    std::unique_ptr<BackgroundLoop> Start(std::size_t n, unsigned maxLanes,
                                          std::function<void(unsigned, std::size_t)> work);

  private:
    struct Loop {
        std::size_t n = 0;
        void* context = nullptr;
        void (*call)(void*, unsigned, std::size_t) = nullptr;
        std::atomic<std::size_t> next{0};  // the next index to claim; at or past n once all are
        unsigned lanes = 0;                // how many threads may work on it
        unsigned joined = 0;               // lanes handed out (under the pool's lock)
        std::atomic<unsigned> working{0};  // threads on it now
        std::exception_ptr failure;        // under the pool's lock
    };

    void Run(Loop& loop, unsigned maxLanes);
    // Joins the loop on the calling thread when a lane and indexes are left, then waits for it
    // to end.
    void Finish(Loop& loop);
    // Calls the loop's indexes in `lane` until they are all claimed.
    void Work(Loop& loop, unsigned lane);
    // A worker leaves the loop; the last one out wakes its caller. The loop may be gone as soon
    // as the count has dropped.
    void Leave(Loop& loop);
    // Waits, without the lock, for every thread to have left the loop, then takes it from the
    // queue so that no thread can join it any more.
    void End(Loop& loop);
    void Queue(Loop& loop);
    void Unqueue(Loop& loop);
    void WorkerMain();

    std::mutex mutex_;
    std::condition_variable wake_;  // for the workers: a loop was queued, or the pool stops
    std::condition_variable done_;  // for callers: the last thread left a loop
    std::deque<Loop*> queue_;       // the loops with lanes and indexes left
    // How many loops are queued, and whether the pool stops: what a worker about to sleep
    // watches for a while without the lock.
    std::atomic<std::size_t> queued_{0};
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> threads_;
};

}  // namespace tarvox
