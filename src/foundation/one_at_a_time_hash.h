// The one-at-a-time scheme under every name hash of the program: a signed 32-bit state with
// wrap-around arithmetic and right shifts that copy the sign bit. The hashes differ only in how
// a byte becomes the value added at each step, so that choice stays with each of them.
#pragma once

#include <cstdint>

namespace tarvox {

namespace one_at_a_time_detail {
// The arithmetic is done on the unsigned form so that the wrap-around is defined; the shifts go
// through the signed form, since stored hashes depend on the sign propagating.
inline std::uint32_t ShiftRightArithmetic(std::uint32_t h, unsigned bits) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(h) >> bits);
}
}  // namespace one_at_a_time_detail

// Adds one character's value (already widened as the hash wants it) to the state.
inline std::uint32_t OneAtATimeStep(std::uint32_t h, std::uint32_t value) {
    h = (h + value) * 1025u;
    return h ^ one_at_a_time_detail::ShiftRightArithmetic(h, 6);
}

inline std::uint32_t OneAtATimeFinish(std::uint32_t h) {
    h *= 9u;
    h ^= one_at_a_time_detail::ShiftRightArithmetic(h, 11);
    return h * 32769u;
}

}  // namespace tarvox
