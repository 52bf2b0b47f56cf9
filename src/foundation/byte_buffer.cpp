/*
 * Owns one heap block with a size and a capacity. The reserve and resize calls all go through
 * Grow, which returns early when the capacity suffices; otherwise it allocates a larger block,
 * copies and frees the old one, so pointers taken from Data() before are no longer valid.
 */
#include "foundation/byte_buffer.h"

#include <cstring>

#include "foundation/allocation.h"

namespace tarvox {

ByteBuffer::ByteBuffer(std::uint32_t granule) : granule_(granule == 0 ? 1 : granule) {}

ByteBuffer::~ByteBuffer() { MemFree(data_); }

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : granule_(other.granule_), size_(other.size_), capacity_(other.capacity_), data_(other.data_) {
    // Both objects hold the block at this point; clearing the source keeps its destructor from
    // freeing it.
    other.size_ = 0;
    other.capacity_ = 0;
    other.data_ = nullptr;
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this == &other) return *this;
    MemFree(data_);
    granule_ = other.granule_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    data_ = other.data_;
    other.size_ = 0;
    other.capacity_ = 0;
    other.data_ = nullptr;
    return *this;
}

bool ByteBuffer::Reserve(std::uint32_t n) { return Grow(n, true); }

bool ByteBuffer::ReserveForOverwrite(std::uint32_t n) { return Grow(n, false); }

bool ByteBuffer::ResizeForOverwrite(std::uint32_t n) {
    if (!ReserveForOverwrite(n)) return false;
    size_ = n;
    return true;
}

bool ByteBuffer::Grow(std::uint32_t n, bool zero) {
    // Computed in 64 bits so the sum cannot wrap: with granule 8192, n = 8193 gives 16384, while n
    // = 4294967295 gives 4294967296, which is refused below.
    const std::uint64_t rounded = (std::uint64_t{n} + granule_ - 1) / granule_ * granule_;
    if (rounded <= capacity_) return true;
    void* block = rounded > UINT32_MAX ? nullptr : MemAllocate(static_cast<std::size_t>(rounded));
    if (block == nullptr) {
        Release();
        return false;
    }
    auto* bytes = static_cast<std::uint8_t*>(block);
    // Copies by capacity, not size, so bytes written beyond size_ survive too.
    if (capacity_ != 0) std::memcpy(bytes, data_, capacity_);
    if (zero) std::memset(bytes + capacity_, 0, static_cast<std::size_t>(rounded - capacity_));
    MemFree(data_);
    data_ = bytes;
    capacity_ = static_cast<std::uint32_t>(rounded);
    return true;
}

bool ByteBuffer::Resize(std::uint32_t n) {
    if (!Reserve(n)) return false;
    size_ = n;
    return true;
}

void ByteBuffer::Release() {
    MemFree(data_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

}  // namespace tarvox
