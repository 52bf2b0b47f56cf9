/*
 * Checks a cursor over a byte buffer: typed reads decode little-endian values and advance the
 * position, and a read that would cross the end fails.
 */
#include "formats/byte_reader.h"

#include <gtest/gtest.h>

#include "buffer_of.h"

namespace tarvox {
namespace {

TEST(ByteReader, ReadsLittleEndianAndStopsAtTheEnd) {
    // The explicit length of 9 keeps the two zero bytes, at which a plain C string would end.
    // Bytes 00 00 80 3f are 1.0f.
    ByteBuffer buffer = testing::BufferOf(std::string("\x01\x02\x03\x04\x00\x00\x80\x3f\x09", 9));
    ByteReader reader(buffer);
    std::uint32_t word = 0;
    ASSERT_TRUE(reader.ReadU32(word));
    EXPECT_EQ(word, 0x04030201u);
    float f = 0;
    ASSERT_TRUE(reader.ReadF32(f));
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(reader.Remaining(), 1u);
    // A read that does not fit fails and leaves the position where it was.
    EXPECT_FALSE(reader.ReadU32(word));
    EXPECT_EQ(reader.position, 8u);
    const std::uint8_t* bytes = nullptr;
    ASSERT_TRUE(reader.ReadBytes(1, bytes));
    EXPECT_EQ(bytes[0], 9);
    ASSERT_TRUE(reader.ReadBytes(0, bytes));
    EXPECT_FALSE(reader.ReadBytes(1, bytes));
}

TEST(ByteReader, NoBufferOrPositionPastTheEndReadsNothing) {
    ByteBuffer buffer = testing::BufferOf("abcd");
    // Position 5 of 4 bytes: Remaining has to clamp, because 4 - 5 in unsigned arithmetic would be
    // huge.
    ByteReader past(buffer, 5);
    const std::uint8_t* bytes = nullptr;
    EXPECT_EQ(past.Remaining(), 0u);
    EXPECT_FALSE(past.ReadBytes(0, bytes));
    ByteReader none;
    EXPECT_FALSE(none.ReadBytes(0, bytes));
    char out[4];
    ByteReader exact(buffer);
    EXPECT_FALSE(exact.ReadInto(out, 5));
    EXPECT_TRUE(exact.ReadInto(out, 4));
    EXPECT_EQ(out[3], 'd');
}

}  // namespace
}  // namespace tarvox
