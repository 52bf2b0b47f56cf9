/*
 * Routes heap requests through a table of four atomic function pointers that start out as stubs.
 * The first call through a stub swaps the C runtime's functions into the slots still holding
 * stubs, then serves the request itself; later calls load the slot and go straight to the
 * installed function.
 */
#include "foundation/allocation.h"

#include <cstdlib>

namespace tarvox {
namespace {

void* RuntimeAllocate(std::size_t size) { return size == 0 ? nullptr : std::malloc(size); }
void RuntimeFree(void* block) { std::free(block); }
void* RuntimeReallocate(void* block, std::size_t size) { return std::realloc(block, size); }
int RuntimeSpare() { return 0; }

void InstallRuntime();

void* StubAllocate(std::size_t size) {
    InstallRuntime();
    return RuntimeAllocate(size);
}
void StubFree(void* block) {
    InstallRuntime();
    RuntimeFree(block);
}
void* StubReallocate(void* block, std::size_t size) {
    InstallRuntime();
    return RuntimeReallocate(block, size);
}
int StubSpare() {
    InstallRuntime();
    return RuntimeSpare();
}

constinit AllocationTable gTable{{StubAllocate}, {StubFree}, {StubReallocate}, {StubSpare}};

// Replaces only slots that still hold their stubs, so an allocator installed meanwhile stays.
template <class Fn>
void InstallIfStub(std::atomic<Fn>& slot, Fn stub, Fn runtime) {
    // A failed exchange overwrites its first argument with the slot's current value, so the stub
    // is passed in a local; failure needs no handling, as the slot is already filled.
    Fn expected = stub;
    slot.compare_exchange_strong(expected, runtime);
}

void InstallRuntime() {
    InstallIfStub<AllocateFunction>(gTable.allocate, StubAllocate, RuntimeAllocate);
    InstallIfStub<FreeFunction>(gTable.free, StubFree, RuntimeFree);
    InstallIfStub<ReallocateFunction>(gTable.reallocate, StubReallocate, RuntimeReallocate);
    InstallIfStub<SpareFunction>(gTable.spare, StubSpare, RuntimeSpare);
}

}  // namespace

AllocationTable& GetAllocationTable() { return gTable; }

void* MemAllocate(std::size_t size) { return gTable.allocate.load(std::memory_order_acquire)(size); }

void MemFree(void* block) {
    if (block == nullptr) return;
    // The function installed now frees the block, whichever allocator was installed when it was
    // allocated.
    gTable.free.load(std::memory_order_acquire)(block);
}

AllocatorPair SetAllocator(AllocatorPair functions) {
    // Replaces the stubs first, so the pair returned below does not hold them.
    InstallRuntime();
    const AllocateFunction allocate = functions.allocate ? functions.allocate : RuntimeAllocate;
    const FreeFunction release = functions.free ? functions.free : RuntimeFree;
    AllocatorPair previous{gTable.allocate.exchange(allocate), gTable.free.exchange(release)};
    return previous;
}

}  // namespace tarvox
