// A growable byte block: the read target of every pack entry and whole file, and the text store
// of an XML document. Capacity grows in whole granules chosen by the owner.
#pragma once

#include <cstdint>

namespace tarvox {

class ByteBuffer {
  public:
    static constexpr std::uint32_t kDefaultGranule = 8192;

    // A granule of 0 is taken as 1.
    explicit ByteBuffer(std::uint32_t granule = kDefaultGranule);
    ~ByteBuffer();

    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;

    // Capacity becomes n rounded up to the granule when that is more than it has: the old
    // capacity's bytes are carried over and the rest is zero. On failure (no memory, or a
    // capacity beyond 32 bits) the buffer is left empty: no block, size and capacity 0.
    bool Reserve(std::uint32_t n);
    // Reserve(n), then size n.
    bool Resize(std::uint32_t n);
    // As Reserve and Resize, but the new bytes are left as they come: for a caller that writes
    // every byte before it reads it (a read into the buffer, a store that appends), so that the
    // pages of a large block are first touched by that writing and not by zeroing ahead of it.
    bool ReserveForOverwrite(std::uint32_t n);
    bool ResizeForOverwrite(std::uint32_t n);
    // Frees the block; size and capacity 0, the granule stays.
    void Release();

    std::uint8_t* Data() { return data_; }
    const std::uint8_t* Data() const { return data_; }
    std::uint32_t Size() const { return size_; }
    std::uint32_t Capacity() const { return capacity_; }
    std::uint32_t Granule() const { return granule_; }
    void SetGranule(std::uint32_t granule) { granule_ = granule == 0 ? 1 : granule; }
    bool Empty() const { return size_ == 0; }

  private:
    bool Grow(std::uint32_t n, bool zero);

    std::uint32_t granule_;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
    std::uint8_t* data_ = nullptr;
};

}  // namespace tarvox
