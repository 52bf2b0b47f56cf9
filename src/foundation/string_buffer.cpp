/*
 * Implements the growable text buffers: the shared storage part allocates, empties and stores, and
 * the 8-bit and 16-bit classes format, assign and convert on top of it. Writers find the needed
 * length first, call the virtual Reserve for it with room for a terminator, then write into data_
 * and set length_. Capacity 0 goes with the shared static empty text, which must be neither
 * written nor freed. When formatting or assigning fails the buffer ends up empty, while a failed
 * append keeps the old text.
 */
#include "foundation/string_buffer.h"

#include <cstdio>
#include <cstring>

#include "foundation/allocation.h"
#include "foundation/utf_convert.h"
#include "foundation/wide_format.h"

namespace tarvox {
namespace {

// n rounded up to whole granules; 0 when that does not fit in 32 bits.
std::uint32_t RoundToGranule(std::uint32_t n, std::uint32_t granule) {
    // Adding in 64 bits keeps the sum from wrapping: 257 gives 512 / 256 * 256 = 512, while
    // UINT32_MAX rounds up to 2^32 and is reported as 0.
    const std::uint64_t rounded = (std::uint64_t{n} + granule - 1) / granule * granule;
    return rounded > UINT32_MAX ? 0 : static_cast<std::uint32_t>(rounded);
}

}  // namespace

// ---- storage ----

// Written with nothing but its terminator, never freed.
template <class C>
C* TStringBufferStorage<C>::SharedEmpty() {
    static C empty[1] = {C{}};
    return empty;
}

template <class C>
void TStringBufferStorage<C>::ReleaseHeap() {
    if (!IsShared()) MemFree(data_);
    data_ = SharedEmpty();
    capacity_ = 0;
    length_ = 0;
}

template <class C>
bool TStringBufferStorage<C>::ReserveHeap(std::uint32_t n) {
    if (n <= capacity_) return true;
    const std::uint32_t capacity = RoundToGranule(n, kGranule);
    if (capacity == 0) return false;
    auto* storage = static_cast<C*>(MemAllocate(std::size_t{capacity} * sizeof(C)));
    if (storage == nullptr) return false;
    // The shared text has nothing to copy, only a terminator to set. An inline buffer also arrives
    // here in the shared state and copies its characters itself afterwards.
    if (IsShared()) {
        storage[0] = C{};
    } else {
        std::memcpy(storage, data_, (std::size_t{length_} + 1) * sizeof(C));
        MemFree(data_);
    }
    data_ = storage;
    capacity_ = capacity;
    return true;
}

template <class C>
void TStringBufferStorage<C>::Clear(bool release) {
    if (release) {
        ReleaseHeap();
        return;
    }
    if (capacity_ != 0) data_[0] = C{};
    length_ = 0;
}

template <class C>
void TStringBufferStorage<C>::SetLength(std::uint32_t n) {
    if (capacity_ == 0) return;
    // An oversized n is cut to leave room for the terminator: with capacity 256, n = 300 becomes
    // 255.
    if (n >= capacity_) n = capacity_ - 1;
    data_[n] = C{};
    length_ = n;
}

template <class C>
void TStringBufferStorage<C>::Store(const C* text, std::uint32_t units) {
    std::memmove(data_, text, std::size_t{units} * sizeof(C));
    data_[units] = C{};
    length_ = units;
}

template class TStringBufferStorage<char>;
template class TStringBufferStorage<char16_t>;

// ---- 8-bit ----

int CStringBufferA::FormatV(const char* format, va_list args) {
    // Measuring consumes a va_list, so it works on a copy and args stays fresh for the writing
    // pass.
    va_list counting;
    va_copy(counting, args);
    const int n = format == nullptr ? -1 : std::vsnprintf(nullptr, 0, format, counting);
    va_end(counting);
    if (n <= 0 || !Reserve(static_cast<std::uint32_t>(n) + 1)) {
        Clear(false);
        return static_cast<int>(length_);
    }
    std::vsnprintf(data_, static_cast<std::size_t>(n) + 1, format, args);
    length_ = static_cast<std::uint32_t>(n);
    return n;
}

int CStringBufferA::AppendFormatV(const char* format, va_list args) {
    va_list counting;
    va_copy(counting, args);
    const int n = format == nullptr ? -1 : std::vsnprintf(nullptr, 0, format, counting);
    va_end(counting);
    if (n <= 0) return static_cast<int>(length_);
    const std::uint64_t total = std::uint64_t{length_} + static_cast<std::uint64_t>(n);
    // The limit keeps both total + 1 and the returned int in range. On failure the old text and
    // length stay as they were.
    if (total >= INT32_MAX || !Reserve(static_cast<std::uint32_t>(total) + 1)) {
        return static_cast<int>(length_);
    }
    // Writing starts on the old terminator: with length 3 and n = 2, units 3 and 4 get text and
    // unit 5 the new terminator.
    std::vsnprintf(data_ + length_, static_cast<std::size_t>(n) + 1, format, args);
    length_ = static_cast<std::uint32_t>(total);
    return static_cast<int>(length_);
}

int CStringBufferA::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = FormatV(format, args);
    va_end(args);
    return n;
}

int CStringBufferA::AppendFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = AppendFormatV(format, args);
    va_end(args);
    return n;
}

const char* CStringBufferA::Assign(const char* text) {
    if (text == nullptr) {
        Clear(false);
        return data_;
    }
    const std::size_t l = std::strlen(text);
    // Text from this buffer already fits its capacity, so Reserve does not move the storage away
    // from under the source.
    if (l >= UINT32_MAX || !Reserve(static_cast<std::uint32_t>(l) + 1)) {
        Clear(false);
        return data_;
    }
    // The text may be this buffer's own.
    std::memmove(data_, text, l + 1);
    length_ = static_cast<std::uint32_t>(l);
    return data_;
}

int CStringBufferA::AssignWide(const char16_t* text) {
    Clear(false);
    const std::size_t units = Utf16Length(text);
    if (units == 0) return 0;
    const std::size_t bytes = Utf8LengthOfUtf16(text, units);
    const std::size_t withTerminator = bytes + 1;
    if (withTerminator >= UINT32_MAX || !Reserve(static_cast<std::uint32_t>(withTerminator) + 1)) {
        return 0;
    }
    ConvertUtf16ToUtf8(text, units, data_);
    data_[bytes] = '\0';
    length_ = static_cast<std::uint32_t>(bytes);
    return static_cast<int>(length_);
}

// ---- 16-bit ----

int CStringBufferW::FormatV(const char16_t* format, va_list args) {
    std::u16string text;
    // The text is built apart from this buffer, so arguments may point into the old content; Store
    // copies it over once there is room.
    if (!FormatWide(text, format, args) || text.empty() || text.size() >= INT32_MAX ||
        !Reserve(static_cast<std::uint32_t>(text.size()) + 1)) {
        Clear(false);
        return static_cast<int>(length_);
    }
    Store(text.data(), static_cast<std::uint32_t>(text.size()));
    return static_cast<int>(length_);
}

int CStringBufferW::Format(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = FormatV(format, args);
    va_end(args);
    return n;
}

const char16_t* CStringBufferW::Assign(const char16_t* text) {
    const std::size_t units = Utf16Length(text);
    if (text == nullptr || units >= UINT32_MAX || !Reserve(static_cast<std::uint32_t>(units) + 1)) {
        Clear(false);
        return data_;
    }
    Store(text, static_cast<std::uint32_t>(units));
    return data_;
}

int CStringBufferW::AssignUtf8(const char* text) {
    // Emptying first means that each early return leaves an empty buffer.
    Clear(false);
    if (text == nullptr || text[0] == '\0') return 0;
    const std::size_t bytes = std::strlen(text);
    const std::size_t units = Utf16LengthOfUtf8(text, bytes);
    if (units >= INT32_MAX || !Reserve(static_cast<std::uint32_t>(units) + 1)) return 0;
    ConvertUtf8ToUtf16(text, bytes, data_);
    // The byte count leaves out the source's terminator, so one is added here.
    data_[units] = u'\0';
    length_ = static_cast<std::uint32_t>(units);
    return static_cast<int>(length_);
}

}  // namespace tarvox
