#include "formats/vertex_decode.h"

#include <bit>
#include <cstdint>

#include "descriptors/descriptors.h"
#include "formats/half_float.h"

namespace tarvox {

namespace {

// Vertex data is little-endian whatever the host.
inline std::uint32_t U32At(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint16_t U16At(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline float F32At(const std::uint8_t* p) { return std::bit_cast<float>(U32At(p)); }
inline std::int16_t S16At(const std::uint8_t* p) { return static_cast<std::int16_t>(U16At(p)); }

// Components each type supplies; decoders read no more than these.
inline int ComponentCount(std::uint32_t type) {
    switch (type) {
        case kTypeFloat1: return 1;
        case kTypeFloat2: return 2;
        case kTypeFloat3: return 3;
        case kTypeFloat4: return 4;
        case kTypeD3dcolor:
        case kTypeUbyte4:
        case kTypeUbyte4n: return 4;
        case kTypeShort2:
        case kTypeShort2n:
        case kTypeUshort2n:
        case kTypeFloat16_2: return 2;
        case kTypeShort4:
        case kTypeShort4n:
        case kTypeUshort4n:
        case kTypeFloat16_4: return 4;
        default: return 0;
    }
}

// Component i (below ComponentCount) as the float decoders see it.
inline float FloatComponent(const std::uint8_t* b, std::uint32_t type, int i) {
    switch (type) {
        case kTypeFloat1:
        case kTypeFloat2:
        case kTypeFloat3:
        case kTypeFloat4: return F32At(b + 4 * i);
        case kTypeD3dcolor:
        case kTypeUbyte4n: return static_cast<float>(b[i]) / 255.0f;
        case kTypeUbyte4: return static_cast<float>(b[i]);
        case kTypeShort2:
        case kTypeShort4: return static_cast<float>(S16At(b + 2 * i));
        case kTypeShort2n:
        case kTypeShort4n: return static_cast<float>(S16At(b + 2 * i)) / 32767.0f;
        case kTypeUshort2n:
        case kTypeUshort4n: return static_cast<float>(U16At(b + 2 * i)) / 65535.0f;
        case kTypeFloat16_2:
        case kTypeFloat16_4: return HalfToFloat(U16At(b + 2 * i));
        default: return 0.0f;
    }
}

// Component i as the integer decoder sees it: raw integers, truncated floats.
inline std::int32_t IntComponent(const std::uint8_t* b, std::uint32_t type, int i) {
    switch (type) {
        case kTypeFloat1:
        case kTypeFloat2:
        case kTypeFloat3:
        case kTypeFloat4: return TruncateToInt(F32At(b + 4 * i));
        case kTypeD3dcolor:
        case kTypeUbyte4:
        case kTypeUbyte4n: return b[i];
        case kTypeShort2:
        case kTypeShort4:
        case kTypeShort2n:
        case kTypeShort4n: return S16At(b + 2 * i);
        case kTypeUshort2n:
        case kTypeUshort4n: return U16At(b + 2 * i);
        case kTypeFloat16_2:
        case kTypeFloat16_4: return TruncateToInt(HalfToFloat(U16At(b + 2 * i)));
        default: return 0;
    }
}

template <int N>
inline void DecodeFloats(const std::uint8_t* bytes, std::uint32_t type, float (&out)[N]) {
    const int supplied = ComponentCount(type);
    for (int i = 0; i < N; ++i) out[i] = i < supplied ? FloatComponent(bytes, type, i) : 0.0f;
}

}  // namespace

std::uint32_t ElementSize(std::uint32_t type) { return ElementTypeSize(type); }

std::int32_t TruncateToInt(float value) {
    // The negated comparison also catches NaN.
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

Float2 DecodeFloat2(const std::uint8_t* bytes, std::uint32_t type) {
    float c[2];
    DecodeFloats(bytes, type, c);
    return {c[0], c[1]};
}

Float3 DecodeFloat3(const std::uint8_t* bytes, std::uint32_t type) {
    float c[3];
    DecodeFloats(bytes, type, c);
    return {c[0], c[1], c[2]};
}

Float4 DecodeFloat4(const std::uint8_t* bytes, std::uint32_t type) {
    float c[4];
    DecodeFloats(bytes, type, c);
    return {c[0], c[1], c[2], c[3]};
}

Int4 DecodeInt4(const std::uint8_t* bytes, std::uint32_t type) {
    std::int32_t c[4];
    const int supplied = ComponentCount(type);
    for (int i = 0; i < 4; ++i) c[i] = i < supplied ? IntComponent(bytes, type, i) : 0;
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace tarvox
