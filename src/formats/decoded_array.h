// An owned array of plain records for decoded geometry. Its memory comes from the process-wide
// allocation table; the records are not initialised, the builders write every one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "foundation/allocation.h"

namespace tarvox {

template <class T>
class DecodedArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

  public:
    DecodedArray() = default;
    ~DecodedArray() { Release(); }
    DecodedArray(const DecodedArray&) = delete;
    DecodedArray& operator=(const DecodedArray&) = delete;
    DecodedArray(DecodedArray&& other) noexcept : data_(other.data_), count_(other.count_) {
        other.data_ = nullptr;
        other.count_ = 0;
    }
    DecodedArray& operator=(DecodedArray&& other) noexcept {
        if (this != &other) {
            Release();
            data_ = other.data_;
            count_ = other.count_;
            other.data_ = nullptr;
            other.count_ = 0;
        }
        return *this;
    }

    // Replaces the array by n uninitialised records; false (and empty) when the memory cannot be
    // had. Zero records need no memory.
    bool Allocate(std::uint32_t n) {
        Release();
        if (n == 0) return true;
        if (n > SIZE_MAX / sizeof(T)) return false;
        data_ = static_cast<T*>(MemAllocate(static_cast<std::size_t>(n) * sizeof(T)));
        if (!data_) return false;
        count_ = n;
        return true;
    }
    void Release() {
        MemFree(data_);
        data_ = nullptr;
        count_ = 0;
    }

    T* Data() { return data_; }
    const T* Data() const { return data_; }
    std::uint32_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    T& operator[](std::uint32_t i) { return data_[i]; }
    const T& operator[](std::uint32_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + count_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + count_; }

  private:
    T* data_ = nullptr;
    std::uint32_t count_ = 0;
};

}  // namespace tarvox
