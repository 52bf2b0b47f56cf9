// Small value types for decoded vertex data.
#pragma once

#include <cstdint>

namespace tarvox {

struct Float2 {
    float x, y;
};

struct Float3 {
    float x, y, z;
};

struct Float4 {
    float x, y, z, w;
};

struct Int4 {
    std::int32_t x, y, z, w;
};

}  // namespace tarvox
