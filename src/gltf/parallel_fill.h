// Filling large per-vertex arrays on several threads: each thread takes one contiguous run of
// the records, so what is written does not depend on the number of threads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace tarvox::gltf {

// Runs of fewer records than this are not worth a thread.
inline constexpr std::uint32_t kRecordsPerThread = 32768;

// Calls fill(first, end) for consecutive runs covering [0, n), the first on the calling thread.
// A thread that cannot be started leaves its run to the calling thread.
template <class Fill>
void ParallelFill(std::uint32_t n, Fill fill) {
    const unsigned cores = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    const unsigned runs = std::max(1u, std::min(cores, n / kRecordsPerThread));
    auto start = [&](unsigned r) { return static_cast<std::uint32_t>(std::uint64_t{n} * r / runs); };
    std::vector<std::thread> threads;
    std::vector<unsigned> leftOver;
    for (unsigned r = 1; r < runs; ++r) {
        try {
            threads.emplace_back(fill, start(r), start(r + 1));
        } catch (const std::system_error&) {
            leftOver.push_back(r);
        }
    }
    fill(start(0), start(1));
    for (const unsigned r : leftOver) fill(start(r), start(r + 1));
    for (std::thread& t : threads) t.join();
}

}  // namespace tarvox::gltf
