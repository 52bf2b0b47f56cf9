// A fast deflate encoder (the raw block format every zlib reader inflates) for pieces of one
// stream that are compressed side by side.
//
// zlib can end a piece without ending the stream, but at level 1 it compresses mesh arrays at
// about 110 MB/s on one core and was two thirds of a conversion's processor time; libdeflate is
// faster but can only write whole streams. This encoder looks once per position for a match at
// the last place the same first bytes were seen, and gives every block its own
// Huffman codes, or stores it when that is smaller. Its output depends on the input alone: no
// state outlives a call but the scratch tables, which every call starts afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tarvox {

// The shortest match the encoder looks for. Four bytes suit most data; three suit arrays of 32-bit
// integers, whose neighbours mostly share their upper bytes.
enum class DeflateMatch { kFourBytes, kThreeBytes };

class DeflateEncoder {
  public:
    DeflateEncoder();
    ~DeflateEncoder();
    DeflateEncoder(const DeflateEncoder&) = delete;
    DeflateEncoder& operator=(const DeflateEncoder&) = delete;

    // The most bytes Encode writes for `size` bytes of input.
    static std::size_t Bound(std::size_t size);

    // Writes the deflate blocks of the `size` bytes at `data` to `out`, which has room for
    // Bound(size) bytes, and returns how many it wrote. The blocks refer to nothing before
    // `data`. With `last` the final block ends the stream; otherwise the blocks end on an empty
    // stored block at a byte boundary, as a sync flush does, so the next piece's blocks can follow
    // directly.
    std::size_t Encode(const std::uint8_t* data, std::size_t size, bool last, std::uint8_t* out,
                       DeflateMatch match = DeflateMatch::kFourBytes);

  private:
    struct Scratch;
    std::unique_ptr<Scratch> scratch_;
};

}  // namespace tarvox
