#include "gamedata/rig_chunk_view.h"

#include <cstring>

namespace tarvox {

void RigChunkView::Floats4(uint64_t at, float* out) const {
    for (int i = 0; i < 4; ++i) {
        uint32_t bits = 0;
        Word(at + 4 * uint64_t(i), bits);
        std::memcpy(&out[i], &bits, 4);
    }
}

const char* RigChunkView::Text(uint64_t at) const {
    if (at >= size_) return nullptr;
    const void* end = std::memchr(data_ + at, 0, size_ - at);
    return end ? reinterpret_cast<const char*>(data_ + at) : nullptr;
}

}  // namespace tarvox
