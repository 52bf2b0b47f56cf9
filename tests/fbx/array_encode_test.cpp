// Array encoding: every stored array inflates, as one zlib stream, to exactly its raw bytes,
// whether it was compressed whole, in pieces side by side, or left raw.
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <zlib.h>

#include "fbx/fbx_record.h"

namespace tarvox::fbx {
namespace {

// kRampThenNoise: a ramp, then noise from the middle on (pieces that cannot shrink in an array
// that does).
enum class Content { kRamp, kNoise, kRampThenNoise };

struct EncodeCase {
    const char* name;
    char type;
    std::uint32_t count;
    Content content;
    bool inPlace;  // read where it lies, or produced by a fill
    int level;
    std::uint32_t encoding;  // expected
    bool pieces;             // expected to be held as several pieces
};

std::vector<unsigned char> RawBytes(const EncodeCase& c) {
    std::vector<unsigned char> raw(static_cast<std::size_t>(c.count) * ArrayElementSize(c.type));
    std::uint32_t state = 2463534242u;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (c.content == Content::kRamp || (c.content == Content::kRampThenNoise && i < raw.size() / 2)) {
            // Little-endian int32 values of a slow ramp: what index and position arrays look like.
            const std::uint32_t v = static_cast<std::uint32_t>(i / 4 / 3);
            raw[i] = static_cast<unsigned char>(v >> (8 * (i % 4)));
        } else {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            raw[i] = static_cast<unsigned char>(state);
        }
    }
    return raw;
}

std::vector<unsigned char> Stored(const FbxArrayPayload& a) {
    std::vector<unsigned char> out;
    a.ForEachStoredPiece(
        [&out](const unsigned char* data, std::size_t size) { out.insert(out.end(), data, data + size); });
    return out;
}

// Encodes one array and returns what the file would hold.
struct Encoded {
    std::uint32_t encoding = 0;
    std::size_t pieces = 0;
    bool inPlace = false;
    std::vector<unsigned char> stored;
};

Encoded Encode(const EncodeCase& c, const std::vector<unsigned char>& raw, int threads, bool idleLanesHelp = false) {
    std::vector<std::unique_ptr<FbxRecord>> top;
    top.push_back(std::make_unique<FbxRecord>("Geometry"));
    FbxRecord& record = top.back()->Add("Values");
    if (c.inPlace) {
        record.Array(MakeDirectArray(c.type, c.count, raw.data()));
    } else {
        record.Array(
            MakeArray(c.type, c.count, [&raw](unsigned char* out) { std::memcpy(out, raw.data(), raw.size()); }));
    }
    // A small array beside the large one, so that both kinds of work run in one call.
    top.back()->Add("Small").Array(MakeIntArray(std::vector<std::int32_t>(100, 7)));
    EXPECT_TRUE(EncodeArrays(top, c.level, threads, idleLanesHelp));
    const FbxArrayPayload& a = *top.back()->Children()[0]->Properties()[0].array;
    Encoded e;
    e.encoding = a.encoding;
    e.pieces = a.pieces.size();
    e.inPlace = a.direct == raw.data();
    e.stored = Stored(a);
    return e;
}

class ArrayEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(ArrayEncode, InflatesToItsRawBytesAsOneStream) {
    const EncodeCase& c = GetParam();
    const std::vector<unsigned char> raw = RawBytes(c);
    const Encoded e = Encode(c, raw, 8);
    EXPECT_EQ(e.encoding, c.encoding);
    EXPECT_EQ(e.pieces > 1, c.pieces);
    if (e.encoding == 0) {
        EXPECT_EQ(e.stored, raw);
        EXPECT_EQ(e.inPlace, c.inPlace) << "an array read in place is written from its place";
        return;
    }
    EXPECT_LT(e.stored.size(), raw.size());
    std::vector<unsigned char> inflated(raw.size() + 1);
    uLongf size = static_cast<uLongf>(inflated.size());
    uLong consumed = static_cast<uLong>(e.stored.size());
    // uncompress2 checks the header and the adler-32 and says how much of the input it used.
    ASSERT_EQ(uncompress2(inflated.data(), &size, e.stored.data(), &consumed), Z_OK);
    EXPECT_EQ(consumed, e.stored.size()) << "bytes after the end of the stream";
    inflated.resize(size);
    EXPECT_TRUE(inflated == raw);
}

// Each call gives the bytes the first gave on as many threads, whichever lanes took which
// pieces and whatever ran on them before.
TEST_P(ArrayEncode, GivesTheSameBytesEveryTime) {
    const EncodeCase& c = GetParam();
    const std::vector<unsigned char> raw = RawBytes(c);
    for (const int threads : {7, 1, 3, 0}) {
        const Encoded first = Encode(c, raw, threads);
        for (int again = 0; again < 3; ++again) {
            const Encoded later = Encode(c, raw, threads);
            EXPECT_EQ(later.encoding, first.encoding) << threads;
            EXPECT_TRUE(later.stored == first.stored) << "on " << threads << " threads";
        }
    }
}

// Idle lanes that take some of the arrays change who compresses them, not how they are cut.
TEST_P(ArrayEncode, GivesTheSameBytesWhenIdleLanesHelp) {
    const EncodeCase& c = GetParam();
    const std::vector<unsigned char> raw = RawBytes(c);
    for (int threads : {1, 7}) {
        const Encoded alone = Encode(c, raw, threads);
        const Encoded helped = Encode(c, raw, threads, true);
        EXPECT_EQ(helped.encoding, alone.encoding) << threads;
        EXPECT_EQ(helped.pieces, alone.pieces) << threads;
        EXPECT_TRUE(helped.stored == alone.stored) << threads;
    }
}

// On one thread pieces would only add work: every array is compressed whole, and reads the same.
TEST_P(ArrayEncode, CompressesWholeOnOneThread) {
    const EncodeCase& c = GetParam();
    const std::vector<unsigned char> raw = RawBytes(c);
    const Encoded one = Encode(c, raw, 1);
    EXPECT_EQ(one.encoding, c.encoding);
    EXPECT_EQ(one.pieces, 0u);
    if (one.encoding == 0) return;
    std::vector<unsigned char> inflated(raw.size());
    uLongf size = static_cast<uLongf>(inflated.size());
    ASSERT_EQ(uncompress(inflated.data(), &size, one.stored.data(), static_cast<uLong>(one.stored.size())), Z_OK);
    EXPECT_TRUE(inflated == raw);
}

constexpr std::uint32_t kMiB = 1u << 20;

INSTANTIATE_TEST_SUITE_P(
    Cases, ArrayEncode,
    ::testing::Values(
        EncodeCase{"BelowTheSplitSize", 'i', kMiB / 4 - 1, Content::kRamp, true, 1, 1, false},
        EncodeCase{"AtTheSplitSize", 'i', kMiB / 4, Content::kRamp, true, 1, 1, true},
        EncodeCase{"WithAShortLastPiece", 'i', kMiB / 4 * 3 + 5, Content::kRamp, true, 1, 1, true},
        EncodeCase{"OfOneByteElementsEndingInAOneBytePiece", 'b', 4 * kMiB + 1, Content::kRamp, true, 1, 1, true},
        EncodeCase{"ProducedByAFill", 'd', kMiB / 2 + 3, Content::kRamp, false, 1, 1, true},
        // Pieces are written by a level-1 encoder; a slower level compresses the array whole.
        EncodeCase{"AtAHigherLevelWhole", 'i', kMiB / 2, Content::kRamp, true, 6, 1, false},
        EncodeCase{"AtLevelZero", 'i', kMiB / 2, Content::kRamp, true, 0, 0, false},
        EncodeCase{"WithPiecesThatCannotShrink", 'i', kMiB / 2, Content::kRampThenNoise, true, 1, 1, true},
        EncodeCase{"IncompressibleInPlace", 'i', kMiB / 2, Content::kNoise, true, 1, 0, false},
        EncodeCase{"IncompressibleFromAFill", 'l', kMiB / 4, Content::kNoise, false, 1, 0, false},
        EncodeCase{"SmallAndIncompressible", 'i', 1000, Content::kNoise, true, 1, 0, false}),
    [](const ::testing::TestParamInfo<EncodeCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarvox::fbx
