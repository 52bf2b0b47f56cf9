// Growable zero-terminated text. A buffer's storage is absent (it then shows the shared empty
// text), on the heap, or - in the templates - inside the object, so that short text needs no
// heap memory. Heap storage grows in steps of 256 characters.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace tarvox {

// The storage both widths share: the text, its length and the room it has.
template <class C>
class TStringBufferStorage {
  public:
    static constexpr std::uint32_t kGranule = 256;

    // Frees heap storage; never inline storage or the shared empty text.
    virtual ~TStringBufferStorage() { ReleaseHeap(); }
    TStringBufferStorage(const TStringBufferStorage&) = delete;
    TStringBufferStorage& operator=(const TStringBufferStorage&) = delete;

    // Room for n characters, terminator included; keeps the text. False when memory runs out
    // (the buffer is then unchanged).
    virtual bool Reserve(std::uint32_t n) { return ReserveHeap(n); }
    // Empties the text; with `release` heap storage is freed as well.
    virtual void Clear(bool release);

    const C* Text() const { return data_; }
    // Writable storage of Capacity() characters; do not write while Capacity() is 0.
    C* Data() { return data_; }
    std::uint32_t Length() const { return length_; }
    std::uint32_t Capacity() const { return capacity_; }
    bool Empty() const { return length_ == 0; }
    // For text written through Data(): n must be below Capacity() (the terminator is set here).
    void SetLength(std::uint32_t n);

    // The shared empty text every storage-less buffer shows.
    static C* SharedEmpty();

  protected:
    TStringBufferStorage() = default;

    // The heap part of Reserve, for the templates.
    bool ReserveHeap(std::uint32_t n);
    void ReleaseHeap();
    bool IsShared() const { return data_ == SharedEmpty(); }
    // Copies `units` characters (which may lie in this buffer) and a terminator; Reserve must
    // have made room.
    void Store(const C* text, std::uint32_t units);

    C* data_ = SharedEmpty();
    std::uint32_t capacity_ = 0;
    std::uint32_t length_ = 0;
};

extern template class TStringBufferStorage<char>;
extern template class TStringBufferStorage<char16_t>;

class CStringBufferA : public TStringBufferStorage<char> {
  public:
    CStringBufferA() = default;
    ~CStringBufferA() override = default;

    // Copies hold their own copy of the text (up to its terminator); moves copy too.
    CStringBufferA(const CStringBufferA& other) : TStringBufferStorage() { Assign(other.Text()); }
    CStringBufferA& operator=(const CStringBufferA& other) {
        if (this != &other) Assign(other.Text());
        return *this;
    }

    // printf-style (C format syntax). Return the new length.
    int Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int FormatV(const char* format, va_list args);
    int AppendFormatV(const char* format, va_list args);

    // Copies a zero-terminated text (null empties the buffer as Clear(false) does); returns Text().
    const char* Assign(const char* text);
    // Replaces the text by the UTF-8 form of a zero-terminated UTF-16 text; returns the length.
    int AssignWide(const char16_t* text);
};

class CStringBufferW : public TStringBufferStorage<char16_t> {
  public:
    CStringBufferW() = default;
    ~CStringBufferW() override = default;

    CStringBufferW(const CStringBufferW& other) : TStringBufferStorage() { Assign(other.Text()); }
    CStringBufferW& operator=(const CStringBufferW& other) {
        if (this != &other) Assign(other.Text());
        return *this;
    }

    // 16-bit printf-style formatting (see wide_format.h for the conversions). Return the length.
    int Format(const char16_t* format, ...);
    int FormatV(const char16_t* format, va_list args);

    const char16_t* Assign(const char16_t* text);
    // Replaces the text by the UTF-16 form of a zero-terminated UTF-8 text; returns the length.
    int AssignUtf8(const char* text);
};

// The inline storage of the templates: while the text is inline, capacity records the last
// size asked for (never less than the text needs). One template serves both widths.
template <class Base, class C, std::uint32_t N>
class TInlineStringBuffer : public Base {
    static_assert(N > 0);

  public:
    TInlineStringBuffer() = default;
    explicit TInlineStringBuffer(const C* text) { this->Assign(text); }
    // The base part starts empty; the text is copied once this object can hold it inline.
    TInlineStringBuffer(const TInlineStringBuffer& other) : Base() { this->Assign(other.Text()); }
    TInlineStringBuffer& operator=(const TInlineStringBuffer& other) {
        if (this != &other) this->Assign(other.Text());
        return *this;
    }
    ~TInlineStringBuffer() override { LeaveInline(); }

    bool Reserve(std::uint32_t n) override {
        if (n <= N && (IsInline() || this->IsShared())) {
            if (!IsInline()) {
                this->data_ = inline_;
                inline_[0] = C{};
                this->length_ = 0;
            }
            if (this->length_ == 0) inline_[0] = C{};
            this->capacity_ = n > this->length_ ? n : this->length_ + 1;
            return true;
        }
        if (!IsInline()) return this->ReserveHeap(n);
        const std::uint32_t length = this->length_;
        const std::uint32_t capacity = this->capacity_;
        LeaveInline();
        if (!this->ReserveHeap(n)) {
            this->data_ = inline_;
            this->capacity_ = capacity;
            this->length_ = length;
            return false;
        }
        for (std::uint32_t i = 0; i <= length; ++i) this->data_[i] = inline_[i];
        this->length_ = length;
        return true;
    }

    void Clear(bool release) override {
        if (IsInline()) {
            LeaveInline();
            return;
        }
        Base::Clear(release);
    }

    bool IsInline() const { return this->data_ == inline_; }
    static constexpr std::uint32_t InlineCapacity() { return N; }

  private:
    void LeaveInline() {
        if (!IsInline()) return;
        this->data_ = Base::SharedEmpty();
        this->capacity_ = 0;
        this->length_ = 0;
    }

    C inline_[N];
};

template <std::uint32_t N>
using TStringBufferA = TInlineStringBuffer<CStringBufferA, char, N>;
template <std::uint32_t N>
using TStringBufferW = TInlineStringBuffer<CStringBufferW, char16_t, N>;

}  // namespace tarvox
