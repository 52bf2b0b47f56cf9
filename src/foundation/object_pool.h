// Fixed-size object pools: one pool per type, blocks of N slots linked into a free list, taken
// from the allocation table and never given back while the program runs. At process exit
// every pool frees its blocks, whatever they still hold.
//
// A class takes its memory from its pool by deriving from TAutoPoolClass<itself, N>:
//   struct Cell : TAutoPoolClass<Cell, 256> { Cell* next; TRefStr* record; };
//   Cell* cell = new Cell{};   // null when the pool cannot grow
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "foundation/spin_lock.h"

namespace tarvox {
namespace pool_detail {

struct PoolState {
    void* freeList = nullptr;  // the first pointer-size of a free slot links the next
    void* blocks = nullptr;    // the first pointer-size of a block links the previous block
    std::uint32_t blockCount = 0;
    std::atomic<bool> registered{false};
    PoolState* nextPool = nullptr;  // all pools, for the teardown at exit
    RecursiveSpinLock lock;
};

struct SlotLayout {
    std::size_t header;  // bytes before the first slot (the block link, aligned for the slots)
    std::size_t size;    // bytes per slot
    std::uint32_t count;
};

void* Allocate(PoolState& pool, const SlotLayout& layout);
void Free(PoolState& pool, void* slot);
std::uint32_t BlockCount(PoolState& pool);

// Makes sure the teardown that frees every pool's blocks at exit runs after everything
// constructed from here on has been destroyed.
void EnsureTeardown();

}  // namespace pool_detail

template <class T, std::uint32_t N>
class TAutoPoolClass {
    static_assert(N > 0);

  public:
    // A zero-filled slot (fresh) or a slot given back earlier; null when no block can be had.
    static void* Allocate() { return pool_detail::Allocate(state_, Layout()); }
    static void Free(void* slot) { pool_detail::Free(state_, slot); }
    static std::uint32_t BlockCount() { return pool_detail::BlockCount(state_); }
    static constexpr std::uint32_t SlotsPerBlock() { return N; }

    static void* operator new(std::size_t size) noexcept { return size <= Layout().size ? Allocate() : nullptr; }
    static void operator delete(void* slot) noexcept { Free(slot); }

  private:
    static constexpr std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }
    static constexpr pool_detail::SlotLayout Layout() {
        constexpr std::size_t align = alignof(T) > alignof(void*) ? alignof(T) : alignof(void*);
        constexpr std::size_t size = sizeof(T) > sizeof(void*) ? sizeof(T) : sizeof(void*);
        return {RoundUp(sizeof(void*), align), RoundUp(size, align), N};
    }

    static constinit inline pool_detail::PoolState state_{};
};

}  // namespace tarvox
