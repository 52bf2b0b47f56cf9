/*
 * Checks the shared table of allocation functions: using it once replaces its initial stubs with
 * the runtime's functions, and SetAllocator installs another pair and returns the previous one.
 */
#include "foundation/allocation.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tarvox {
namespace {

std::atomic<int> gCounted{0};
void* CountingAllocate(std::size_t size) {
    ++gCounted;
    return std::malloc(size);
}

TEST(AllocationTable, StubsHaveInstalledTheRuntimeAfterFirstUse) {
    void* block = MemAllocate(16);
    ASSERT_NE(block, nullptr);
    MemFree(block);
    AllocationTable& table = GetAllocationTable();
    // All four slots now hold the runtime's functions; the spare one answers 0.
    EXPECT_EQ(table.spare.load()(), 0);
    void* grown = table.reallocate.load()(nullptr, 8);
    ASSERT_NE(grown, nullptr);
    table.free.load()(grown);
    MemFree(nullptr);
}

TEST(AllocationTable, InstalledAllocatorServesEveryAllocation) {
    gCounted = 0;
    // The previous pair must go back before the test ends, or later tests would be counted too.
    // The allocation of 5 bytes shows that counting has stopped.
    const AllocatorPair previous = SetAllocator({&CountingAllocate, nullptr});
    void* a = MemAllocate(10);
    void* b = MemAllocate(20);
    SetAllocator(previous);
    EXPECT_EQ(gCounted.load(), 2);
    MemFree(a);
    MemFree(b);
    void* c = MemAllocate(5);
    MemFree(c);
    EXPECT_EQ(gCounted.load(), 2);
}

}  // namespace
}  // namespace tarvox
