// Bounds-checked little-endian reads inside one chunk's data. Positions are 64-bit so that a
// sum of stored 32-bit offsets never wraps back inside the data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvox {

class RigChunkView {
  public:
    RigChunkView() = default;
    RigChunkView(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Contains(uint64_t at, uint64_t bytes) const { return at <= size_ && bytes <= size_ - at; }

    bool Word(uint64_t at, uint32_t& value) const {
        if (!Contains(at, 4)) return false;
        const uint8_t* p = data_ + at;
        value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        return true;
    }

    bool Byte(uint64_t at, uint8_t& value) const {
        if (!Contains(at, 1)) return false;
        value = data_[at];
        return true;
    }

    // Four floats; nothing is written when they do not lie inside the data.
    void Floats4(uint64_t at, float* out) const;

    // The zero-terminated text at `at`; null when it starts outside or has no terminator
    // inside the data.
    const char* Text(uint64_t at) const;

    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

  private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace tarvox
