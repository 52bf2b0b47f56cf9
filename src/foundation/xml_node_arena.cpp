/*
 * Carves nodes from the newest block of a chain and frees the chain as a whole; single nodes are
 * never given back.
 */
#include "foundation/xml_node_arena.h"

#include "foundation/allocation.h"

namespace tarvox {

void* CXMLNodeArena::Allocate(std::size_t bytes) {
    // With 8-byte pointers, 20 bytes take 24, keeping the next slot aligned.
    bytes = (bytes + kAlign - 1) / kAlign * kAlign;
    if (bytes == 0 || bytes > kBlockBytes - kHeader) return nullptr;
    if (newest_ == nullptr || used_ + bytes > kBlockBytes) {
        auto* block = static_cast<Block*>(MemAllocate(kBlockBytes));
        if (block == nullptr) return nullptr;
        block->previous = newest_;
        newest_ = block;
        used_ = kHeader;
        ++blockCount_;
    }
    void* slot = reinterpret_cast<char*>(newest_) + used_;
    used_ += bytes;
    return slot;
}

void CXMLNodeArena::Release() {
    while (newest_ != nullptr) {
        Block* previous = newest_->previous;
        MemFree(newest_);
        newest_ = previous;
    }
    // Marks the arena as full, so the next Allocate starts a new block.
    used_ = kBlockBytes;
    blockCount_ = 0;
}

}  // namespace tarvox
