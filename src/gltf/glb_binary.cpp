#include "gltf/glb_binary.h"

namespace tarvox::gltf {

std::uint8_t* GlbBinary::Add(std::size_t size, std::size_t& offset) {
    offset = (end_ + 3) & ~std::size_t{3};
    Piece piece;
    piece.bytes.reset(new std::uint8_t[size == 0 ? 1 : size]);
    piece.size = size;
    piece.offset = offset;
    std::uint8_t* data = piece.bytes.get();
    pieces_.push_back(std::move(piece));
    end_ = offset + size;
    return data;
}

}  // namespace tarvox::gltf
