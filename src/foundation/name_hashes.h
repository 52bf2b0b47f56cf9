// Every name hash of the program, side by side. All are the one-at-a-time scheme on a signed
// 32-bit state: for each character value c, h = (h + c) * 1025, h ^= h >> 6; at the end
// h *= 9, h ^= h >> 11, h *= 32769; multiplications wrap and the right shifts copy the sign bit.
// They differ only in how a byte becomes c, and each table keeps its own, since stored hashes
// (in palettes, models and the game's own tables) were made that way. On pure ASCII text the
// case-keeping ones agree with each other, and so do the case-folding ones; on bytes 0x80-0xFF
// they differ. Null hashes like the empty text, and the empty text hashes to 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvox {

namespace name_hash_detail {
// The arithmetic is done on the unsigned form so that the wrap-around is defined; the shifts go
// through the signed form, since stored hashes depend on the sign propagating.
inline std::uint32_t ShiftRightArithmetic(std::uint32_t h, unsigned bits) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(h) >> bits);
}
}  // namespace name_hash_detail

// The core: adds one character's value (already widened as the hash wants it) to the state.
inline std::uint32_t OneAtATimeStep(std::uint32_t h, std::uint32_t value) {
    h = (h + value) * 1025u;
    return h ^ name_hash_detail::ShiftRightArithmetic(h, 6);
}

inline std::uint32_t OneAtATimeFinish(std::uint32_t h) {
    h *= 9u;
    h ^= name_hash_detail::ShiftRightArithmetic(h, 11);
    return h * 32769u;
}

// Pack entry and rig names: each byte as a signed 8-bit value.
// "a" 0xCA2E9442, "materials_3.xml" 0x90B1CD57, "abc" 0xED131F5B, "\xE9" 0xA482C8FF.
std::uint32_t HashName(const char* text);
// HashName over exactly `length` bytes (agreeing with it when they hold no NUL).
std::uint32_t HashNameBytes(const char* bytes, std::size_t length);

// Palette parameter names are stored under HashName: "baseDiffuse" is found by
// ParameterNameHash("baseDiffuse").
inline std::uint32_t ParameterNameHash(const char* text) { return HashName(text); }

// Palette texture names and model bone names: each byte widened as a signed value to 16 bits,
// then a-z upper-cased. "abc" and "ABC" 0x178856E1, "\xE9" (as 0xFFE9) 0xC3A2BE23.
std::uint32_t UpperNameHash(const char* text);

// Material definitions, input layouts and draw styles: each byte as an unsigned value.
// "abc" 0xED131F5B, "\xE9" 0x7D4B7A55.
std::uint32_t ExactNameHash(const char* text);

// The same with a-z upper-cased (texture cache, layout names): "abc" and "ABC" 0x178856E1.
std::uint32_t NoCaseNameHash(const char* text);

}  // namespace tarvox
