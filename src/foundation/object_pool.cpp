#include "foundation/object_pool.h"

#include <atomic>
#include <cstring>

#include "foundation/allocation.h"

namespace tarvox::pool_detail {
namespace {

constinit RecursiveSpinLock gRegistryLock;
constinit PoolState* gPools = nullptr;
// Set once the pools' blocks are gone: objects destroyed later give nothing back.
constinit std::atomic<bool> gTornDown{false};

void** Link(void* p) { return static_cast<void**>(p); }

void FreeBlocks(PoolState& pool) {
    SpinLockGuard hold(pool.lock);
    void* block = pool.blocks;
    while (block != nullptr) {
        void* previous = *Link(block);
        MemFree(block);
        block = previous;
    }
    pool.blocks = nullptr;
    pool.freeList = nullptr;
    pool.blockCount = 0;
}

struct Teardown {
    ~Teardown() {
        gTornDown.store(true);
        SpinLockGuard hold(gRegistryLock);
        for (PoolState* pool = gPools; pool != nullptr; pool = pool->nextPool) FreeBlocks(*pool);
    }
};

void Register(PoolState& pool) {
    if (pool.registered.load(std::memory_order_acquire)) return;
    EnsureTeardown();
    SpinLockGuard hold(gRegistryLock);
    if (pool.registered.load(std::memory_order_relaxed)) return;
    pool.nextPool = gPools;
    gPools = &pool;
    pool.registered.store(true, std::memory_order_release);
}

bool Grow(PoolState& pool, const SlotLayout& layout) {
    const std::size_t bytes = layout.header + layout.size * layout.count;
    void* block = MemAllocate(bytes);
    if (block == nullptr) return false;
    std::memset(block, 0, bytes);
    *Link(block) = pool.blocks;
    pool.blocks = block;
    ++pool.blockCount;
    // Slots join the free list in address order, the first slot at its head.
    char* first = static_cast<char*>(block) + layout.header;
    void* next = pool.freeList;
    for (std::uint32_t i = layout.count; i-- > 0;) {
        char* slot = first + layout.size * i;
        *Link(slot) = next;
        next = slot;
    }
    pool.freeList = next;
    return true;
}

}  // namespace

void EnsureTeardown() { static Teardown teardown; }

namespace {
// Set up before the entry point runs, so the teardown outlives everything the program builds
// from then on, function-local statics included.
[[maybe_unused]] const bool gTeardownReady = (EnsureTeardown(), true);
}  // namespace

void* Allocate(PoolState& pool, const SlotLayout& layout) {
    Register(pool);
    SpinLockGuard hold(pool.lock);
    if (pool.freeList == nullptr && !Grow(pool, layout)) return nullptr;
    void* slot = pool.freeList;
    pool.freeList = *Link(slot);
    // A fresh slot is all zeros; a reused one loses its link too.
    *Link(slot) = nullptr;
    return slot;
}

void Free(PoolState& pool, void* slot) {
    if (slot == nullptr || gTornDown.load()) return;
    SpinLockGuard hold(pool.lock);
    *Link(slot) = pool.freeList;
    pool.freeList = slot;
}

std::uint32_t BlockCount(PoolState& pool) {
    SpinLockGuard hold(pool.lock);
    return pool.blockCount;
}

}  // namespace tarvox::pool_detail
