#include "foundation/thread_pool.h"

#include <algorithm>
#include <chrono>
#include <sched.h>
#include <system_error>

#include "foundation/heap_settings.h"

namespace tarvox {

unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

unsigned StartSharedPool() {
    // The pool's threads allocate and free alongside each other from here on.
    KeepFreedHeapMemory();
    return UsableCores() - 1;
}

// How long a thread watches for what it waits for before it sleeps. A sleeping thread takes a
// tenth of a millisecond or more to wake; watching costs a core only that long, and yields it
// to any other thread that wants it meanwhile.
constexpr std::chrono::microseconds kWatchFor{50};

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// True once seen() is, false when the watch is over first.
template <class Seen>
bool WaitBriefly(Seen seen) {
    const auto until = std::chrono::steady_clock::now() + kWatchFor;
    for (;;) {
        for (int i = 0; i < 32; ++i) {
            if (seen()) return true;
            Pause();
        }
        if (std::chrono::steady_clock::now() >= until) return seen();
        sched_yield();
    }
}

}  // namespace

ThreadPool& ThreadPool::Shared() {
    static ThreadPool pool(StartSharedPool());
    return pool;
}

ThreadPool::ThreadPool(unsigned workers) {
    try {
        threads_.reserve(workers);
        for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { WorkerMain(); });
    } catch (const std::system_error&) {
        // Fewer workers (possibly none): the loops run on fewer threads.
    } catch (const std::bad_alloc&) {
    }
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_.store(true);
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void ThreadPool::Queue(Loop& loop) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(&loop);
        queued_.store(queue_.size(), std::memory_order_release);
    }
    wake_.notify_all();
}

void ThreadPool::Unqueue(Loop& loop) {
    const auto it = std::find(queue_.begin(), queue_.end(), &loop);
    if (it == queue_.end()) return;
    queue_.erase(it);
    queued_.store(queue_.size(), std::memory_order_release);
}

void ThreadPool::Work(Loop& loop, unsigned lane) {
    for (;;) {
        const std::size_t i = loop.next.fetch_add(1, std::memory_order_relaxed);
        if (i >= loop.n) return;
        try {
            loop.call(loop.context, lane, i);
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!loop.failure) loop.failure = std::current_exception();
            // The rest is not started once a call has failed.
            loop.next.store(loop.n, std::memory_order_relaxed);
        }
    }
}

void ThreadPool::Leave(Loop& loop) {
    if (loop.working.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // Taking the lock orders the wake-up after a caller that saw the loop still worked on has
    // gone to sleep.
    { std::lock_guard<std::mutex> lock(mutex_); }
    done_.notify_all();
}

void ThreadPool::End(Loop& loop) {
    WaitBriefly([&] { return loop.working.load(std::memory_order_acquire) == 0; });
    std::unique_lock<std::mutex> lock(mutex_);
    Unqueue(loop);
    done_.wait(lock, [&] { return loop.working.load(std::memory_order_acquire) == 0; });
    if (loop.failure) std::rethrow_exception(loop.failure);
}

void ThreadPool::Run(Loop& loop, unsigned maxLanes) {
    if (loop.n == 0) return;
    const unsigned lanes = maxLanes == 0 ? Lanes() : std::min(maxLanes, Lanes());
    loop.lanes = static_cast<unsigned>(std::min<std::size_t>(lanes, loop.n));
    loop.joined = 1;
    loop.working.store(1, std::memory_order_relaxed);
    if (loop.lanes > 1) Queue(loop);
    Work(loop, 0);
    loop.working.fetch_sub(1, std::memory_order_acq_rel);
    End(loop);
}

void ThreadPool::Finish(Loop& loop) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (loop.joined < loop.lanes && loop.next.load(std::memory_order_relaxed) < loop.n) {
        const unsigned lane = loop.joined++;
        loop.working.fetch_add(1, std::memory_order_relaxed);
        if (loop.joined >= loop.lanes) Unqueue(loop);
        lock.unlock();
        Work(loop, lane);
        loop.working.fetch_sub(1, std::memory_order_acq_rel);
    } else {
        lock.unlock();
    }
    // Every lane was handed out, or the caller has claimed the rest: the loop ends once its
    // threads have left.
    End(loop);
}

std::unique_ptr<ThreadPool::BackgroundLoop> ThreadPool::Start(std::size_t n, unsigned maxLanes,
                                                              std::function<void(unsigned, std::size_t)> work) {
    try {
        auto loop = std::make_unique<Loop>();
        loop->n = n;
        const unsigned lanes = maxLanes == 0 ? Lanes() : std::min(maxLanes, Lanes());
        loop->lanes = static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(lanes, n)));
        auto handle = std::make_unique<BackgroundLoop>(*this, std::move(loop), std::move(work));
        return handle;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

ThreadPool::BackgroundLoop::BackgroundLoop(ThreadPool& pool, std::unique_ptr<Loop> loop,
                                           std::function<void(unsigned, std::size_t)> work)
    : pool_(pool), work_(std::move(work)), loop_(std::move(loop)) {
    loop_->context = &work_;
    loop_->call = [](void* context, unsigned lane, std::size_t i) {
        (*static_cast<std::function<void(unsigned, std::size_t)>*>(context))(lane, i);
    };
    if (loop_->n == 0) return;
    pool_.Queue(*loop_);
}

ThreadPool::BackgroundLoop::~BackgroundLoop() {
    try {
        Wait();
    } catch (...) {
        // The failure was the caller's to ask for.
    }
}

void ThreadPool::BackgroundLoop::Wait() {
    if (waited_) return;
    waited_ = true;
    if (loop_->n == 0) return;
    pool_.Finish(*loop_);
}

void ThreadPool::WorkerMain() {
    for (;;) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (queue_.empty() && !stopping_.load()) {
            // The loops of one task follow each other closely: a worker that watches for the
            // next one a little before it sleeps spares that loop a wake-up of every worker.
            lock.unlock();
            WaitBriefly([this] { return queued_.load(std::memory_order_acquire) != 0 || stopping_.load(); });
            lock.lock();
            wake_.wait(lock, [this] { return stopping_.load() || !queue_.empty(); });
        }
        if (stopping_.load()) return;
        // The oldest loop first: the outermost loops started first and hold the most work.
        Loop& loop = *queue_.front();
        if (loop.next.load(std::memory_order_relaxed) >= loop.n) {
            // Claimed to the end already: its threads finish it.
            Unqueue(loop);
            continue;
        }
        const unsigned lane = loop.joined++;
        loop.working.fetch_add(1, std::memory_order_relaxed);
        if (loop.joined >= loop.lanes) Unqueue(loop);
        lock.unlock();
        Work(loop, lane);
        Leave(loop);
    }
}

}  // namespace tarvox
