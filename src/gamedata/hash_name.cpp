#include "gamedata/hash_name.h"

namespace tarvox {

namespace {

// Signed arithmetic is done in unsigned words so that the wrap-around is defined; the right
// shifts of the signed state propagate the sign bit.
inline uint32_t ShiftRightArithmetic(uint32_t h, unsigned bits) {
    return static_cast<uint32_t>(static_cast<int32_t>(h) >> bits);
}

inline uint32_t Step(uint32_t h, char c) {
    h += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    h *= 1025u;
    return h ^ ShiftRightArithmetic(h, 6);
}

inline uint32_t Finish(uint32_t h) {
    h *= 9u;
    h ^= ShiftRightArithmetic(h, 11);
    return h * 32769u;
}

}  // namespace

uint32_t HashName(const char* text) {
    uint32_t h = 0;
    for (; *text != '\0'; ++text) h = Step(h, *text);
    return Finish(h);
}

uint32_t HashNameBytes(const char* bytes, size_t length) {
    uint32_t h = 0;
    for (size_t i = 0; i < length; ++i) h = Step(h, bytes[i]);
    return Finish(h);
}

}  // namespace tarvox
