// Storage for the names of the pack index: the name blocks of the packs' directories, kept
// whole so that the index's keys can refer into them without a copy of each name.
#pragma once

#include <vector>

namespace tarvox {

class PackNameArena {
  public:
    // Keeps a block of names; its texts stay put until Clear. False when memory runs out (the
    // block is then left with the caller).
    bool Adopt(std::vector<char>&& block);
    // Frees every block.
    void Clear() { blocks_.clear(); }

  private:
    std::vector<std::vector<char>> blocks_;
};

}  // namespace tarvox
