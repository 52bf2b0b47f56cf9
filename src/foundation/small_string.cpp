/*
 * Keeps a text in one of three forms told apart by flags_: inline units, a pointer to text owned
 * elsewhere, or an owned block with a header before its text. Writers ask Prepare for space, which
 * chooses the form by length, and then fill in the units and the terminator. When a block cannot
 * be had, the string ends up empty. The UTF conversions measure their output first so that Prepare
 * can be given the exact length.
 */
#include "foundation/small_string.h"

#include <cstring>

#include "foundation/allocation.h"
#include "foundation/utf_convert.h"

namespace tarvox {
namespace {

// The limit is tested before the unit is read, so a text without a terminator is not read past its
// first limit units.
template <class C>
std::size_t UnitsBefore(const C* text, std::size_t limit) {
    std::size_t n = 0;
    while (n < limit && text[n] != 0) ++n;
    return n;
}

template <class C>
std::size_t UnitsOf(const C* text) {
    std::size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

template <class C>
constexpr C kEmpty[1] = {0};

// Distance from the start of a block to its text. Prepare adds it and Header() subtracts it, so
// both must use the same value.
constexpr std::size_t kHeaderBytes = 8;

}  // namespace

// Valid only while HasBlock() is true; in the other forms no header precedes the text.
template <class C>
typename TSmallString<C>::BlockHeader* TSmallString<C>::Header() const {
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<char*>(storage_.pointer) - kHeaderBytes);
}

// Counted in units, with the terminator included: a block made for 40 units reports 41.
template <class C>
std::uint32_t TSmallString<C>::BlockCapacity() const {
    return HasBlock() ? Header()->capacity : 0;
}

// A block answers from its header, which Prepare sets before the text is written, so a writer must
// fill exactly the length it asked for. The other forms are counted up to the terminator.
template <class C>
std::uint32_t TSmallString<C>::Length() const {
    if (HasBlock()) return Header()->length;
    return static_cast<std::uint32_t>(UnitsOf(Text()));
}

template <class C>
void TSmallString<C>::ReleaseBlock() {
    if (!HasBlock()) return;
    // The header's address is what MemAllocate returned, so it is freed rather than the text
    // pointer.
    MemFree(Header());
    flags_ = 0;
    storage_.text[0] = 0;
}

template <class C>
void TSmallString<C>::Clear() {
    ReleaseBlock();
    // ReleaseBlock returns early when there is no block, so inline and referring strings are reset
    // here. A referenced text is forgotten, not freed.
    flags_ = 0;
    storage_.text[0] = 0;
}

// Returns space for n units and a terminator, or null with the string emptied. A block that is
// large enough stays in use even for a short text, which avoids a new allocation when the string
// grows again.
template <class C>
C* TSmallString<C>::Prepare(std::uint32_t n) {
    if (!HasBlock() && n < kInlineLimit) {
        if (IsReference()) {
            // The pointer is saved before storage_.text is written, so the copy works even where
            // the two share bytes. At most n units are kept, and n is below kInlineLimit, so the
            // terminator fits.
            const C* old = storage_.pointer;
            const std::size_t keep = UnitsBefore(old, n);
            std::memmove(storage_.text, old, keep * sizeof(C));
            storage_.text[keep] = 0;
            flags_ = 0;
        }
        return storage_.text;
    }
    // The sum is made in 64 bits; in 32 bits the largest n would wrap to 0 and any block would
    // seem big enough.
    if (HasBlock() && Header()->capacity >= std::uint64_t{n} + 1) {
        Header()->length = n;
        return storage_.pointer;
    }

    // A block for n units: the header, the text and its terminator.
    void* block = n >= UINT32_MAX - 16 ? nullptr : MemAllocate(kHeaderBytes + (std::size_t{n} + 1) * sizeof(C));
    if (block == nullptr) {
        Clear();
        return nullptr;
    }
    auto* header = static_cast<BlockHeader*>(block);
    // This cannot wrap, as lengths from UINT32_MAX - 16 up took the null branch. For 40 units of
    // char16_t the block has 8 + 82 = 90 bytes.
    header->capacity = n + 1;
    header->length = n;
    C* text = reinterpret_cast<C*>(static_cast<char*>(block) + kHeaderBytes);
    // The text of an outgrown block is dropped, while inline or referenced text is carried over
    // without a terminator. Callers therefore write all n units and the end themselves.
    if (HasBlock()) {
        ReleaseBlock();
    } else {
        const C* old = Text();
        std::memcpy(text, old, UnitsBefore(old, n) * sizeof(C));
    }
    storage_.pointer = text;
    flags_ = kOwnedBlock;
    return text;
}

// The length is an upper bound, as a NUL ends the text sooner: "hello" with length 3 gives "hel".
// Null counts as empty text.
template <class C>
const C* TSmallString<C>::Assign(const C* text, std::uint32_t length) {
    if (text == nullptr) text = kEmpty<C>;
    const auto n = static_cast<std::uint32_t>(UnitsBefore(text, length));
    // If the text lies in this string's own block, it fits that block's capacity, so Prepare keeps
    // the block and the source stays valid.
    C* to = Prepare(n);
    if (to == nullptr) return Text();
    // The text may be this string's own.
    std::memmove(to, text, std::size_t{n} * sizeof(C));
    to[n] = 0;
    return Text();
}

template <class C>
const C* TSmallString<C>::Assign(const C* text) {
    if (text == nullptr) text = kEmpty<C>;
    // A text that reaches this bound gets a length Prepare refuses, so the string becomes empty
    // instead of holding a cut text.
    return Assign(text, static_cast<std::uint32_t>(UnitsBefore(text, UINT32_MAX - 16)));
}

// The text is not copied, so it must outlive this string and its copies, which share the pointer.
// Prepare never hands out the referenced memory for writing.
template <class C>
void TSmallString<C>::Refer(const C* text) {
    Clear();
    if (text == nullptr) return;
    storage_.pointer = const_cast<C*>(text);
    flags_ = kReference;
}

// The first two branches overwrite storage_ without freeing anything, so this string must not own
// a block when they are taken.
template <class C>
void TSmallString<C>::CopyFrom(const TSmallString& other) {
    if (other.IsReference()) {
        storage_.pointer = other.storage_.pointer;
        flags_ = kReference;
        return;
    }
    if (!other.HasBlock()) {
        storage_ = other.storage_;
        flags_ = 0;
        return;
    }
    Assign(other.Text(), other.Length());
}

template <class C>
TSmallString<C>::TSmallString(const TSmallString& other) {
    storage_.text[0] = 0;
    CopyFrom(other);
}

template <class C>
TSmallString<C>& TSmallString<C>::operator=(const TSmallString& other) {
    if (this == &other) return *this;
    if (other.IsReference() || !HasBlock()) {
        Clear();
        CopyFrom(other);
    } else {
        // A string that has a block keeps it.
        Assign(other.Text(), other.Length());
    }
    return *this;
}

template <class C>
TSmallString<C>::TSmallString(TSmallString&& other) noexcept : storage_(other.storage_), flags_(other.flags_) {
    // The source is reset by hand because its block now belongs to this string; Clear() on it
    // would free that block.
    other.flags_ = 0;
    other.storage_.text[0] = 0;
}

template <class C>
TSmallString<C>& TSmallString<C>::operator=(TSmallString&& other) noexcept {
    if (this == &other) return *this;
    Clear();
    storage_ = other.storage_;
    flags_ = other.flags_;
    other.flags_ = 0;
    other.storage_.text[0] = 0;
    return *this;
}

template <class C>
bool TSmallString<C>::operator==(const TSmallString& other) const {
    if (this == &other) return true;
    if (IsReference() && other.IsReference() && storage_.pointer == other.storage_.pointer) {
        return true;
    }
    const C* a = Text();
    const C* b = other.Text();
    // No test for the end of b is needed: if b ends first, the units differ and the loop stops.
    // "ab" against "abc" stops at 0 and 'c', which compare unequal.
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The template members are defined in this file, so other files can link against them only for the
// types instantiated here.
template class TSmallString<char>;
template class TSmallString<char16_t>;

// The string is cleared before the text is read, so the text must not be its own.
void CStringA::AssignFromUtf16(const char16_t* text) {
    Clear();
    const std::size_t units = Utf16Length(text);
    if (units == 0) return;
    const std::size_t bytes = Utf8LengthOfUtf16(text, units);
    // Tested before the cast, which could cut a huge count to a small one and let the conversion
    // write past the prepared space.
    if (bytes >= UINT32_MAX - 16) return;
    char* to = Prepare(static_cast<std::uint32_t>(bytes));
    if (to == nullptr) return;
    ConvertUtf16ToUtf8(text, units, to);
    to[bytes] = '\0';
}

void CStringW::AssignFromUtf8(const char* text) {
    Clear();
    if (text == nullptr || text[0] == '\0') return;
    const std::size_t bytes = std::strlen(text);
    // Units can be fewer than bytes: a four-byte UTF-8 sequence becomes two UTF-16 units.
    const std::size_t units = Utf16LengthOfUtf8(text, bytes);
    if (units >= UINT32_MAX - 16) return;
    char16_t* to = Prepare(static_cast<std::uint32_t>(units));
    if (to == nullptr) return;
    ConvertUtf8ToUtf16(text, bytes, to);
    to[units] = u'\0';
}

}  // namespace tarvox
