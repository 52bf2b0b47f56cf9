/*
 * Checks a byte buffer whose capacity grows in whole granules and is separate from its size.
 * Reserve changes only the capacity and Resize also sets the size; both zero the bytes that growth
 * adds, while the ForOverwrite forms promise only the old contents. A failed growth drops the
 * block, and Release and moves leave nothing behind that could be freed twice.
 */
#include "foundation/byte_buffer.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "foundation/failing_allocator.h"

namespace tarvox {
namespace {

TEST(ByteBuffer, ReserveRoundsUpToWholeGranules) {
    struct Case {
        std::uint32_t granule, n, capacity;
    };
    // With granule 8192, a request for 8193 takes two granules, 16384. Granules 0 and 1 both give
    // the exact size, so 0 must not reach a division.
    const std::vector<Case> cases = {
        {8192, 1, 8192}, {8192, 8192, 8192}, {8192, 8193, 16384}, {0x100000, 10, 0x100000},
        {1, 7, 7},       {0, 7, 7},          {3, 0, 0},
    };
    for (const Case& c : cases) {
        ByteBuffer buffer(c.granule);
        EXPECT_TRUE(buffer.Reserve(c.n));
        EXPECT_EQ(buffer.Capacity(), c.capacity) << c.granule << " " << c.n;
        EXPECT_EQ(buffer.Size(), 0u);
    }
}

TEST(ByteBuffer, GrowingKeepsTheWholeOldBlockAndZeroesTheRest) {
    ByteBuffer buffer(4);
    ASSERT_TRUE(buffer.Resize(2));
    // Growth has to copy the old capacity and not just the size: bytes 2 and 3 lie beyond the size
    // of 2 and must survive.
    std::memcpy(buffer.Data(), "\x11\x22\x33\x44", 4);  // beyond the size, inside the capacity
    const std::uint8_t* before = buffer.Data();
    EXPECT_TRUE(buffer.Reserve(3));  // still within the capacity
    EXPECT_EQ(buffer.Data(), before);
    ASSERT_TRUE(buffer.Reserve(9));
    EXPECT_EQ(buffer.Capacity(), 12u);
    EXPECT_EQ(buffer.Size(), 2u);
    const std::uint8_t expected[12] = {0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(buffer.Data(), expected, 12), 0);
}

// Growth for a caller that overwrites keeps the old block and the size, rounds like Reserve,
// and a later Reserve still zeroes what it adds.
TEST(ByteBuffer, GrowingForOverwriteKeepsTheOldBlock) {
    ByteBuffer buffer(4);
    ASSERT_TRUE(buffer.Resize(3));
    std::memcpy(buffer.Data(), "abc", 3);
    ASSERT_TRUE(buffer.ReserveForOverwrite(9));
    EXPECT_EQ(buffer.Capacity(), 12u);
    EXPECT_EQ(buffer.Size(), 3u);
    EXPECT_EQ(std::memcmp(buffer.Data(), "abc", 3), 0);
    ASSERT_TRUE(buffer.ResizeForOverwrite(10));
    EXPECT_EQ(buffer.Size(), 10u);
    EXPECT_EQ(std::memcmp(buffer.Data(), "abc", 3), 0);
    // The capacity is 12 after the overwrite growth, so this adds bytes 12 to 15, and only those
    // are checked. Bytes 3 to 11 have no promised value.
    ASSERT_TRUE(buffer.Reserve(16));
    for (std::uint32_t i = 12; i < 16; ++i) EXPECT_EQ(buffer.Data()[i], 0) << i;
}

TEST(ByteBuffer, ResizeSetsTheSizeInBothDirections) {
    ByteBuffer buffer(16);
    ASSERT_TRUE(buffer.Resize(40));
    EXPECT_EQ(buffer.Size(), 40u);
    EXPECT_EQ(buffer.Capacity(), 48u);
    // Shrinking changes the size only; the capacity stays at 48, three granules of 16.
    ASSERT_TRUE(buffer.Resize(5));
    EXPECT_EQ(buffer.Size(), 5u);
    EXPECT_EQ(buffer.Capacity(), 48u);
    ASSERT_TRUE(buffer.Resize(0));
    EXPECT_TRUE(buffer.Empty());
}

TEST(ByteBuffer, FailedGrowthLeavesTheBufferEmpty) {
    ByteBuffer buffer(8);
    ASSERT_TRUE(buffer.Resize(8));
    {
        // The failing allocator exists for this one call. Growth from 8 to 16 fails and the old
        // contents are lost as well, so callers cannot go on using them.
        test::FailingAllocator failing;
        EXPECT_FALSE(buffer.Resize(9));
    }
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(buffer.Capacity(), 0u);
    EXPECT_EQ(buffer.Granule(), 8u);
}

TEST(ByteBuffer, CapacityBeyondThirtyTwoBitsFails) {
    ByteBuffer buffer(8192);
    ASSERT_TRUE(buffer.Resize(100));
    // UINT32_MAX rounds up to 2^32, which a 32-bit capacity would store as 0.
    EXPECT_FALSE(buffer.Reserve(UINT32_MAX));  // rounds up past 2^32
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Capacity(), 0u);
}

TEST(ByteBuffer, ReleaseKeepsTheGranule) {
    ByteBuffer buffer(100);
    ASSERT_TRUE(buffer.Resize(150));
    buffer.Release();
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(buffer.Capacity(), 0u);
    EXPECT_EQ(buffer.Granule(), 100u);
    ASSERT_TRUE(buffer.Reserve(1));
    EXPECT_EQ(buffer.Capacity(), 100u);
}

TEST(ByteBuffer, MoveHandsTheBlockOver) {
    ByteBuffer a(16);
    ASSERT_TRUE(a.Resize(3));
    const std::uint8_t* block = a.Data();
    ByteBuffer b(std::move(a));
    EXPECT_EQ(b.Data(), block);
    EXPECT_EQ(b.Size(), 3u);
    EXPECT_EQ(a.Data(), nullptr);
    ByteBuffer c(4);
    ASSERT_TRUE(c.Resize(1));
    c = std::move(b);
    EXPECT_EQ(c.Data(), block);
    // The granule travels with the block, so c now grows in steps of 16 and no longer 4.
    EXPECT_EQ(c.Granule(), 16u);
}

}  // namespace
}  // namespace tarvox
