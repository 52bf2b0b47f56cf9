// Large per-vertex copies split into runs that go side by side on threads of their own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <thread>
#include <vector>

namespace tarvox {

// How many runs n records make: one per core (at most 8), each of at least minRun records.
inline unsigned RunCount(std::uint32_t n, std::uint32_t minRun) {
    constexpr unsigned kMaxRuns = 8;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min({cores, kMaxRuns, std::max(1u, n / std::max(1u, minRun))});
}

// The records [first, end) of run r of `runs` over n records.
inline std::uint32_t RunStart(std::uint32_t n, unsigned runs, unsigned r) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(n) * r / runs);
}

// Calls work(r, first, end) for every run r of `runs` over n records, the runs on threads of
// their own; runs that cannot have a thread go on the calling thread.
template <class Work>
void ParallelRuns(std::uint32_t n, unsigned runs, Work work) {
    std::vector<std::thread> pool;
    unsigned started = 1;
    try {
        pool.reserve(runs > 0 ? runs - 1 : 0);
        for (; started < runs; ++started)
            pool.emplace_back(work, started, RunStart(n, runs, started), RunStart(n, runs, started + 1));
    } catch (const std::exception&) {
        // Fewer threads than runs: the calling thread takes the rest below.
    }
    work(0u, 0u, RunStart(n, runs, 1));
    for (unsigned r = started; r < runs; ++r) work(r, RunStart(n, runs, r), RunStart(n, runs, r + 1));
    for (std::thread& t : pool) t.join();
}

}  // namespace tarvox
