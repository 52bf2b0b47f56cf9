// Bounds-checked little-endian reads inside one chunk's data. Positions are 64-bit so that a
// sum of stored 32-bit offsets never wraps back inside the data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvox {

class RigChunkView {
  public:
    RigChunkView() = default;
    RigChunkView(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Contains(std::uint64_t at, std::uint64_t bytes) const { return at <= size_ && bytes <= size_ - at; }

    bool Word(std::uint64_t at, std::uint32_t& value) const {
        if (!Contains(at, 4)) return false;
        const std::uint8_t* p = data_ + at;
        value = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
        return true;
    }

    bool Byte(std::uint64_t at, std::uint8_t& value) const {
        if (!Contains(at, 1)) return false;
        value = data_[at];
        return true;
    }

    // Four floats; nothing is written when they do not lie inside the data.
    void Floats4(std::uint64_t at, float* out) const;

    // The zero-terminated text at `at`; null when it starts outside or has no terminator
    // inside the data.
    const char* Text(std::uint64_t at) const;

    const std::uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }

  private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace tarvox
