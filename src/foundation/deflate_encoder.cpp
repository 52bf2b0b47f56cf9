#include "foundation/deflate_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "foundation/byte_cursor.h"

namespace tarvox {
namespace {

constexpr unsigned kHashBits = 15;
constexpr std::uint32_t kWindow = 32768;
constexpr std::uint32_t kMaxMatch = 258;
constexpr std::uint32_t kIndexInside = 32;
// Symbols per block: enough to pay for a block's code tables, few enough that the codes follow
// the data.
constexpr std::size_t kBlockSymbols = 16384;
// The match table holds 32-bit places, so longer input is encoded in segments that refer to
// nothing before their start. An empty slot holds a place no real one is within a window of.
constexpr std::size_t kSegment = std::size_t{1} << 30;
constexpr std::uint32_t kEmptySlot = 0x80000000u;
constexpr std::size_t kStoredMax = 65535;

constexpr unsigned kLitLenCodes = 286;
constexpr unsigned kDistCodes = 30;
constexpr unsigned kCodeLenCodes = 19;
constexpr unsigned kEndOfBlock = 256;
constexpr unsigned kMaxBits = 15;
constexpr unsigned kMaxCodeLenBits = 7;
constexpr std::array<std::uint8_t, kCodeLenCodes> kCodeLenOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                   11, 4,  12, 3, 13, 2, 14, 1, 15};

// A symbol of a block: a literal byte, or a match (bit 31) of length - 3 (bits 0-7) at distance
// - 1 (bits 8-22).
constexpr std::uint32_t kMatchFlag = 0x80000000u;

// Length code (0-28, symbol 257 + code) and extra bits of every match length - 3.
struct LengthCodes {
    std::array<std::uint8_t, 256> code{};
    std::array<std::uint8_t, 256> extraBits{};
    std::array<std::uint8_t, 256> extra{};
};

constexpr LengthCodes MakeLengthCodes() {
    LengthCodes t;
    for (unsigned y = 0; y < 256; ++y) {
        if (y < 8) {
            t.code[y] = static_cast<std::uint8_t>(y);
            continue;
        }
        if (y == 255) {
            t.code[y] = 28;  // length 258 has a code of its own
            continue;
        }
        const unsigned top = static_cast<unsigned>(std::bit_width(y)) - 1;  // 3-7
        t.code[y] = static_cast<std::uint8_t>(4 * (top - 1) + ((y >> (top - 2)) & 3));
        t.extraBits[y] = static_cast<std::uint8_t>(top - 2);
        t.extra[y] = static_cast<std::uint8_t>(y & ((1u << (top - 2)) - 1));
    }
    return t;
}
constexpr LengthCodes kLength = MakeLengthCodes();
constexpr std::array<std::uint8_t, 29> kLengthExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// Distance code (0-29) of distance - 1, with its extra bits.
inline unsigned DistanceCode(std::uint32_t x) {
    if (x < 4) return x;
    const unsigned top = static_cast<unsigned>(std::bit_width(x)) - 1;
    return 2 * top + ((x >> (top - 1)) & 1);
}
inline unsigned DistanceExtraBits(unsigned code) { return code < 4 ? 0 : code / 2 - 1; }

inline std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline std::uint32_t Hash(std::uint32_t v) { return (v * 2654435761u) >> (32 - kHashBits); }

// How many of the bytes at a and b agree, up to `limit`.
inline std::uint32_t MatchLength(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t limit) {
    std::uint32_t n = 0;
    while (n + 8 <= limit) {
        const std::uint64_t diff = Load64(a + n) ^ Load64(b + n);
        if (diff != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return n + static_cast<std::uint32_t>(std::countr_zero(diff)) / 8;
            else
                return n + static_cast<std::uint32_t>(std::countl_zero(diff)) / 8;
        }
        n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

inline std::uint16_t ReverseBits(std::uint32_t code, unsigned bits) {
    std::uint32_t r = 0;
    for (unsigned i = 0; i < bits; ++i) {
        r = (r << 1) | (code & 1);
        code >>= 1;
    }
    return static_cast<std::uint16_t>(r);
}

// The bits of the stream, least significant first, as deflate orders them.
class BitWriter {
  public:
    explicit BitWriter(std::uint8_t* out) : start_(out), p_(out) {}

    // At most 32 bits at a time; writes 8 bytes at a time, so the buffer needs 8 bytes of room
    // past the last bit.
    void Put(std::uint32_t bits, unsigned count) {
        acc_ |= static_cast<std::uint64_t>(bits) << n_;
        n_ += count;
        if (n_ < 32) return;
        Store();
        p_ += 4;
        acc_ >>= 32;
        n_ -= 32;
    }

    // Pads with zero bits to a byte boundary and writes out every whole byte.
    void Align() {
        n_ = (n_ + 7) & ~7u;
        Store();
        p_ += n_ / 8;
        acc_ = 0;
        n_ = 0;
    }

    void Bytes(const std::uint8_t* data, std::size_t size) {
        if (size == 0) return;
        std::memcpy(p_, data, size);
        p_ += size;
    }

    std::size_t BitsWritten() const { return static_cast<std::size_t>(p_ - start_) * 8 + n_; }
    std::size_t BytesWritten() const { return static_cast<std::size_t>(p_ - start_); }

  private:
    void Store() {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(p_, &acc_, 8);
        } else {
            for (int i = 0; i < 8; ++i) p_[i] = static_cast<std::uint8_t>(acc_ >> (8 * i));
        }
    }

    std::uint8_t* start_;
    std::uint8_t* p_;
    std::uint64_t acc_ = 0;
    unsigned n_ = 0;
};

// Code lengths of at most `maxBits` for the symbols of `freq` (unused symbols get 0): Huffman's
// lengths, with the longest ones shortened until the code fits. Ties are broken by symbol, so the
// lengths depend on the counts alone. Needs at least two used symbols.
void BuildLengths(const std::uint32_t* freq, unsigned n, unsigned maxBits, std::uint8_t* lengths) {
    std::array<std::uint16_t, kLitLenCodes> leaves{};
    unsigned m = 0;
    for (unsigned s = 0; s < n; ++s) {
        lengths[s] = 0;
        if (freq[s] != 0) leaves[m++] = static_cast<std::uint16_t>(s);
    }
    std::sort(leaves.begin(), leaves.begin() + m,
              [&](std::uint16_t a, std::uint16_t b) { return freq[a] != freq[b] ? freq[a] < freq[b] : a < b; });

    // Two queues: the sorted leaves, and the inner nodes, which are made in rising weight.
    std::array<std::uint32_t, 2 * kLitLenCodes> weight{};
    std::array<std::uint16_t, 2 * kLitLenCodes> parent{};
    for (unsigned i = 0; i < m; ++i) weight[i] = freq[leaves[i]];
    unsigned nextLeaf = 0;
    unsigned nextInner = m;
    auto take = [&](unsigned made) {
        if (nextLeaf < m && (nextInner >= made || weight[nextLeaf] <= weight[nextInner])) return nextLeaf++;
        return nextInner++;
    };
    for (unsigned made = m; made < 2 * m - 1; ++made) {
        const unsigned a = take(made);
        const unsigned b = take(made);
        weight[made] = weight[a] + weight[b];
        parent[a] = parent[b] = static_cast<std::uint16_t>(made);
    }
    std::array<std::uint16_t, 2 * kLitLenCodes> depth{};
    depth[2 * m - 2] = 0;
    std::array<unsigned, 33> count{};
    for (unsigned i = 2 * m - 2; i-- > 0;) {
        depth[i] = static_cast<std::uint16_t>(depth[parent[i]] + 1);
        if (i < m) ++count[std::min<unsigned>(depth[i], maxBits)];
    }

    // Clamping lengths over-fills the code; each round takes a leaf off the longest length and
    // hangs it with another under a leaf split from the longest shorter length.
    std::uint64_t total = 0;
    for (unsigned len = 1; len <= maxBits; ++len) total += static_cast<std::uint64_t>(count[len]) << (maxBits - len);
    while (total > (std::uint64_t{1} << maxBits)) {
        --count[maxBits];
        for (unsigned len = maxBits - 1; len > 0; --len) {
            if (count[len] == 0) continue;
            --count[len];
            count[len + 1] += 2;
            break;
        }
        --total;
    }

    // The rarest symbols get the longest codes.
    unsigned next = 0;
    for (unsigned len = maxBits; len > 0; --len)
        for (unsigned k = 0; k < count[len]; ++k) lengths[leaves[next++]] = static_cast<std::uint8_t>(len);
}

// Canonical codes for `lengths`, bit-reversed for the stream.
void BuildCodes(const std::uint8_t* lengths, unsigned n, std::uint16_t* codes) {
    std::array<unsigned, kMaxBits + 2> count{};
    for (unsigned s = 0; s < n; ++s) ++count[lengths[s]];
    count[0] = 0;
    std::array<std::uint32_t, kMaxBits + 2> next{};
    std::uint32_t code = 0;
    for (unsigned bits = 1; bits <= kMaxBits; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    for (unsigned s = 0; s < n; ++s) codes[s] = lengths[s] ? ReverseBits(next[lengths[s]]++, lengths[s]) : 0;
}

// A code needs two used symbols to be complete, which every reader accepts.
void UseTwoAtLeast(std::uint32_t* freq, unsigned n) {
    unsigned used = 0;
    for (unsigned s = 0; s < n; ++s) used += freq[s] != 0;
    for (unsigned s = 0; s < n && used < 2; ++s) {
        if (freq[s] != 0) continue;
        freq[s] = 1;
        ++used;
    }
}

// The match table, one block's symbols and their counts.
struct EncoderTables {
    std::vector<std::uint32_t> slots = std::vector<std::uint32_t>(std::size_t{1} << kHashBits);
    std::vector<std::uint32_t> symbols = std::vector<std::uint32_t>(kBlockSymbols);
    std::array<std::uint32_t, kLitLenCodes> litFreq{};
    std::array<std::uint32_t, kDistCodes> distFreq{};
};

// The first kMin bytes at p, as the key the match table is looked up by.
template <std::uint32_t kMin>
inline std::uint32_t Key(const std::uint8_t* p) {
    const std::uint32_t v = LoadLE32(p);
    return kMin == 4 ? v : v & 0xFFFFFF;
}

// Finds one block's symbols from `pos` on: at each place, a match with the last place the same
// kMin bytes were seen, or a literal. Needs four bytes at a place to look, and returns the place
// after the block.
template <std::uint32_t kMin>
std::uint32_t FindSymbols(const std::uint8_t* seg, std::uint32_t segSize, std::uint32_t pos, EncoderTables& t,
                          std::size_t& count) {
    std::uint32_t* symbols = t.symbols.data();
    std::uint32_t* slots = t.slots.data();
    count = 0;
    while (count < kBlockSymbols && pos < segSize) {
        if (segSize - pos >= 4) {
            const std::uint32_t key = Key<kMin>(seg + pos);
            std::uint32_t& slot = slots[Hash(key)];
            const std::uint32_t candidate = slot;
            slot = pos;
            const std::uint32_t distance = pos - candidate;
            if (distance <= kWindow && Key<kMin>(seg + candidate) == key) {
                const std::uint32_t limit = std::min(kMaxMatch, segSize - pos);
                const std::uint32_t len = kMin + MatchLength(seg + candidate + kMin, seg + pos + kMin, limit - kMin);
                symbols[count++] = kMatchFlag | (distance - 1) << 8 | (len - 3);
                ++t.litFreq[257 + kLength.code[len - 3]];
                ++t.distFreq[DistanceCode(distance - 1)];
                // The places inside a short match are what the next matches most often start
                // from; a long one is a run, and skipping it is what makes runs fast.
                if (len <= kIndexInside && pos + len + 4 <= segSize)
                    for (std::uint32_t k = pos + 1; k < pos + len; ++k) slots[Hash(Key<kMin>(seg + k))] = k;
                pos += len;
                continue;
            }
        }
        symbols[count++] = seg[pos];
        ++t.litFreq[seg[pos]];
        ++pos;
    }
    return pos;
}

}  // namespace

struct DeflateEncoder::Scratch : EncoderTables {};

namespace {

// The code-length symbols of a block header: the lengths of both codes, run-length coded.
struct CodeLengthRuns {
    std::array<std::uint8_t, kLitLenCodes + kDistCodes> symbol{};
    std::array<std::uint8_t, kLitLenCodes + kDistCodes> extra{};
    unsigned count = 0;
    std::array<std::uint32_t, kCodeLenCodes> freq{};

    void Add(unsigned s, unsigned e) {
        symbol[count] = static_cast<std::uint8_t>(s);
        extra[count] = static_cast<std::uint8_t>(e);
        ++count;
        ++freq[s];
    }
};

constexpr std::array<std::uint8_t, kCodeLenCodes> kCodeLenExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                       0, 0, 0, 0, 0, 0, 2, 3, 7};

CodeLengthRuns RunLengths(const std::uint8_t* lengths, unsigned n) {
    CodeLengthRuns runs;
    unsigned i = 0;
    while (i < n) {
        const unsigned v = lengths[i];
        unsigned run = 1;
        while (i + run < n && lengths[i + run] == v) ++run;
        i += run;
        if (v == 0) {
            while (run >= 11) {
                const unsigned r = std::min(run, 138u);
                runs.Add(18, r - 11);
                run -= r;
            }
            if (run >= 3) {
                runs.Add(17, run - 3);
                run = 0;
            }
        } else {
            runs.Add(v, 0);
            --run;
            while (run >= 3) {
                const unsigned r = std::min(run, 6u);
                runs.Add(16, r - 3);
                run -= r;
            }
        }
        for (; run > 0; --run) runs.Add(v, 0);
    }
    return runs;
}

// One block's codes and what writing it takes.
struct BlockCodes {
    std::array<std::uint8_t, kLitLenCodes + kDistCodes> lengths{};  // literal/length, then distance
    std::array<std::uint16_t, kLitLenCodes> litCode{};
    std::array<std::uint16_t, kDistCodes> distCode{};
    unsigned hlit = 0;
    unsigned hdist = 0;
    CodeLengthRuns runs;
    std::array<std::uint8_t, kCodeLenCodes> runLength{};
    std::array<std::uint16_t, kCodeLenCodes> runCode{};
    unsigned hclen = 0;
    std::size_t bits = 0;  // the whole block, header included
};

void PlanBlock(std::array<std::uint32_t, kLitLenCodes>& litFreq, std::array<std::uint32_t, kDistCodes>& distFreq,
               BlockCodes& b) {
    UseTwoAtLeast(distFreq.data(), kDistCodes);
    std::uint8_t* litLen = b.lengths.data();
    std::array<std::uint8_t, kDistCodes> distLen{};
    BuildLengths(litFreq.data(), kLitLenCodes, kMaxBits, litLen);
    BuildLengths(distFreq.data(), kDistCodes, kMaxBits, distLen.data());
    b.hlit = kLitLenCodes;
    while (b.hlit > 257 && litLen[b.hlit - 1] == 0) --b.hlit;
    b.hdist = kDistCodes;
    while (b.hdist > 1 && distLen[b.hdist - 1] == 0) --b.hdist;
    BuildCodes(litLen, kLitLenCodes, b.litCode.data());
    BuildCodes(distLen.data(), kDistCodes, b.distCode.data());
    // The header codes the two length lists as one, so a run may cross from one to the other.
    std::memcpy(litLen + b.hlit, distLen.data(), b.hdist);

    b.runs = RunLengths(litLen, b.hlit + b.hdist);
    UseTwoAtLeast(b.runs.freq.data(), kCodeLenCodes);
    BuildLengths(b.runs.freq.data(), kCodeLenCodes, kMaxCodeLenBits, b.runLength.data());
    BuildCodes(b.runLength.data(), kCodeLenCodes, b.runCode.data());
    b.hclen = kCodeLenCodes;
    while (b.hclen > 4 && b.runLength[kCodeLenOrder[b.hclen - 1]] == 0) --b.hclen;

    std::size_t bits = 3 + 5 + 5 + 4 + 3 * b.hclen;
    for (unsigned s = 0; s < kCodeLenCodes; ++s)
        bits += static_cast<std::size_t>(b.runs.freq[s]) * (b.runLength[s] + kCodeLenExtraBits[s]);
    for (unsigned s = 0; s < kLitLenCodes; ++s) {
        const unsigned extra = s > 256 ? kLengthExtraBits[s - 257] : 0;
        bits += static_cast<std::size_t>(litFreq[s]) * (litLen[s] + extra);
    }
    for (unsigned s = 0; s < kDistCodes; ++s)
        bits += static_cast<std::size_t>(distFreq[s]) * (distLen[s] + DistanceExtraBits(s));
    b.bits = bits;
}

void WriteDynamicBlock(BitWriter& w, const BlockCodes& b, const std::uint32_t* symbols, std::size_t count, bool final) {
    w.Put(final ? 1u : 0u, 1);
    w.Put(2, 2);
    w.Put(b.hlit - 257, 5);
    w.Put(b.hdist - 1, 5);
    w.Put(b.hclen - 4, 4);
    for (unsigned i = 0; i < b.hclen; ++i) w.Put(b.runLength[kCodeLenOrder[i]], 3);
    for (unsigned i = 0; i < b.runs.count; ++i) {
        const unsigned s = b.runs.symbol[i];
        w.Put(b.runCode[s], b.runLength[s]);
        if (kCodeLenExtraBits[s]) w.Put(b.runs.extra[i], kCodeLenExtraBits[s]);
    }
    const std::uint8_t* litLen = b.lengths.data();
    const std::uint8_t* distLen = b.lengths.data() + b.hlit;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t sym = symbols[i];
        if (!(sym & kMatchFlag)) {
            w.Put(b.litCode[sym], litLen[sym]);
            continue;
        }
        const unsigned y = sym & 0xFF;
        const unsigned lengthSymbol = 257 + kLength.code[y];
        w.Put(b.litCode[lengthSymbol] | static_cast<std::uint32_t>(kLength.extra[y]) << litLen[lengthSymbol],
              litLen[lengthSymbol] + kLength.extraBits[y]);
        const std::uint32_t x = (sym >> 8) & 0x7FFF;
        const unsigned dc = DistanceCode(x);
        const unsigned extraBits = DistanceExtraBits(dc);
        const std::uint32_t extra = dc < 4 ? 0 : x & ((1u << extraBits) - 1);
        w.Put(b.distCode[dc] | extra << distLen[dc], distLen[dc] + extraBits);
    }
    w.Put(b.litCode[kEndOfBlock], litLen[kEndOfBlock]);
}

// Stored blocks for `size` bytes (one empty block for none).
void WriteStoredBlocks(BitWriter& w, const std::uint8_t* data, std::size_t size, bool final) {
    do {
        const std::size_t n = std::min(size, kStoredMax);
        const bool lastOne = final && n == size;
        w.Put(lastOne ? 1u : 0u, 3);
        w.Align();
        const std::uint8_t header[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                        static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)};
        w.Bytes(header, 4);
        w.Bytes(data, n);
        data += n;
        size -= n;
    } while (size > 0);
}

// What stored blocks for `size` bytes take, from a stream `bitsBefore` bits long.
std::size_t StoredBits(std::size_t bitsBefore, std::size_t size) {
    std::size_t bits = bitsBefore;
    do {
        const std::size_t n = std::min(size, kStoredMax);
        bits = (bits + 3 + 7) / 8 * 8 + 32 + 8 * n;
        size -= n;
    } while (size > 0);
    return bits - bitsBefore;
}

}  // namespace

DeflateEncoder::DeflateEncoder() : scratch_(std::make_unique<Scratch>()) {}
DeflateEncoder::~DeflateEncoder() = default;

std::size_t DeflateEncoder::Bound(std::size_t size) {
    // Every block is at most its stored form: 5 bytes per 65,535 and per block (a block holds
    // at least kBlockSymbols bytes, but the last of a segment), then the closing block, the final
    // padding and the writer's 8 bytes of room.
    return size + size / 2048 + 64;
}

std::size_t DeflateEncoder::Encode(const std::uint8_t* data, std::size_t size, bool last, std::uint8_t* out,
                                   DeflateMatch match) {
    Scratch& s = *scratch_;
    BitWriter w(out);
    std::size_t segmentStart = 0;
    do {
        const std::uint8_t* seg = data + segmentStart;
        const auto segSize = static_cast<std::uint32_t>(std::min(size - segmentStart, kSegment));
        const bool finalSegment = segmentStart + segSize == size;
        std::fill(s.slots.begin(), s.slots.end(), kEmptySlot);
        std::uint32_t pos = 0;
        if (segSize == 0) break;
        while (pos < segSize) {
            const std::uint32_t blockStart = pos;
            std::size_t count = 0;
            s.litFreq.fill(0);
            s.distFreq.fill(0);
            pos = match == DeflateMatch::kThreeBytes ? FindSymbols<3>(seg, segSize, pos, s, count)
                                                     : FindSymbols<4>(seg, segSize, pos, s, count);
            const bool finalBlock = last && finalSegment && pos == segSize;
            ++s.litFreq[kEndOfBlock];
            BlockCodes codes;
            PlanBlock(s.litFreq, s.distFreq, codes);
            if (codes.bits <= StoredBits(w.BitsWritten(), pos - blockStart))
                WriteDynamicBlock(w, codes, s.symbols.data(), count, finalBlock);
            else
                WriteStoredBlocks(w, seg + blockStart, pos - blockStart, finalBlock);
        }
        segmentStart += segSize;
    } while (segmentStart < size);

    if (last && size == 0) {
        WriteStoredBlocks(w, data, 0, true);
    } else if (!last) {
        WriteStoredBlocks(w, data, 0, false);
    }
    w.Align();
    return w.BytesWritten();
}

}  // namespace tarvox
