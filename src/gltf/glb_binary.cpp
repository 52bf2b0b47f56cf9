/*
 * Appends pieces to the chunk and records where each one starts; Add allocates the bytes and
 * leaves the bookkeeping to AddOwned.
 */
#include "gltf/glb_binary.h"

namespace tarvox::gltf {

std::uint8_t* GlbBinary::Add(std::size_t size, std::size_t& offset) {
    std::shared_ptr<std::uint8_t[]> bytes(new std::uint8_t[size == 0 ? 1 : size]);
    std::uint8_t* data = bytes.get();
    AddOwned(data, size, std::move(bytes), offset);
    return data;
}

void GlbBinary::AddOwned(const void* bytes, std::size_t size, std::shared_ptr<void> owner, std::size_t& offset) {
    // Rounds up to a multiple of four: an end_ of 5 gives offset 8.
    offset = (end_ + 3) & ~std::size_t{3};
    Piece piece;
    piece.bytes = static_cast<const std::uint8_t*>(bytes);
    piece.size = size;
    piece.offset = offset;
    piece.owner = std::move(owner);
    pieces_.push_back(std::move(piece));
    end_ = offset + size;
}

}  // namespace tarvox::gltf
