/*
 * Appends each stored text to one byte buffer and hands back its position in a separate offset
 * index, so ids stay good when the buffer moves. Store and ReserveText take the busy flag and then
 * call the growing helpers, which rely on it being held. Store claims an index slot first, makes
 * room, copies the text, and only then records the offset that Read resolves.
 */
#include "foundation/xml_string_table.h"

#include <cstring>
#include <thread>
#include <utility>

#include "foundation/allocation.h"

namespace tarvox {

namespace {

const char kEmptyText[1] = {'\0'};

}  // namespace

// Spins until the exchange returns false, meaning this thread set the flag; acquire pairs with the
// release in the destructor, so the previous holder's writes are visible. A thread that already
// holds it would wait forever, so GrowIndex and ReserveKeeping must not take it.
CXMLStringTable::Hold::Hold(std::atomic<bool>& busy) : busy_(busy) {
    while (busy_.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
}

CXMLStringTable::~CXMLStringTable() { MemFree(index_); }

const char* CXMLStringTable::Read(XMLStringId id) const {
    // No lock: the text returned is only good until the next store may grow the buffer, so a
    // read while another thread stores could not be used safely however it was taken.
    if (id < 0) return kEmptyText;
    const auto n = static_cast<std::uint32_t>(id);
    if (n >= indexLength_) return kEmptyText;
    const std::uint32_t offset = index_[n];
    if (offset == kNoOffset || offset >= buffer_.Size()) return kEmptyText;
    return reinterpret_cast<const char*>(buffer_.Data()) + offset;
}

bool CXMLStringTable::GrowIndex(std::uint32_t needed) {
    if (needed <= indexCapacity_) return true;
    // Half as much again: needing 7 entries allocates 10. The limit below keeps the byte count,
    // four per entry, within 32 bits.
    const std::uint64_t capacity = std::uint64_t{needed} + needed / 2;
    if (capacity > 0x3FFFFFFF) return false;
    auto* index = static_cast<std::uint32_t*>(MemAllocate(sizeof(std::uint32_t) * capacity));
    if (index == nullptr) return false;
    if (indexLength_ != 0) std::memcpy(index, index_, sizeof(std::uint32_t) * indexLength_);
    MemFree(index_);
    index_ = index;
    indexCapacity_ = static_cast<std::uint32_t>(capacity);
    return true;
}

bool CXMLStringTable::ReserveKeeping(std::uint32_t n) {
    if (n <= buffer_.Capacity()) return true;
    ByteBuffer grown(kGranule);
    // Texts are only appended, so what lies past the stored ones is never read.
    if (!grown.ReserveForOverwrite(n)) return false;
    const std::uint32_t size = buffer_.Size();
    if (size != 0) std::memcpy(grown.Data(), buffer_.Data(), size);
    grown.Resize(size);
    buffer_ = std::move(grown);
    return true;
}

bool CXMLStringTable::ReserveText(std::uint32_t bytes) {
    Hold hold(busy_);
    const std::uint64_t wanted = std::uint64_t{buffer_.Size()} + bytes;
    if (wanted > 0xFFFFFFFFu) return false;
    if (wanted <= buffer_.Capacity()) return true;
    return ReserveKeeping(static_cast<std::uint32_t>(wanted));
}

XMLStringId CXMLStringTable::Store(const char* text) {
    return text == nullptr ? kXMLEmptyText : Store(text, static_cast<std::uint32_t>(std::strlen(text)));
}

XMLStringId CXMLStringTable::Store(const char* text, std::uint32_t length) {
    if (text == nullptr || length == 0) return kXMLEmptyText;
    Hold hold(busy_);
    // The cap keeps ids within a signed 32-bit value; failing here uses up no id.
    if (indexLength_ >= 0x7FFFFFFF || !GrowIndex(indexLength_ + 1)) return kXMLFailedText;
    const auto id = static_cast<XMLStringId>(indexLength_++);
    // A text copied from one node to another lies in this buffer, which may move when it grows.
    const std::uint8_t* base = buffer_.Data();
    const bool inside = base != nullptr && reinterpret_cast<const std::uint8_t*>(text) >= base &&
                        reinterpret_cast<const std::uint8_t*>(text) < base + buffer_.Size();
    const std::uint32_t insideOffset =
        inside ? static_cast<std::uint32_t>(reinterpret_cast<const std::uint8_t*>(text) - base) : 0;
    const std::uint32_t oldSize = buffer_.Size();
    // The extra byte is the closing zero: size 10 and length 3 give 14, with the text at 10 to 12
    // and the next one starting at 14.
    const std::uint64_t newSize = std::uint64_t{oldSize} + length + 1;
    if (newSize > 0xFFFFFFFFu || !ReserveKeeping(static_cast<std::uint32_t>(newSize))) {
        // The id is already counted, so its slot is marked for Read to answer with the empty text.
        index_[id] = kNoOffset;
        return kXMLFailedText;
    }
    char* target = reinterpret_cast<char*>(buffer_.Data()) + oldSize;
    const char* source = inside ? reinterpret_cast<const char*>(buffer_.Data()) + insideOffset : text;
    std::memcpy(target, source, length);
    target[length] = '\0';
    buffer_.Resize(static_cast<std::uint32_t>(newSize));
    index_[id] = oldSize;
    return id;
}

}  // namespace tarvox
