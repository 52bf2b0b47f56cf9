// The chunk sequence of a network file: 40-byte headers, each followed (after an optional
// alignment counted from the file start) by its data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/byte_cursor.h"

namespace tarvox {

inline constexpr std::size_t kRigChunkHeaderSize = 40;

struct RigChunk {
    std::uint32_t type = 0;
    std::uint32_t id = 0;        // header word 3: the skeleton id of a rig chunk
    std::uint64_t position = 0;  // where the data starts in the file
    std::uint64_t size = 0;      // the stored size raised to a multiple of 4
    bool insideFile = false;     // whether position + size lies inside the file
    ByteCursor data;             // the data, when inside the file
};

// Calls visit(const RigChunk&) for each header while at least a header's worth of bytes
// remains; stops early when visit returns false. A chunk whose data reaches past the end is
// reported with insideFile false and the walk goes on with the next header read where that data
// would have started. Every step moves at least one header forward, so the walk ends.
template <class Visit>
void WalkRigChunks(const std::uint8_t* file, std::size_t size, Visit&& visit) {
    const ByteCursor whole(file, size);
    std::uint64_t position = 0;
    while (size - position >= kRigChunkHeaderSize) {
        RigChunk chunk;
        std::uint32_t storedSize = 0, alignment = 0;
        whole.U32At(position + 8, chunk.type);
        whole.U32At(position + 12, chunk.id);
        whole.U32At(position + 32, storedSize);
        whole.U32At(position + 36, alignment);
        position += kRigChunkHeaderSize;
        if (alignment != 0) {
            position = (position + alignment - 1) / alignment * alignment;
            if (position > size) position = size;
        }
        chunk.position = position;
        chunk.size = (std::uint64_t(storedSize) + 3) & ~std::uint64_t(3);
        chunk.insideFile = whole.Contains(position, chunk.size);
        if (chunk.insideFile) chunk.data = whole.Sub(position, chunk.size);
        if (!visit(static_cast<const RigChunk&>(chunk))) return;
        if (chunk.insideFile) position += chunk.size;
    }
}

}  // namespace tarvox
