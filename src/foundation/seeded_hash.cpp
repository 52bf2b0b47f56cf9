/*
 * Computes SipHash over a byte range, with the round counts as template arguments, and holds one
 * key per process for SeededHash. Input is absorbed as little-endian 64-bit words, then one last
 * word carries the leftover bytes and the length, and the final rounds mix the state before it is
 * folded into the result. SeededHash values hold only within the running process, so they must not
 * be stored.
 */
#include "foundation/seeded_hash.h"

#include <chrono>
#include <cstring>
#include <exception>
#include <random>

namespace tarvox {

namespace {

// bits must lie in 1 to 63, since a shift by 64 is undefined.
inline std::uint64_t Rotate(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

// Assembling the word byte by byte gives the same value on any byte order and needs no alignment
// of p.
inline std::uint64_t ReadLittle64(const unsigned char* p) {
    std::uint64_t x = 0;
    for (int i = 7; i >= 0; --i) x = (x << 8) | p[i];
    return x;
}

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void Round() {
        v0 += v1;
        v1 = Rotate(v1, 13);
        v1 ^= v0;
        v0 = Rotate(v0, 32);
        v2 += v3;
        v3 = Rotate(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = Rotate(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = Rotate(v1, 17);
        v1 ^= v2;
        v2 = Rotate(v2, 32);
    }
};

struct ProcessKey {
    std::uint64_t words[2];

    ProcessKey() {
        try {
            std::random_device device;
            for (std::uint64_t& w : words) w = (std::uint64_t{device()} << 32) ^ device();
            return;
        } catch (const std::exception&) {
            // No random source: the clock and an address still differ from run to run.
        }
        // If the device threw after filling one word, that word is replaced too, as both are set
        // here.
        const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        words[0] = now * 0x9E3779B97F4A7C15ull;
        words[1] = reinterpret_cast<std::uintptr_t>(this) ^ Rotate(now, 29);
    }
};

}  // namespace

namespace {

template <int CompressionRounds, int FinalRounds>
std::uint64_t SipHash(const std::uint64_t key[2], const void* bytes, std::size_t length) {
    SipState s{key[0] ^ 0x736f6d6570736575ull, key[1] ^ 0x646f72616e646f6dull, key[0] ^ 0x6c7967656e657261ull,
               key[1] ^ 0x7465646279746573ull};
    const auto compress = [&s](std::uint64_t m) {
        s.v3 ^= m;
        for (int i = 0; i < CompressionRounds; ++i) s.Round();
        s.v0 ^= m;
    };
    const auto* p = static_cast<const unsigned char*>(bytes);
    // Rounds down to a multiple of 8: 13 bytes give one whole word and a tail of 5.
    const std::size_t whole = length & ~std::size_t{7};
    for (std::size_t i = 0; i < whole; i += 8) compress(ReadLittle64(p + i));
    unsigned char tail[8] = {};
    if (length > whole) std::memcpy(tail, p + whole, length - whole);
    // The tail holds at most 7 bytes, so the top one is free for the length modulo 256. Without
    // it, a text and the same text with a zero byte added could end in the same last word. This
    // word is absorbed even when no bytes are left over.
    tail[7] = static_cast<unsigned char>(length);
    compress(ReadLittle64(tail));
    s.v2 ^= 0xFF;
    for (int i = 0; i < FinalRounds; ++i) s.Round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace

std::uint64_t SipHash24(const std::uint64_t key[2], const void* bytes, std::size_t length) {
    return SipHash<2, 4>(key, bytes, length);
}

std::uint64_t SipHash13(const std::uint64_t key[2], const void* bytes, std::size_t length) {
    return SipHash<1, 3>(key, bytes, length);
}

std::uint64_t SeededHash(const void* bytes, std::size_t length) {
    // Built once, at the first call, even if several threads arrive together; every later hash
    // uses the same key.
    static const ProcessKey key;
    return SipHash13(key.words, bytes, length);
}

}  // namespace tarvox
