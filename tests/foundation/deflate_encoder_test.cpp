// The piece encoder: whatever the bytes, its blocks inflate with zlib to exactly those bytes, stay
// within the bound, join with the next piece's blocks into one stream, and are the same on every
// call.
#include "foundation/deflate_encoder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace tarvox {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t NextNoise(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

Bytes Noise(std::size_t size, std::uint32_t seed) {
    Bytes out(size);
    for (auto& b : out) b = static_cast<std::uint8_t>(NextNoise(seed));
    return out;
}

// Little-endian int32 values of a slow ramp with every third one negative: what a polygon index
// array looks like. Some of its blocks need codes longer than 15 bits shortened.
Bytes IndexRamp(std::size_t count) {
    Bytes out;
    for (std::size_t i = 0; i < count; ++i) {
        std::int32_t v = static_cast<std::int32_t>(i / 2);
        if (i % 3 == 2) v = ~v;
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
    }
    return out;
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct Case {
    const char* name;
    Bytes data;
};

std::vector<Case> Cases() {
    Bytes repeatAtWindow = Noise(32768, 5);
    repeatAtWindow = Concat(repeatAtWindow, repeatAtWindow);
    Bytes repeatPastWindow = Concat(Noise(32769, 6), Bytes());
    repeatPastWindow = Concat(repeatPastWindow, Bytes(repeatPastWindow.begin(), repeatPastWindow.begin() + 1000));
    return {
        {"Empty", {}},
        {"OneByte", {42}},
        {"ThreeBytes", {1, 1, 1}},
        {"Text", Text("the pack directory is big-endian; the pack directory is big-endian, twice")},
        {"LongRun", Bytes(1 << 20, 0)},
        {"Noise", Noise(200000, 1)},
        {"NoiseThenRun", Concat(Noise(70000, 2), Bytes(70000, 9))},
        {"RunThenNoise", Concat(Bytes(70000, 9), Noise(70000, 3))},
        {"IndexRamp", IndexRamp(150000)},
        {"RepeatAtTheWindowsEdge", repeatAtWindow},
        {"RepeatJustPastTheWindow", repeatPastWindow},
    };
}

constexpr DeflateMatch kMatches[] = {DeflateMatch::kFourBytes, DeflateMatch::kThreeBytes};

Bytes EncodePiece(DeflateEncoder& encoder, const std::uint8_t* data, std::size_t size, bool last,
                  DeflateMatch match = DeflateMatch::kFourBytes) {
    Bytes out(DeflateEncoder::Bound(size));
    const std::size_t n = encoder.Encode(data, size, last, out.data(), match);
    EXPECT_LE(n, out.size());
    out.resize(n);
    return out;
}

// Inflates raw deflate data; fails unless the stream ends exactly at the end of `packed`.
Bytes Inflate(const Bytes& packed, std::size_t expectedSize) {
    z_stream s{};
    EXPECT_EQ(inflateInit2(&s, -15), Z_OK);
    Bytes out(expectedSize + 1);
    s.next_in = const_cast<std::uint8_t*>(packed.data());
    s.avail_in = static_cast<uInt>(packed.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&s, Z_FINISH);
    EXPECT_EQ(result, Z_STREAM_END) << (s.msg ? s.msg : "");
    EXPECT_EQ(s.avail_in, 0u) << "bytes after the end of the stream";
    out.resize(out.size() - s.avail_out);
    inflateEnd(&s);
    return out;
}

class DeflateEncoderCases : public ::testing::TestWithParam<Case> {};

TEST_P(DeflateEncoderCases, InflatesToItsBytesWithinTheBound) {
    const Bytes& data = GetParam().data;
    DeflateEncoder encoder;
    for (const DeflateMatch match : kMatches) {
        const Bytes packed = EncodePiece(encoder, data.data(), data.size(), true, match);
        EXPECT_TRUE(Inflate(packed, data.size()) == data) << static_cast<int>(match);
    }
}

// Pieces cut anywhere follow each other as one stream, as the FBX writer joins them.
TEST_P(DeflateEncoderCases, PiecesJoinIntoOneStream) {
    const Bytes& data = GetParam().data;
    DeflateEncoder encoder;
    for (const DeflateMatch match : kMatches) {
        for (const std::size_t cut : {std::size_t{0}, data.size() / 3, data.size()}) {
            const std::size_t second = cut + (data.size() - cut) / 2;
            Bytes joined = EncodePiece(encoder, data.data(), cut, false, match);
            joined = Concat(joined, EncodePiece(encoder, data.data() + cut, second - cut, false, match));
            joined = Concat(joined, EncodePiece(encoder, data.data() + second, data.size() - second, true, match));
            EXPECT_TRUE(Inflate(joined, data.size()) == data) << "cut at " << cut;
        }
    }
}

// An encoder's tables carry nothing from one call to the next.
TEST_P(DeflateEncoderCases, GivesTheSameBytesAfterOtherWork) {
    const Bytes& data = GetParam().data;
    DeflateEncoder fresh;
    const Bytes first = EncodePiece(fresh, data.data(), data.size(), false);
    DeflateEncoder used;
    const Bytes other = IndexRamp(40000);
    EncodePiece(used, other.data(), other.size(), true);
    EXPECT_TRUE(EncodePiece(used, data.data(), data.size(), false) == first);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeflateEncoderCases, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// What the encoder exists for: an index array shrinks about as far as zlib's fastest level takes it.
TEST(DeflateEncoder, CompressesIndexArraysAboutAsFarAsZlibsFastestLevel) {
    const Bytes data = IndexRamp(250000);
    DeflateEncoder encoder;
    const Bytes ours = EncodePiece(encoder, data.data(), data.size(), true, DeflateMatch::kThreeBytes);
    uLongf zlibSize = compressBound(static_cast<uLong>(data.size()));
    Bytes zlibOut(zlibSize);
    ASSERT_EQ(compress2(zlibOut.data(), &zlibSize, data.data(), static_cast<uLong>(data.size()), 1), Z_OK);
    EXPECT_LT(ours.size(), zlibSize * 11 / 10);
}

}  // namespace
}  // namespace tarvox
