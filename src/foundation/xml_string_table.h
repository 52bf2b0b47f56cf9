// All texts of one XML document, back to back in one buffer, each followed by a zero byte. Ids
// are handed out in the order texts are stored; an index maps each id to its text's offset.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/byte_buffer.h"

namespace tarvox {

using XMLStringId = std::int32_t;
inline constexpr XMLStringId kXMLEmptyText = -2;   // what a handle starts as
inline constexpr XMLStringId kXMLFailedText = -1;  // a text whose storing failed; reads as empty

class CXMLStringTable {
  public:
    static constexpr std::uint32_t kGranule = 0x100000;
    static constexpr std::uint32_t kNoOffset = 0xFFFFFFFF;

    CXMLStringTable() : buffer_(kGranule) {}
    ~CXMLStringTable();
    CXMLStringTable(const CXMLStringTable&) = delete;
    CXMLStringTable& operator=(const CXMLStringTable&) = delete;

    // The text of an id; the empty text for -2, -1, ids without text and ids never handed out.
    // Valid until the buffer next grows, so not to be called while another thread stores.
    const char* Read(XMLStringId id) const;
    // Stores `length` bytes (no zero byte among them) and returns the new id; -2 for an empty
    // text, -1 when the index or the buffer cannot grow. The text may lie inside this table.
    XMLStringId Store(const char* text, std::uint32_t length);
    XMLStringId Store(const char* text);
    // Makes room for `bytes` more bytes of text up front.
    bool ReserveText(std::uint32_t bytes);

    std::uint32_t IdCount() const { return indexLength_; }
    std::uint32_t IndexCapacity() const { return indexCapacity_; }
    const ByteBuffer& Buffer() const { return buffer_; }

  private:
    bool GrowIndex(std::uint32_t needed);
    // Capacity for n bytes; unlike a bare reserve, a failure keeps the texts already stored.
    bool ReserveKeeping(std::uint32_t n);

    ByteBuffer buffer_;
    std::uint32_t* index_ = nullptr;
    std::uint32_t indexLength_ = 0;
    std::uint32_t indexCapacity_ = 0;
    // Taken around every store: one exchange when nobody else holds it, which is how a
    // document is nearly always built.
    class Hold {
      public:
        explicit Hold(std::atomic<bool>& busy);
        ~Hold() { busy_.store(false, std::memory_order_release); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

      private:
        std::atomic<bool>& busy_;
    };
    mutable std::atomic<bool> busy_{false};
};

}  // namespace tarvox
