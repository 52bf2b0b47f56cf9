#include "foundation/thread_pool.h"

#include <algorithm>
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
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void ThreadPool::Work(Loop& loop, unsigned lane, std::unique_lock<std::mutex>& lock) {
    ++loop.working;
    while (loop.next < loop.n) {
        const std::size_t i = loop.next++;
        lock.unlock();
        try {
            loop.call(loop.context, lane, i);
        } catch (...) {
            lock.lock();
            if (!loop.failure) loop.failure = std::current_exception();
            // The rest is not started once a call has failed.
            loop.next = loop.n;
            continue;
        }
        lock.lock();
    }
    --loop.working;
    // Nothing is left to claim: no thread need join it any more.
    const auto it = std::find(queue_.begin(), queue_.end(), &loop);
    if (it != queue_.end()) queue_.erase(it);
}

void ThreadPool::Run(Loop& loop, unsigned maxLanes) {
    if (loop.n == 0) return;
    const unsigned lanes = maxLanes == 0 ? Lanes() : std::min(maxLanes, Lanes());
    loop.lanes = static_cast<unsigned>(std::min<std::size_t>(lanes, loop.n));
    loop.joined = 1;
    std::unique_lock<std::mutex> lock(mutex_);
    if (loop.lanes > 1) {
        queue_.push_back(&loop);
        wake_.notify_all();
    }
    Work(loop, 0, lock);
    done_.wait(lock, [&] { return loop.working == 0; });
    if (loop.failure) std::rethrow_exception(loop.failure);
}

void ThreadPool::Finish(Loop& loop, std::unique_lock<std::mutex>& lock) {
    if (loop.joined < loop.lanes && loop.next < loop.n) {
        const unsigned lane = loop.joined++;
        if (loop.joined >= loop.lanes) {
            const auto it = std::find(queue_.begin(), queue_.end(), &loop);
            if (it != queue_.end()) queue_.erase(it);
        }
        Work(loop, lane, lock);
    }
    done_.wait(lock, [&] { return loop.working == 0 && loop.next >= loop.n; });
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
    std::lock_guard<std::mutex> lock(pool_.mutex_);
    pool_.queue_.push_back(loop_.get());
    pool_.wake_.notify_all();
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
    std::unique_lock<std::mutex> lock(pool_.mutex_);
    pool_.Finish(*loop_, lock);
    if (loop_->failure) std::rethrow_exception(loop_->failure);
}

void ThreadPool::WorkerMain() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        // The oldest loop first: the outermost loops started first and hold the most work.
        Loop& loop = *queue_.front();
        const unsigned lane = loop.joined++;
        if (loop.joined >= loop.lanes) queue_.pop_front();
        Work(loop, lane, lock);
        done_.notify_all();
    }
}

}  // namespace tarvox
