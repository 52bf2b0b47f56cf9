// Little-endian stores for the binary FBX writer.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tarvox::fbx {

// Copies the raw bytes with memcpy, so out needs room for sizeof(T) bytes but no alignment; on any
// host 0x01020304 ends up as 04 03 02 01.
template <class T>
inline void StoreLE(unsigned char* out, T value) {
    std::memcpy(out, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i) {
            const unsigned char t = out[i];
            out[i] = out[sizeof(T) - 1 - i];
            out[sizeof(T) - 1 - i] = t;
        }
    }
}

template <class T>
inline void AppendLE(std::vector<unsigned char>& out, T value) {
    const std::size_t at = out.size();
    out.resize(at + sizeof(T));
    // Take data() only after the resize, which may have moved the buffer.
    StoreLE(out.data() + at, value);
}

}  // namespace tarvox::fbx
