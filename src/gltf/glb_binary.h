// The binary chunk of a .glb file as it is built: pieces of bytes, each starting at an offset
// that is a multiple of four (the largest component any accessor here has), kept apart so that
// adding one never moves the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tarvox::gltf {

class GlbBinary {
  public:
    struct Piece {
        const std::uint8_t* bytes = nullptr;
        std::size_t size = 0;
        std::size_t offset = 0;       // in the chunk
        std::shared_ptr<void> owner;  // keeps the bytes alive
    };

    // A new piece of `size` uninitialised bytes at the next offset aligned to four; the caller
    // fills it. Throws std::bad_alloc when the memory cannot be had.
    std::uint8_t* Add(std::size_t size, std::size_t& offset);
    // A piece over bytes that `owner` keeps alive until the chunk is written, without a copy.
    void AddOwned(const void* bytes, std::size_t size, std::shared_ptr<void> owner, std::size_t& offset);

    // The chunk's length, padded to four as the container requires.
    std::size_t Size() const { return (end_ + 3) & ~std::size_t{3}; }
    const std::vector<Piece>& Pieces() const { return pieces_; }

  private:
    std::vector<Piece> pieces_;
    std::size_t end_ = 0;
};

}  // namespace tarvox::gltf
