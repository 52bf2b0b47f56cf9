// Conversion of one vertex element's bytes to floats or integers, by element type. The
// decoders run once per vertex and element over whole meshes, so they are inline.
#pragma once

#include <cstdint>

#include "descriptors/descriptors.h"
#include "formats/half_float.h"
#include "formats/vector_types.h"
#include "foundation/byte_cursor.h"

namespace tarvox {

// Bytes one element of the type takes in a vertex. "Udec3" and "Dec3n" take none and decode to
// zeros, as do "Unknown" and unrecognised types.
std::uint32_t ElementSize(std::uint32_t type);

// Truncation toward zero; a value outside the 32-bit range, or a NaN, gives -2147483648.
inline std::int32_t TruncateToInt(float value) {
    // The negated comparison also catches NaN.
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

namespace decode_detail {

// Vertex data is little-endian whatever the host; the caller has checked that the element's
// bytes lie inside the stream, so the loads are the cursor's unchecked ones.
inline float F32At(const std::uint8_t* p) { return LoadLEF32(p); }
inline std::uint16_t U16At(const std::uint8_t* p) { return LoadLE16(p); }
inline std::int16_t S16At(const std::uint8_t* p) { return static_cast<std::int16_t>(LoadLE16(p)); }

// Components each type supplies; decoders read no more than these.
inline int ComponentCount(std::uint32_t type) {
    switch (type) {
        case kTypeFloat1:
            return 1;
        case kTypeFloat2:
        case kTypeShort2:
        case kTypeShort2n:
        case kTypeUshort2n:
        case kTypeFloat16_2:
            return 2;
        case kTypeFloat3:
            return 3;
        case kTypeFloat4:
        case kTypeD3dcolor:
        case kTypeUbyte4:
        case kTypeUbyte4n:
        case kTypeShort4:
        case kTypeShort4n:
        case kTypeUshort4n:
        case kTypeFloat16_4:
            return 4;
        default:
            return 0;
    }
}

// The first min(N, supplied) components as the float decoders see them; the rest are 0. One
// switch per element, so that a decoding loop over one element type stays straight.
template <int N>
inline void DecodeFloats(const std::uint8_t* b, std::uint32_t type, float (&out)[N]) {
    for (int i = 0; i < N; ++i) out[i] = 0.0f;
    const int n = ComponentCount(type) < N ? ComponentCount(type) : N;
    switch (type) {
        case kTypeFloat1:
        case kTypeFloat2:
        case kTypeFloat3:
        case kTypeFloat4:
            for (int i = 0; i < n; ++i) out[i] = F32At(b + 4 * i);
            return;
        case kTypeD3dcolor:
        case kTypeUbyte4n:
            for (int i = 0; i < n; ++i) out[i] = static_cast<float>(b[i]) / 255.0f;
            return;
        case kTypeUbyte4:
            for (int i = 0; i < n; ++i) out[i] = static_cast<float>(b[i]);
            return;
        case kTypeShort2:
        case kTypeShort4:
            for (int i = 0; i < n; ++i) out[i] = static_cast<float>(S16At(b + 2 * i));
            return;
        case kTypeShort2n:
        case kTypeShort4n:
            for (int i = 0; i < n; ++i) out[i] = static_cast<float>(S16At(b + 2 * i)) / 32767.0f;
            return;
        case kTypeUshort2n:
        case kTypeUshort4n:
            for (int i = 0; i < n; ++i) out[i] = static_cast<float>(U16At(b + 2 * i)) / 65535.0f;
            return;
        case kTypeFloat16_2:
        case kTypeFloat16_4:
            for (int i = 0; i < n; ++i) out[i] = HalfToFloat(U16At(b + 2 * i));
            return;
        default:
            return;
    }
}

// The components as the integer decoder sees them: raw integers, truncated floats.
inline void DecodeInts(const std::uint8_t* b, std::uint32_t type, std::int32_t (&out)[4]) {
    for (int i = 0; i < 4; ++i) out[i] = 0;
    const int n = ComponentCount(type);
    switch (type) {
        case kTypeFloat1:
        case kTypeFloat2:
        case kTypeFloat3:
        case kTypeFloat4:
            for (int i = 0; i < n; ++i) out[i] = TruncateToInt(F32At(b + 4 * i));
            return;
        case kTypeD3dcolor:
        case kTypeUbyte4:
        case kTypeUbyte4n:
            for (int i = 0; i < n; ++i) out[i] = b[i];
            return;
        case kTypeShort2:
        case kTypeShort4:
        case kTypeShort2n:
        case kTypeShort4n:
            for (int i = 0; i < n; ++i) out[i] = S16At(b + 2 * i);
            return;
        case kTypeUshort2n:
        case kTypeUshort4n:
            for (int i = 0; i < n; ++i) out[i] = U16At(b + 2 * i);
            return;
        case kTypeFloat16_2:
        case kTypeFloat16_4:
            for (int i = 0; i < n; ++i) out[i] = TruncateToInt(HalfToFloat(U16At(b + 2 * i)));
            return;
        default:
            return;
    }
}

}  // namespace decode_detail

// `bytes` is one vertex's element; a decoder reads at most ElementSize(type) bytes, and only the
// leading components it returns (a "Float4" read as two floats reads 8 bytes). Components a type
// does not supply are 0. Normalised types are divided (signed ones by 32767, unclamped); the
// integer decoder never normalises and truncates floats toward zero.
inline Float2 DecodeFloat2(const std::uint8_t* bytes, std::uint32_t type) {
    float c[2];
    decode_detail::DecodeFloats(bytes, type, c);
    return {c[0], c[1]};
}

inline Float3 DecodeFloat3(const std::uint8_t* bytes, std::uint32_t type) {
    float c[3];
    decode_detail::DecodeFloats(bytes, type, c);
    return {c[0], c[1], c[2]};
}

inline Float4 DecodeFloat4(const std::uint8_t* bytes, std::uint32_t type) {
    float c[4];
    decode_detail::DecodeFloats(bytes, type, c);
    return {c[0], c[1], c[2], c[3]};
}

inline Int4 DecodeInt4(const std::uint8_t* bytes, std::uint32_t type) {
    std::int32_t c[4];
    decode_detail::DecodeInts(bytes, type, c);
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace tarvox
