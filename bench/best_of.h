// Timing for the benchmarks: the best of several rounds after one untimed round that warms the
// caches, in milliseconds.
#pragma once

#include <algorithm>
#include <chrono>

namespace tarvox::bench {

inline constexpr int kRounds = 7;

template <class F>
double BestOf(F&& run) {
    using Clock = std::chrono::steady_clock;
    run();
    double best = 1e300;
    for (int i = 0; i < kRounds; ++i) {
        const Clock::time_point start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

}  // namespace tarvox::bench
