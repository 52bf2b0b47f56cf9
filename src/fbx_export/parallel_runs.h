// Large per-vertex copies split into runs that go side by side on the shared pool's lanes.
#pragma once

#include <algorithm>
#include <cstdint>

#include "foundation/thread_pool.h"

namespace tarvox {

// How many runs n records make: one per lane of the shared pool, each of at least minRun records.
inline unsigned RunCount(std::uint32_t n, std::uint32_t minRun) {
    return std::min(ThreadPool::Shared().Lanes(), std::max(1u, n / std::max(1u, minRun)));
}

// The records [first, end) of run r of `runs` over n records.
inline std::uint32_t RunStart(std::uint32_t n, unsigned runs, unsigned r) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(n) * r / runs);
}

// Calls work(r, first, end) for every run r of `runs` over n records, on the shared pool.
template <class Work>
void ParallelRuns(std::uint32_t n, unsigned runs, Work work) {
    ThreadPool::Shared().ParallelFor(runs, 0, [&](unsigned, std::size_t r) {
        const auto run = static_cast<unsigned>(r);
        work(run, RunStart(n, runs, run), RunStart(n, runs, run + 1));
    });
}

}  // namespace tarvox
