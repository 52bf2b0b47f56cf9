// The one way the readers take numbers out of bytes: a bounds-checked cursor over bytes in
// memory, in either byte order. Every read first checks that its bytes lie inside; a read that
// does not fit fails and moves nothing, so no reader can read past the end. Positions are 64-bit,
// so that a sum of stored 32-bit offsets never wraps back inside the bytes.
//
// Model, palette and network files are little-endian (the unmarked reads); pack directories are
// big-endian (the reads ending in BE). A cursor may stand for a piece of a larger input (a window
// of a pack file, one chunk of a network): `base` is where its first byte lies in that input, and
// Offset() is then the input's offset the cursor stands at, the one a failure report names.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/byte_buffer.h"

namespace tarvox {

// Unchecked loads, for loops over bytes whose bounds were checked once for the whole loop (vertex
// decoding, index widening). Everything else reads through a ByteCursor.
inline std::uint16_t LoadLE16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t LoadLE32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline float LoadLEF32(const std::uint8_t* p) { return std::bit_cast<float>(LoadLE32(p)); }
inline std::uint16_t LoadBE16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
inline std::uint32_t LoadBE32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

class ByteCursor {
  public:
    ByteCursor() = default;
    // The `size` bytes at `data` (null only with size 0), standing at `position`; `base` is the
    // offset of data[0] in the whole input.
    ByteCursor(const std::uint8_t* data, std::size_t size, std::uint64_t position = 0, std::uint64_t base = 0)
        : data_(size ? data : nullptr), size_(data ? size : 0), position_(position), base_(base) {}
    explicit ByteCursor(const ByteBuffer& bytes, std::uint64_t position = 0)
        : ByteCursor(bytes.Data(), bytes.Size(), position) {}

    // --- where it stands

    // From the start of these bytes; may lie past the end after Seek.
    std::uint64_t Position() const { return position_; }
    // In the whole input: base + Position().
    std::uint64_t Offset() const { return base_ + position_; }
    std::uint64_t Base() const { return base_; }
    std::size_t Size() const { return size_; }
    const std::uint8_t* Data() const { return data_; }
    // Bytes between the position and the end; 0 at or past the end.
    std::uint64_t Remaining() const { return position_ < size_ ? size_ - position_ : 0; }
    bool AtEnd() const { return position_ >= size_; }

    // Moves to `position`; false (not moved) when that lies past the end.
    bool Seek(std::uint64_t position) {
        if (position > size_) return false;
        position_ = position;
        return true;
    }
    // Moves n bytes on; false (not moved) when fewer remain.
    bool Skip(std::uint64_t n) {
        if (!Contains(position_, n)) return false;
        position_ += n;
        return true;
    }

    // --- reads at the position, which move past what they read

    // `out` points at the n bytes inside the data.
    bool ReadBytes(std::uint64_t n, const std::uint8_t*& out) {
        if (!Contains(position_, n)) return false;
        out = data_ + position_;
        position_ += n;
        return true;
    }
    // Copies n bytes into `out`.
    bool ReadInto(void* out, std::uint64_t n) {
        const std::uint8_t* p = nullptr;
        if (!ReadBytes(n, p)) return false;
        if (n) std::memcpy(out, p, static_cast<std::size_t>(n));
        return true;
    }
    bool ReadU8(std::uint8_t& out) {
        return Read(1, out, [](const std::uint8_t* p) { return p[0]; });
    }
    bool ReadU16(std::uint16_t& out) { return Read(2, out, LoadLE16); }
    bool ReadU32(std::uint32_t& out) { return Read(4, out, LoadLE32); }
    bool ReadF32(float& out) { return Read(4, out, LoadLEF32); }
    bool ReadU16BE(std::uint16_t& out) { return Read(2, out, LoadBE16); }
    bool ReadU32BE(std::uint32_t& out) { return Read(4, out, LoadBE32); }
    // n floats, all or none.
    bool ReadF32s(float* out, std::size_t n) {
        if (!Contains(position_, 4 * std::uint64_t{n})) return false;
        for (std::size_t i = 0; i < n; ++i) out[i] = LoadLEF32(data_ + position_ + 4 * i);
        position_ += 4 * std::uint64_t{n};
        return true;
    }

    // --- reads at an offset from the start of these bytes, for formats placed by stored offsets;
    //     they leave the position alone

    // Whether the n bytes at `at` lie inside.
    bool Contains(std::uint64_t at, std::uint64_t n) const { return at <= size_ && n <= size_ - at; }
    bool U8At(std::uint64_t at, std::uint8_t& out) const {
        return At(at, 1, out, [](const std::uint8_t* p) { return p[0]; });
    }
    bool U32At(std::uint64_t at, std::uint32_t& out) const { return At(at, 4, out, LoadLE32); }
    bool U32BEAt(std::uint64_t at, std::uint32_t& out) const { return At(at, 4, out, LoadBE32); }
    // n floats, all or none (nothing is written when they do not lie inside).
    bool F32sAt(std::uint64_t at, float* out, std::size_t n) const {
        if (!Contains(at, 4 * std::uint64_t{n})) return false;
        for (std::size_t i = 0; i < n; ++i) out[i] = LoadLEF32(data_ + at + 4 * i);
        return true;
    }
    // The zero-terminated text at `at`: null when it starts outside or has no terminator inside.
    // `length` (when given) receives its length without the terminator.
    const char* TextAt(std::uint64_t at, std::size_t* length = nullptr) const {
        if (at >= size_) return nullptr;
        const void* end = std::memchr(data_ + at, 0, static_cast<std::size_t>(size_ - at));
        if (end == nullptr) return nullptr;
        if (length) *length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - (data_ + at));
        return reinterpret_cast<const char*>(data_ + at);
    }
    // The n bytes at `at` as a cursor of their own standing at their start (its base says where
    // they lie in the whole input); an empty cursor at the end when they do not lie inside.
    ByteCursor Sub(std::uint64_t at, std::uint64_t n) const {
        if (!Contains(at, n)) return ByteCursor(nullptr, 0, 0, base_ + size_);
        return ByteCursor(data_ + at, static_cast<std::size_t>(n), 0, base_ + at);
    }

  private:
    template <class T, class Load>
    bool Read(std::uint64_t n, T& out, Load load) {
        if (!Contains(position_, n)) return false;
        out = static_cast<T>(load(data_ + position_));
        position_ += n;
        return true;
    }
    template <class T, class Load>
    bool At(std::uint64_t at, std::uint64_t n, T& out, Load load) const {
        if (!Contains(at, n)) return false;
        out = static_cast<T>(load(data_ + at));
        return true;
    }

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::uint64_t position_ = 0;
    std::uint64_t base_ = 0;
};

}  // namespace tarvox
