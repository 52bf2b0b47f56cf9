// The process-wide allocation table. Every string buffer, small-string block, byte buffer, pool
// block and decoded array allocates and frees through it, so one place decides where heap
// memory comes from.
#pragma once

#include <atomic>
#include <cstddef>

namespace tarvox {

using AllocateFunction = void* (*)(std::size_t size);
using FreeFunction = void (*)(void* block);
using ReallocateFunction = void* (*)(void* block, std::size_t size);
using SpareFunction = int (*)();

// Four slots in this order. Until first used, each slot holds a stub that installs the C
// runtime's functions into all four slots and then makes its own call; the table is
// constant-initialised, so it works before any constructor of the program has run.
struct AllocationTable {
    std::atomic<AllocateFunction> allocate;
    std::atomic<FreeFunction> free;
    std::atomic<ReallocateFunction> reallocate;
    std::atomic<SpareFunction> spare;  // answers 0
};

AllocationTable& GetAllocationTable();

// Null on failure (also for size 0, which nothing in the program asks for).
void* MemAllocate(std::size_t size);
// Freeing null does nothing.
void MemFree(void* block);

// Installs other allocate and free functions (for instance to make allocations fail) and
// returns the ones installed before; the C runtime's stand in for null arguments.
struct AllocatorPair {
    AllocateFunction allocate;
    FreeFunction free;
};
AllocatorPair SetAllocator(AllocatorPair functions);

}  // namespace tarvox
