// The name hash of the pack index and the rig catalog.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvox {

// One-at-a-time hash over the bytes up to the terminating NUL, each byte taken as a signed
// 8-bit value, on a signed 32-bit state with arithmetic right shifts. The result is the final
// state read as unsigned; the bucket is that value modulo the bucket count.
std::uint32_t HashName(const char* text);

// The same hash over exactly `length` bytes (which must contain no NUL to agree with the above).
std::uint32_t HashNameBytes(const char* bytes, std::size_t length);

// HashNameBytes of `count` names at once (names[i] of lengths[i] bytes into hashes[i]): the
// hashes of different names do not wait on each other, so several are computed side by side.
void HashNameBatch(const char* const* names, const std::uint32_t* lengths, std::size_t count, std::uint32_t* hashes);

}  // namespace tarvox
