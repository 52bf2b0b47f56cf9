/*
 * Hashes text by passing each byte through one of four conversions into OneAtATimeStep and closing
 * with OneAtATimeFinish. The conversion is a template argument of HashText, so the functions built
 * on it differ in nothing else. HashNameBytes runs the same loop over a given length.
 */
#include "foundation/name_hashes.h"

namespace tarvox {

namespace {

// How each hash turns a byte into the value it adds.
inline std::uint32_t SignedByte(char c) {
    // The cast to signed char makes the result independent of whether plain char is signed: byte
    // 0xE9 adds 0xFFFFFFE9.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
}
inline std::uint32_t UnsignedByte(char c) { return static_cast<unsigned char>(c); }
inline std::uint32_t UpperOfSignedSixteenBits(char c) {
    // Bytes 0x80-0xFF become 0xFF80-0xFFFF, which have no upper-case form.
    std::uint32_t value = static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(c)));
    if (value >= 'a' && value <= 'z') value -= 'a' - 'A';
    return value;
}
inline std::uint32_t UpperOfUnsignedByte(char c) {
    std::uint32_t value = static_cast<unsigned char>(c);
    if (value >= 'a' && value <= 'z') value -= 'a' - 'A';
    return value;
}

template <std::uint32_t (*Value)(char)>
std::uint32_t HashText(const char* text) {
    std::uint32_t h = 0;
    if (text == nullptr) return OneAtATimeFinish(h);
    for (; *text != '\0'; ++text) h = OneAtATimeStep(h, Value(*text));
    return OneAtATimeFinish(h);
}

}  // namespace

std::uint32_t HashName(const char* text) { return HashText<SignedByte>(text); }

// A NUL within the length is hashed too: it adds 0, but the state is still multiplied and shifted.
// With length 0 the pointer is not read.
std::uint32_t HashNameBytes(const char* bytes, std::size_t length) {
    std::uint32_t h = 0;
    for (std::size_t i = 0; i < length; ++i) h = OneAtATimeStep(h, SignedByte(bytes[i]));
    return OneAtATimeFinish(h);
}

std::uint32_t UpperNameHash(const char* text) { return HashText<UpperOfSignedSixteenBits>(text); }

std::uint32_t ExactNameHash(const char* text) { return HashText<UnsignedByte>(text); }

std::uint32_t NoCaseNameHash(const char* text) { return HashText<UpperOfUnsignedByte>(text); }

}  // namespace tarvox
