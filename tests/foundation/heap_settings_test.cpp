#include "foundation/heap_settings.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>

#include "foundation/thread_pool.h"

namespace tarvox {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerHeap = true;
#else
constexpr bool kSanitizerHeap = false;
#endif

// Once the shared pool runs, a block of several MiB is carved from the heap rather than mapped
// on its own, and freeing it keeps the memory for the next one: nothing is unmapped between
// one conversion and the next.
TEST(HeapSettings, ThePoolsStartKeepsLargeFreedBlocksInTheProcess) {
    if (kSanitizerHeap) GTEST_SKIP() << "the address sanitizer's allocator takes no heap settings";
    ThreadPool::Shared();
    constexpr std::size_t kSize = std::size_t{8} << 20;
    static_assert(kSize < kHeapMappedFrom);
    // What lies free at the heap's end after the free stays below the point where it is given back.
    static_assert(kSize + kHeapGrowsBy < kHeapReturnedFrom);
    const struct mallinfo2 before = mallinfo2();
    auto* block = static_cast<volatile unsigned char*>(std::malloc(kSize));
    ASSERT_NE(block, nullptr);
    for (std::size_t i = 0; i < kSize; i += 4096) block[i] = 1;
    const struct mallinfo2 held = mallinfo2();
    std::free(const_cast<unsigned char*>(block));
    const struct mallinfo2 after = mallinfo2();
    EXPECT_EQ(held.hblkhd, before.hblkhd) << "the block was mapped on its own";
    EXPECT_EQ(after.arena, held.arena) << "the freed block went back to the system";
}

}  // namespace
}  // namespace tarvox
