// Large per-record work split into runs of consecutive records that go side by side on the
// shared pool's lanes. The cut depends on the record count and the lane count alone, never on
// timing, so what each run writes is the same from call to call.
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
    // One run is done here: a pool loop, even of one, takes the pool's lock to end, and small
    // inputs read on many lanes at once (rig files, models) would all queue on it.
    if (runs == 1) {
        work(0u, 0u, n);
        return;
    }
    ThreadPool::Shared().ParallelFor(runs, 0, [&](unsigned, std::size_t r) {
        const auto run = static_cast<unsigned>(r);
        work(run, RunStart(n, runs, run), RunStart(n, runs, run + 1));
    });
}

// Calls fill(first, end) for consecutive runs covering [0, n), each of at least minRun records
// unless n is smaller; fewer records are not worth handing over.
template <class Fill>
void ParallelFill(std::uint32_t n, std::uint32_t minRun, Fill fill) {
    ParallelRuns(n, RunCount(n, minRun),
                 [&fill](unsigned, std::uint32_t first, std::uint32_t end) { fill(first, end); });
}

}  // namespace tarvox
