// Filling large per-vertex arrays on the shared pool: each lane takes contiguous runs of the
// records, so what is written does not depend on the number of lanes.
#pragma once

#include <algorithm>
#include <cstdint>

#include "foundation/thread_pool.h"

namespace tarvox::gltf {

// Runs of fewer records than this are not worth handing over.
inline constexpr std::uint32_t kRecordsPerThread = 32768;

// Calls fill(first, end) for consecutive runs covering [0, n).
template <class Fill>
void ParallelFill(std::uint32_t n, Fill fill) {
    ThreadPool& pool = ThreadPool::Shared();
    const unsigned runs = std::max(1u, std::min(pool.Lanes(), n / kRecordsPerThread));
    auto start = [&](std::size_t r) { return static_cast<std::uint32_t>(std::uint64_t{n} * r / runs); };
    pool.ParallelFor(runs, 0, [&](unsigned, std::size_t r) { fill(start(r), start(r + 1)); });
}

}  // namespace tarvox::gltf
