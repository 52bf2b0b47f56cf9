#include "gamedata/pack_name_arena.h"

#include <cstring>
#include <new>

#include "foundation/allocation.h"

namespace tarvox {

const char* PackNameArena::Store(const char* bytes, std::size_t length) {
  const std::size_t needed = length + 1;
  if (needed > freeBytes_) {
    // A name larger than a block gets a block of its own; the open block stays in use.
    const bool ownBlock = needed > kBlockSize / 4;
    const std::size_t size = ownBlock ? needed : kBlockSize;
    auto* block = static_cast<char*>(MemAllocate(size));
    if (block == nullptr) return nullptr;
    try {
      blocks_.push_back(block);
    } catch (const std::bad_alloc&) {
      MemFree(block);
      return nullptr;
    }
    if (ownBlock) {
      std::memcpy(block, bytes, length);
      block[length] = '\0';
      return block;
    }
    free_ = block;
    freeBytes_ = size;
  }
  char* copy = free_;
  std::memcpy(copy, bytes, length);
  copy[length] = '\0';
  free_ += needed;
  freeBytes_ -= needed;
  return copy;
}

void PackNameArena::Clear() {
  for (char* block : blocks_) MemFree(block);
  blocks_.clear();
  free_ = nullptr;
  freeBytes_ = 0;
}

}  // namespace tarvox
