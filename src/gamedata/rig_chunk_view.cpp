/*
 * Copies float groups and finds zero-terminated text in a chunk's bytes, checking positions
 * against the chunk's size first.
 */
#include "gamedata/rig_chunk_view.h"

#include <cstring>

namespace tarvox {

void RigChunkView::Floats4(std::uint64_t at, float* out) const {
    if (!Contains(at, 16)) return;
    const std::uint8_t* p = data_ + at;
    for (int i = 0; i < 4; ++i, p += 4) {
        // Assembled byte by byte, so neither the host's byte order nor the alignment of p matters.
        const std::uint32_t bits =
            std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
        std::memcpy(&out[i], &bits, 4);
    }
}

const char* RigChunkView::Text(std::uint64_t at) const {
    if (at >= size_) return nullptr;
    // The search covers just the bytes left in the chunk, so unterminated text gives null.
    const void* end = std::memchr(data_ + at, 0, size_ - at);
    return end ? reinterpret_cast<const char*>(data_ + at) : nullptr;
}

}  // namespace tarvox
