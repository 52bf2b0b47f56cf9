// The FBX writer's piece encoder: any bytes, cut into two pieces anywhere, must inflate with zlib
// to exactly themselves from one stream, within the encoder's bound. The first input byte picks
// the shortest match (its low bit) and where the bytes are cut.
#include <cstdlib>
#include <vector>
#include <zlib.h>

#include "foundation/deflate_encoder.h"
#include "fuzz_input.h"

namespace {

std::size_t EncodeInto(tarvox::DeflateEncoder& encoder, const std::uint8_t* data, std::size_t size, bool last,
                       tarvox::DeflateMatch match, std::vector<std::uint8_t>& out) {
    const std::size_t at = out.size();
    const std::size_t bound = tarvox::DeflateEncoder::Bound(size);
    out.resize(at + bound);
    const std::size_t n = encoder.Encode(data, size, last, out.data() + at, match);
    if (n > bound) std::abort();
    out.resize(at + n);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tarvox::fuzz::HeapBound bound(size);
    if (size == 0) return 0;
    const auto match = (data[0] & 1) ? tarvox::DeflateMatch::kThreeBytes : tarvox::DeflateMatch::kFourBytes;
    const std::uint8_t* bytes = data + 1;
    const std::size_t length = size - 1;
    const std::size_t cut = length * (data[0] >> 1) / 127;

    static tarvox::DeflateEncoder encoder;
    std::vector<std::uint8_t> packed;
    EncodeInto(encoder, bytes, cut, false, match, packed);
    EncodeInto(encoder, bytes + cut, length - cut, true, match, packed);

    std::vector<std::uint8_t> back(length + 1);
    z_stream s{};
    if (inflateInit2(&s, -15) != Z_OK) std::abort();
    s.next_in = packed.data();
    s.avail_in = static_cast<uInt>(packed.size());
    s.next_out = back.data();
    s.avail_out = static_cast<uInt>(back.size());
    const int result = inflate(&s, Z_FINISH);
    const std::size_t got = back.size() - s.avail_out;
    const bool whole = result == Z_STREAM_END && s.avail_in == 0 && got == length;
    inflateEnd(&s);
    if (!whole) std::abort();
    for (std::size_t i = 0; i < length; ++i)
        if (back[i] != bytes[i]) std::abort();
    return 0;
}
