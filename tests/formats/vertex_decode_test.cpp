/*
 * Checks the functions that turn the raw bytes of one vertex element into floats or integers. The
 * type number decides how the bytes are read, and the chosen decoder decides how many components
 * come back and whether normalised types are scaled. The helpers FloatBytes and ShortBytes lay out
 * the input, and the tests compare exact results, including those for missing components,
 * unrepresentable values and unknown types.
 */
#include "formats/vertex_decode.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "titlegen/model_writer.h"

namespace tarvox {
namespace {

using titlegen::VertexType;

// The decoders take the type as a plain number, so the tests can also pass values such as 18 or
// 999 that go through no enumerator.
std::uint32_t T(VertexType type) { return static_cast<std::uint32_t>(type); }

std::vector<std::uint8_t> FloatBytes(std::initializer_list<float> values) {
    std::vector<std::uint8_t> out(values.size() * 4);
    std::size_t at = 0;
    for (float f : values) {
        std::memcpy(out.data() + at, &f, 4);
        at += 4;
    }
    return out;
}

// Stores the low 16 bits of each value, low byte first: -32768 becomes 00 80. Taking int lets
// signed shorts and bit patterns such as 0xC000 share one helper.
std::vector<std::uint8_t> ShortBytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    return out;
}

TEST(ElementSize, ByType) {
    struct Case {
        VertexType type;
        std::uint32_t size;
    } cases[] = {
        {VertexType::Float1, 4},    {VertexType::Float2, 8},  {VertexType::Float3, 12}, {VertexType::Float4, 16},
        {VertexType::D3dcolor, 4},  {VertexType::Ubyte4, 4},  {VertexType::Short2, 4},  {VertexType::Short4, 8},
        {VertexType::Ubyte4n, 4},   {VertexType::Short2n, 4}, {VertexType::Short4n, 8}, {VertexType::Ushort2n, 4},
        {VertexType::Ushort4n, 8},  {VertexType::Udec3, 0},   {VertexType::Dec3n, 0},   {VertexType::Float16_2, 4},
        {VertexType::Float16_4, 8}, {VertexType::Unknown, 0},
    };
    // A size of 0 marks a type that has no decoding, whether it is a named one such as Udec3 or a
    // number outside the table.
    for (const Case& c : cases) EXPECT_EQ(ElementSize(T(c.type)), c.size) << T(c.type);
    EXPECT_EQ(ElementSize(18), 0u);
    EXPECT_EQ(ElementSize(0xFFFFFFFF), 0u);
}

TEST(DecodeElement, UnsignedBytesNormaliseOnlyInFloatDecoders) {
    const std::uint8_t bytes[] = {255, 0, 128, 64};
    // Both types divide by 255 and keep the byte order, so x is byte 0 for D3dcolor as well, with
    // no swap of colour channels. The integer decoder returns the bytes unscaled.
    for (VertexType type : {VertexType::Ubyte4n, VertexType::D3dcolor}) {
        const Float4 f = DecodeFloat4(bytes, T(type));
        EXPECT_EQ(f.x, 1.0f);
        EXPECT_EQ(f.y, 0.0f);
        EXPECT_EQ(f.z, 128.0f / 255.0f);
        EXPECT_EQ(f.w, 64.0f / 255.0f);
        const Int4 i = DecodeInt4(bytes, T(type));
        EXPECT_EQ(i.x, 255);
        EXPECT_EQ(i.y, 0);
        EXPECT_EQ(i.z, 128);
        EXPECT_EQ(i.w, 64);
    }
    const Float3 raw = DecodeFloat3(bytes, T(VertexType::Ubyte4));
    EXPECT_EQ(raw.x, 255.0f);
    EXPECT_EQ(raw.z, 128.0f);
}

TEST(DecodeElement, SignedShortsDivideWithoutClamping) {
    const auto bytes = ShortBytes({-32768, 32767, -1, 5});
    // The divisor is 32767 for both signs, so -32768 gives about -1.00003. Code that uses these
    // values must accept results slightly below -1.
    const Float2 two = DecodeFloat2(bytes.data(), T(VertexType::Short2n));
    EXPECT_EQ(two.x, -32768.0f / 32767.0f);
    EXPECT_LT(two.x, -1.0f);
    EXPECT_EQ(two.y, 1.0f);
    const Float4 four = DecodeFloat4(bytes.data(), T(VertexType::Short4n));
    EXPECT_EQ(four.z, -1.0f / 32767.0f);
    EXPECT_EQ(four.w, 5.0f / 32767.0f);
    const Int4 ints = DecodeInt4(bytes.data(), T(VertexType::Short4n));
    EXPECT_EQ(ints.x, -32768);
    EXPECT_EQ(ints.w, 5);
    // The third short in the input is -1, so a zero here shows that the decoder stopped after two
    // components.
    const Int4 twoInts = DecodeInt4(bytes.data(), T(VertexType::Short2));
    EXPECT_EQ(twoInts.z, 0);  // a two-component type supplies nothing more
    // The same bytes read as unsigned: -32768 is 0x8000, or 32768, and -1 is 0xFFFF, or 65535,
    // which divides to exactly 1.
    const Float4 unsignedShorts = DecodeFloat4(bytes.data(), T(VertexType::Ushort4n));
    EXPECT_EQ(unsignedShorts.x, 32768.0f / 65535.0f);
    EXPECT_EQ(unsignedShorts.z, 1.0f);
    EXPECT_EQ(DecodeInt4(bytes.data(), T(VertexType::Ushort2n)).x, 32768);
}

TEST(DecodeElement, FloatsFillMissingComponentsAndTruncate) {
    const auto bytes = FloatBytes({2.9f, -2.9f});
    const Float3 f = DecodeFloat3(bytes.data(), T(VertexType::Float2));
    EXPECT_EQ(f.x, 2.9f);
    EXPECT_EQ(f.y, -2.9f);
    EXPECT_EQ(f.z, 0.0f);
    // Conversion to int drops the fraction towards zero, so -2.9 gives -2 and not -3. Missing
    // components are 0, w included.
    const Int4 i = DecodeInt4(bytes.data(), T(VertexType::Float2));
    EXPECT_EQ(i.x, 2);
    EXPECT_EQ(i.y, -2);
    EXPECT_EQ(i.z, 0);
    EXPECT_EQ(i.w, 0);
}

TEST(DecodeElement, TruncationOutOfRangeGivesMinimum) {
    // A C++ cast of a float outside the int range is undefined, so TruncateToInt has to give these
    // cases a fixed result. 2147483520 is 2^31 - 128, the largest float below 2^31, and must still
    // convert normally.
    struct Case {
        float value;
        std::int32_t expected;
    } cases[] = {
        {3e9f, INT32_MIN},           {-3e9f, INT32_MIN},          {NAN, INT32_MIN}, {INFINITY, INT32_MIN},
        {-2147483648.0f, INT32_MIN}, {2147483520.0f, 2147483520}, {-0.99f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TruncateToInt(c.value), c.expected) << c.value;
}

TEST(DecodeElement, HalvesDecodeThroughTheTables) {
    // A half has a sign bit, five exponent bits with bias 15 and ten fraction bits. 0x4100 has
    // exponent 16 and fraction 256/1024, so it is 1.25 * 2 = 2.5, which the integer decoder
    // truncates to 2.
    const auto bytes = ShortBytes({0x3C00, 0xC000, 0x3800, 0x4100});  // 1, -2, 0.5, 2.5
    const Float4 four = DecodeFloat4(bytes.data(), T(VertexType::Float16_4));
    EXPECT_EQ(four.x, 1.0f);
    EXPECT_EQ(four.y, -2.0f);
    EXPECT_EQ(four.z, 0.5f);
    EXPECT_EQ(four.w, 2.5f);
    const Float4 two = DecodeFloat4(bytes.data(), T(VertexType::Float16_2));
    EXPECT_EQ(two.z, 0.0f);
    const Int4 ints = DecodeInt4(bytes.data(), T(VertexType::Float16_4));
    EXPECT_EQ(ints.y, -2);
    EXPECT_EQ(ints.w, 2);
}

TEST(DecodeElement, ZeroSizedAndUnknownTypesDecodeToZeros) {
    // No input byte is zero, so the zeros below cannot have been read from the data.
    const std::uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (std::uint32_t type : {T(VertexType::Udec3), T(VertexType::Dec3n), T(VertexType::Unknown), 18u, 999u}) {
        const Float4 f = DecodeFloat4(bytes, type);
        EXPECT_EQ(f.x + f.y + f.z + f.w, 0.0f) << type;
        const Int4 i = DecodeInt4(bytes, type);
        EXPECT_EQ(i.x | i.y | i.z | i.w, 0) << type;
    }
}

// A decoder reads only the leading components it returns: placed at the very end of a
// sanitised allocation, a "Float4" read as two floats must not touch bytes 8-15.
TEST(DecodeElement, ReadsOnlyTheComponentsItReturns) {
    // Only 8 bytes are allocated although a Float4 element takes 16, so reading the whole element
    // first would overrun the block.
    std::vector<std::uint8_t> exact = FloatBytes({1.0f, 2.0f});
    const Float2 two = DecodeFloat2(exact.data(), T(VertexType::Float4));
    EXPECT_EQ(two.x, 1.0f);
    EXPECT_EQ(two.y, 2.0f);
    std::vector<std::uint8_t> three = FloatBytes({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(DecodeFloat3(three.data(), T(VertexType::Float4)).z, 3.0f);
}

}  // namespace
}  // namespace tarvox
