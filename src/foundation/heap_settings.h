// How the C runtime's heap treats freed blocks once several threads allocate at once.
#pragma once

#include <cstddef>

namespace tarvox {

// Blocks of up to this size come from the heap rather than from a mapping of their own.
inline constexpr std::size_t kHeapMappedFrom = std::size_t{32} << 20;
// The heap gives freed memory back to the system once this much lies free at its end.
inline constexpr std::size_t kHeapReturnedFrom = std::size_t{16} << 20;
// A heap that must grow takes this much more address space than it needs at once; pages that
// are not written cost no memory.
inline constexpr std::size_t kHeapGrowsBy = std::size_t{4} << 20;

// Keeps freed blocks in the process for the next allocation instead of unmapping them. By
// default the runtime maps each large block on its own and unmaps it when freed, and gives back
// the free end of each heap: the next block of that size is then faulted in page by page again,
// and every unmapping stops all the other threads of the process to flush their address
// translations. Threads that each convert one file after another pay that for every array of
// every file. Growing each thread's heap in large steps also spares most of the address-space
// changes, each of which holds up the page faults of every other thread. Returns false when the
// runtime refused a setting (the defaults then stay).
bool KeepFreedHeapMemory();

}  // namespace tarvox
