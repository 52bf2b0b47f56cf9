/*
 * Checks a cursor that reads numbers, bytes and text from a fixed range of memory. The Read, Seek
 * and Skip calls work on a position that moves only on success, while the At calls take an offset
 * from the start of the range and leave the position alone. Each access is checked against the end
 * first, and a failed one leaves the output as it was.
 */
#include "foundation/byte_cursor.h"

#include <gtest/gtest.h>
#include <string>

namespace tarvox {
namespace {

// The cursor reads the string's own memory, so the tests keep each string in a named variable that
// outlives the cursor.
const std::uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

TEST(ByteCursor, ReadsLittleEndianAndStopsAtTheEnd) {
    // The explicit length is needed because the data contains zero bytes. The nine bytes are a
    // word, the float 0x3F800000, which is 1.0, and one spare byte.
    const std::string data("\x01\x02\x03\x04\x00\x00\x80\x3f\x09", 9);
    ByteCursor cursor(Bytes(data), data.size());
    std::uint32_t word = 0;
    ASSERT_TRUE(cursor.ReadU32(word));
    EXPECT_EQ(word, 0x04030201u);
    float f = 0;
    ASSERT_TRUE(cursor.ReadF32(f));
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(cursor.Remaining(), 1u);
    // A read that does not fit fails and leaves the position where it was.
    EXPECT_FALSE(cursor.ReadU32(word));
    EXPECT_EQ(word, 0x04030201u);
    EXPECT_EQ(cursor.Position(), 8u);
    const std::uint8_t* bytes = nullptr;
    ASSERT_TRUE(cursor.ReadBytes(1, bytes));
    EXPECT_EQ(bytes[0], 9);
    EXPECT_TRUE(cursor.AtEnd());
    ASSERT_TRUE(cursor.ReadBytes(0, bytes));
    EXPECT_FALSE(cursor.ReadBytes(1, bytes));
    std::uint8_t byte = 0;
    EXPECT_FALSE(cursor.ReadU8(byte));
}

TEST(ByteCursor, ReadsBigEndian) {
    const std::string data("\x01\x02\x03\x04\x05\x06", 6);
    ByteCursor cursor(Bytes(data), data.size());
    std::uint32_t word = 0;
    std::uint16_t half = 0;
    ASSERT_TRUE(cursor.ReadU32BE(word));
    EXPECT_EQ(word, 0x01020304u);
    ASSERT_TRUE(cursor.ReadU16BE(half));
    EXPECT_EQ(half, 0x0506u);
    EXPECT_FALSE(cursor.ReadU16BE(half));
    // Offset 2 counts from the start although the position is already at the end. Bytes 2 to 5
    // just fit; offset 3 would need a seventh byte.
    EXPECT_TRUE(cursor.U32BEAt(2, word));
    EXPECT_EQ(word, 0x03040506u);
    EXPECT_FALSE(cursor.U32BEAt(3, word));
    ByteCursor again(Bytes(data), data.size());
    ASSERT_TRUE(again.ReadU16(half));
    EXPECT_EQ(half, 0x0201u);
}

TEST(ByteCursor, NoBytesOrPositionPastTheEndReadsNothing) {
    const std::string data = "abcd";
    // The position is 5 in 4 bytes. Remaining has to give 0 here, as the unsigned difference 4 - 5
    // would be huge.
    ByteCursor past(Bytes(data), data.size(), 5);
    const std::uint8_t* bytes = nullptr;
    EXPECT_EQ(past.Remaining(), 0u);
    // A position past the end has no bytes left, not even none.
    EXPECT_FALSE(past.ReadBytes(0, bytes));
    ByteCursor none;
    EXPECT_TRUE(none.ReadBytes(0, bytes));
    EXPECT_FALSE(none.ReadBytes(1, bytes));
    char out[8] = {};
    ByteCursor exact(Bytes(data), data.size());
    // ReadInto copies all or nothing: asking for 5 of 4 bytes leaves the output untouched.
    EXPECT_FALSE(exact.ReadInto(out, 5));
    EXPECT_EQ(out[0], 0);
    EXPECT_TRUE(exact.ReadInto(out, 4));
    EXPECT_EQ(out[3], 'd');
}

TEST(ByteCursor, SeekAndSkipStayInside) {
    const std::string data = "abcdef";
    ByteCursor cursor(Bytes(data), data.size());
    EXPECT_TRUE(cursor.Seek(6));
    EXPECT_FALSE(cursor.Seek(7));
    EXPECT_EQ(cursor.Position(), 6u);
    EXPECT_TRUE(cursor.Seek(2));
    EXPECT_FALSE(cursor.Skip(5));
    EXPECT_TRUE(cursor.Skip(4));
    // From position 6, adding UINT64_MAX wraps round to 5, which is inside the data. The check
    // must compare with the bytes remaining, not with the sum.
    EXPECT_FALSE(cursor.Skip(UINT64_MAX));
    EXPECT_EQ(cursor.Position(), 6u);
}

TEST(ByteCursor, OffsetCountsFromTheWholeInput) {
    const std::string data = "0123456789";
    // The last argument is where the window starts in the whole input, so Offset is 1000 plus the
    // position.
    ByteCursor window(Bytes(data) + 4, 6, 0, 1000);
    EXPECT_EQ(window.Offset(), 1000u);
    ASSERT_TRUE(window.Skip(2));
    EXPECT_EQ(window.Position(), 2u);
    EXPECT_EQ(window.Offset(), 1002u);
    // Sub counts from the start of the window and not from the position 2, giving 1000 + 3 = 1003.
    // Its byte 1 is character 4 + 3 + 1 of the text, '8'.
    const ByteCursor part = window.Sub(3, 2);
    EXPECT_EQ(part.Size(), 2u);
    EXPECT_EQ(part.Offset(), 1003u);
    std::uint8_t byte = 0;
    ASSERT_TRUE(part.U8At(1, byte));
    EXPECT_EQ(byte, '8');
    EXPECT_FALSE(part.U8At(2, byte));
    // A piece that does not lie inside is empty.
    EXPECT_EQ(window.Sub(5, 2).Size(), 0u);
    EXPECT_EQ(window.Sub(UINT64_MAX, 2).Size(), 0u);
}

TEST(ByteCursor, ReadsAtOffsetsWithoutWrapping) {
    const std::string data("\x01\x00\x00\x00\x00\x00\x80\x3f\x00\x00\x00\x40z\0", 14);
    ByteCursor cursor(Bytes(data), data.size());
    std::uint32_t word = 7;
    EXPECT_TRUE(cursor.U32At(0, word));
    EXPECT_EQ(word, 1u);
    // Offsets near the top of the range do not wrap into the data.
    EXPECT_FALSE(cursor.U32At(UINT64_MAX - 1, word));
    EXPECT_FALSE(cursor.Contains(2, UINT64_MAX));
    float floats[2] = {9, 9};
    EXPECT_TRUE(cursor.F32sAt(4, floats, 2));
    EXPECT_EQ(floats[0], 1.0f);
    EXPECT_EQ(floats[1], 2.0f);
    // Four floats from offset 4 would end at 20, past the 14 bytes, so none is written, not even
    // the two that fit.
    float untouched[4] = {5, 5, 5, 5};
    EXPECT_FALSE(cursor.F32sAt(4, untouched, 4));
    EXPECT_EQ(untouched[0], 5.0f);
    EXPECT_EQ(cursor.Position(), 0u);
}

TEST(ByteCursor, TextNeedsItsTerminatorInside) {
    // The length of 5 leaves out the literal's own final zero. The text at 3 therefore has no
    // terminator inside the range and gives null.
    const std::string data("ab\0cd", 5);
    ByteCursor cursor(Bytes(data), data.size());
    std::size_t length = 9;
    ASSERT_NE(cursor.TextAt(0, &length), nullptr);
    EXPECT_EQ(length, 2u);
    EXPECT_STREQ(cursor.TextAt(1), "b");
    EXPECT_EQ(cursor.TextAt(3), nullptr);
    EXPECT_EQ(cursor.TextAt(5), nullptr);
}

TEST(ByteCursor, ReadsAByteBuffer) {
    ByteBuffer buffer(16);
    ASSERT_TRUE(buffer.Resize(4));
    const std::uint8_t bytes[] = {0x78, 0x56, 0x34, 0x12};
    std::memcpy(buffer.Data(), bytes, 4);
    ByteCursor cursor(buffer);
    std::uint32_t word = 0;
    ASSERT_TRUE(cursor.ReadU32(word));
    EXPECT_EQ(word, 0x12345678u);
    EXPECT_EQ(LoadLE32(bytes), 0x12345678u);
    // The same four bytes give 0x12345678 low byte first and 0x78563412 high byte first.
    EXPECT_EQ(LoadBE32(bytes), 0x78563412u);
    EXPECT_EQ(LoadLE16(bytes), 0x5678u);
    EXPECT_EQ(LoadBE16(bytes), 0x7856u);
}

}  // namespace
}  // namespace tarvox
