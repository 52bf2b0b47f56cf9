// Storage for the names of the pack index: one copy of every distinct name, packed into large
// blocks so that indexing hundreds of thousands of entries costs a handful of allocations.
#pragma once

#include <cstddef>
#include <vector>

namespace tarvox {

class PackNameArena {
 public:
  PackNameArena() = default;
  ~PackNameArena() { Clear(); }
  PackNameArena(const PackNameArena&) = delete;
  PackNameArena& operator=(const PackNameArena&) = delete;

  // Copies `length` bytes and a terminator; the copy stays put until Clear. Null when memory
  // runs out.
  const char* Store(const char* bytes, std::size_t length);
  // Frees every block.
  void Clear();

 private:
  static constexpr std::size_t kBlockSize = 1u << 20;

  std::vector<char*> blocks_;
  char* free_ = nullptr;
  std::size_t freeBytes_ = 0;
};

}  // namespace tarvox
