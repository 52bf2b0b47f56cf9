// A keyed 64-bit hash for tables whose keys come from untrusted files: without the key, which
// each process draws for itself, nobody can make names collide on purpose.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvox {

// SipHash-2-4 of the bytes under a 128-bit key (key[0] holds its first eight bytes, read
// little-endian).
std::uint64_t SipHash24(const std::uint64_t key[2], const void* bytes, std::size_t length);

// The lighter variant of one compression and three final rounds, as hash tables use it.
std::uint64_t SipHash13(const std::uint64_t key[2], const void* bytes, std::size_t length);

// SipHash13 under the process's key, drawn from the system's random source at first use.
std::uint64_t SeededHash(const void* bytes, std::size_t length);

}  // namespace tarvox
