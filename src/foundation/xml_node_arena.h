// Memory for the nodes of one document: nodes are carved from blocks of the allocation table and
// all freed together when the document's tree is destroyed. Node objects hold nothing that
// needs destroying.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvox {

class CXMLNodeArena {
  public:
    static constexpr std::size_t kBlockBytes = 64 * 1024;

    CXMLNodeArena() = default;
    ~CXMLNodeArena() { Release(); }
    CXMLNodeArena(const CXMLNodeArena&) = delete;
    CXMLNodeArena& operator=(const CXMLNodeArena&) = delete;

    // `bytes` (at most a block's worth) at pointer alignment; null when no block can be had.
    void* Allocate(std::size_t bytes);
    // Frees every block.
    void Release();

    std::size_t BlockCount() const { return blockCount_; }

  private:
    struct Block {
        Block* previous;
    };
    static constexpr std::size_t kAlign = alignof(void*);  // enough for every node class
    static constexpr std::size_t kHeader = (sizeof(Block) + kAlign - 1) / kAlign * kAlign;

    Block* newest_ = nullptr;
    std::size_t used_ = kBlockBytes;  // bytes taken of the newest block
    std::size_t blockCount_ = 0;
};

}  // namespace tarvox
