// Name strings: short texts live inside the object, longer ones in an owned heap block with a
// (capacity, length) header, and a string may also refer to text it does not own (lookup keys
// are built that way, without copying).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvox {

// Shared design of the 8-bit and 16-bit strings over characters of type C. Texts of up to 14
// characters live inline although the storage holds 16.
template <class C>
class TSmallString {
  public:
    static constexpr std::uint32_t kInlineUnits = 16;
    static constexpr std::uint32_t kInlineLimit = 15;  // inline while the length is below this
    static constexpr std::uint8_t kOwnedBlock = 1;
    static constexpr std::uint8_t kReference = 2;

    TSmallString() { storage_.text[0] = 0; }
    ~TSmallString() { Clear(); }

    // An inline source is copied inline, a reference gives a second reference to the same text,
    // an owned block gives an own copy (inline when short enough).
    TSmallString(const TSmallString& other);
    TSmallString& operator=(const TSmallString& other);
    // Takes the text over; the source is left empty.
    TSmallString(TSmallString&& other) noexcept;
    TSmallString& operator=(TSmallString&& other) noexcept;

    const C* Text() const { return (flags_ & (kOwnedBlock | kReference)) ? storage_.pointer : storage_.text; }
    std::uint32_t Length() const;
    bool Empty() const { return Text()[0] == 0; }

    // Copies a zero-terminated text (null counts as empty); returns Text().
    const C* Assign(const C* text);
    // Copies `length` units, stopping early at a terminator among them.
    const C* Assign(const C* text, std::uint32_t length);
    // Points at `text` without copying; the caller keeps it alive while the string is used.
    void Refer(const C* text);
    // Releases an owned block; leaves the empty text inline.
    void Clear();

    std::uint8_t Flags() const { return flags_; }
    bool HasBlock() const { return (flags_ & kOwnedBlock) != 0; }
    bool IsReference() const { return (flags_ & kReference) != 0; }
    // The owned block's capacity in units (terminator included); 0 without a block.
    std::uint32_t BlockCapacity() const;

    // Same object, or references to the same address, or equal text unit for unit.
    bool operator==(const TSmallString& other) const;

  protected:
    // Makes room for n units and returns where to copy them (n + 1 with the terminator); null
    // when no block could be had, leaving the empty text inline.
    C* Prepare(std::uint32_t n);

  private:
    struct BlockHeader {
        std::uint32_t capacity;
        std::uint32_t length;
    };
    BlockHeader* Header() const;
    void ReleaseBlock();
    void CopyFrom(const TSmallString& other);

    union Storage {
        C text[kInlineUnits];
        C* pointer;
    } storage_;
    std::uint8_t flags_ = 0;
};

class CStringA : public TSmallString<char> {
  public:
    CStringA() = default;
    explicit CStringA(const char* text) { Assign(text); }

    // Stores the UTF-8 form of a zero-terminated UTF-16 text; null or empty gives the empty text.
    void AssignFromUtf16(const char16_t* text);
};

class CStringW : public TSmallString<char16_t> {
  public:
    CStringW() = default;
    explicit CStringW(const char16_t* text) { Assign(text); }

    // Stores the UTF-16 form of a zero-terminated UTF-8 text; null or empty gives the empty text.
    void AssignFromUtf8(const char* text);
};

extern template class TSmallString<char>;
extern template class TSmallString<char16_t>;

}  // namespace tarvox
