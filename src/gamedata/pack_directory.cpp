#include "gamedata/pack_directory.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "foundation/byte_cursor.h"

namespace tarvox {

namespace {

constexpr std::uint64_t kHeaderBytes = 8;
constexpr std::uint64_t kFixedEntryBytes = 16;  // name length, data offset, data length, reserved
constexpr std::size_t kMinWindow = 128u << 10;
constexpr std::size_t kMaxWindow = 1u << 20;
constexpr std::size_t kBatch = 256;

// A window of file bytes read in large pieces, so that the fields of the directory cost no
// system call each.
class DirectoryWindow {
  public:
    DirectoryWindow(const File& file, std::uint64_t fileSize, std::vector<std::uint8_t>& bytes)
        : file_(file), fileSize_(fileSize), bytes_(bytes) {}

    bool Holds(std::uint64_t offset, std::size_t count) const {
        return offset >= start_ && offset - start_ + count <= length_;
    }

    // The `count` bytes at `offset`, which the caller has checked lie inside the file; the window
    // is refilled with at least `hint` bytes when they are not in it. Null on a read failure.
    const std::uint8_t* Bytes(std::uint64_t offset, std::size_t count, std::size_t hint) {
        if (Holds(offset, count)) return bytes_.data() + (offset - start_);
        std::size_t want = std::max(count, std::clamp(hint, kMinWindow, kMaxWindow));
        want = static_cast<std::size_t>(std::min<std::uint64_t>(want, fileSize_ - offset));
        want = std::max(want, count);
        if (bytes_.size() < want) {
            try {
                bytes_.resize(want);
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
        }
        std::size_t got = 0;
        length_ = 0;
        if (!file_.ReadAt(offset, bytes_.data(), want, &got)) return nullptr;
        start_ = offset;
        length_ = got;
        return got >= count ? bytes_.data() : nullptr;
    }

  private:
    const File& file_;
    std::uint64_t fileSize_;
    std::vector<std::uint8_t>& bytes_;
    std::uint64_t start_ = 0;
    std::size_t length_ = 0;
};

// The byte ranges [start, end) of the blocks read so far, keyed by start; they never overlap.
using BlockRanges = std::map<std::uint64_t, std::uint64_t>;

bool InsideReadBlock(const BlockRanges& ranges, std::uint64_t offset) {
    auto after = ranges.upper_bound(offset);
    if (after == ranges.begin()) return false;
    return std::prev(after)->second > offset;
}

bool OverlapsLaterBlock(const BlockRanges& ranges, std::uint64_t start, std::uint64_t end) {
    auto after = ranges.upper_bound(start);
    return after != ranges.end() && after->first < end;
}

class DirectoryReader {
  public:
    DirectoryReader(const File& file, std::uint64_t fileSize, PackDirectoryVisitor& visitor,
                    std::vector<std::uint8_t>& window)
        : window_(file, fileSize, window), fileSize_(fileSize), visitor_(visitor) {}

    // Why the read failed, once ReadChain returned false.
    ReadResult TakeResult() { return std::move(result_); }

    bool ReadChain() {
        std::uint64_t block = 0;
        for (;;) {
            if (InsideReadBlock(ranges_, block))
                return Fail(block, "the directory chain leads back into a block already read");
            std::uint64_t next = 0;
            std::uint64_t end = 0;
            if (!ReadBlock(block, next, end)) return false;
            if (OverlapsLaterBlock(ranges_, block, end))
                return Fail(block, "the directory block overlaps a block already read");
            Remember(block, end);
            if (next == 0) return Flush();
            block = next;
        }
    }

  private:
    bool Fail(std::uint64_t offset, std::string what) {
        result_ = ReadResult::AtByte(offset, std::move(what));
        return false;
    }
    // Blocks that follow each other without a gap are kept as one range, so a long chain of
    // back-to-back blocks costs no memory per block.
    void Remember(std::uint64_t start, std::uint64_t end) {
        auto after = ranges_.lower_bound(start);
        if (after != ranges_.end() && after->first == end) {
            end = after->second;
            after = ranges_.erase(after);
        }
        if (after != ranges_.begin() && std::prev(after)->second == start) {
            std::prev(after)->second = end;
            return;
        }
        ranges_.emplace_hint(after, start, end);
    }

    // A refused batch has set its own result already.
    bool ReadFailure(std::uint64_t offset, std::string what) {
        if (!result_) return false;
        result_ = ReadResult::AtByte(offset, std::move(what));
        return false;
    }

    // The records point into the window, so they are handed on before it is refilled.
    bool Flush() {
        if (batchCount_ == 0) return true;
        result_ = visitor_.VisitBatch(batch_, batchCount_);
        batchCount_ = 0;
        return result_.Ok();
    }

    // Bytes of the window, refilled (after the batch is handed on) with about what the rest of
    // the block needs when they are not in it.
    const std::uint8_t* Bytes(std::uint64_t offset, std::size_t count, std::uint32_t entriesLeft) {
        if (window_.Holds(offset, count)) return window_.Bytes(offset, count, 0);
        if (!Flush()) return nullptr;
        return window_.Bytes(offset, count, EstimateBytes(entriesLeft));
    }

    bool ReadBlock(std::uint64_t block, std::uint64_t& next, std::uint64_t& end) {
        if (fileSize_ < kHeaderBytes || block > fileSize_ - kHeaderBytes)
            return Fail(block, "the directory block reaches past the end of the file");
        const std::uint8_t* header = Bytes(block, kHeaderBytes, 0);
        if (header == nullptr) return ReadFailure(block, "cannot read the directory block");
        ByteCursor fields(header, kHeaderBytes, 0, block);
        std::uint32_t nextBlock = 0, count = 0;
        fields.ReadU32BE(nextBlock);
        fields.ReadU32BE(count);
        next = nextBlock;
        std::uint64_t position = block + kHeaderBytes;
        // Every entry takes at least its fixed fields, so a count the rest of the file cannot hold
        // is refused before anything is read or kept for it.
        if (count > (fileSize_ - position) / kFixedEntryBytes)
            return Fail(block + 4, "the entry count " + std::to_string(count) +
                                       " of the directory block does not fit in the file");
        for (std::uint32_t i = 0; i < count; ++i)
            if (!ReadEntry(position, count - i)) return false;
        end = position;
        return true;
    }

    bool ReadEntry(std::uint64_t& position, std::uint32_t entriesLeft) {
        const std::uint64_t left = fileSize_ - position;
        if (left < kFixedEntryBytes) return Fail(position, "the entry reaches past the end of the file");
        const std::uint8_t* lengthField = Bytes(position, 4, entriesLeft);
        if (lengthField == nullptr) return ReadFailure(position, "cannot read the directory entry");
        std::uint32_t nameLength = 0;
        ByteCursor(lengthField, 4, 0, position).ReadU32BE(nameLength);
        if (nameLength > left - kFixedEntryBytes)
            return Fail(position, "the name length " + std::to_string(nameLength) +
                                      " of the entry reaches past the end of the file");
        const std::uint8_t* rest = Bytes(position + 4, std::size_t{nameLength} + 12, entriesLeft);
        if (rest == nullptr) return ReadFailure(position, "cannot read the directory entry");

        PackDirectoryRecord& record = batch_[batchCount_++];
        ByteCursor fields(rest, std::size_t{nameLength} + 12, 0, position + 4);
        const std::uint8_t* name = nullptr;
        fields.ReadBytes(nameLength, name);
        record.name = reinterpret_cast<const char*>(name);
        const void* nul = std::memchr(name, 0, nameLength);
        record.nameLength = nul ? static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(nul) - name) : nameLength;
        fields.ReadU32BE(record.dataOffset);
        fields.ReadU32BE(record.dataLength);
        // The reserved word that follows is not interpreted.
        position += kFixedEntryBytes + nameLength;
        entryBytes_ += kFixedEntryBytes + nameLength;
        ++entries_;
        return batchCount_ < kBatch || Flush();
    }

    // How many bytes the rest of a block probably takes, from the entries seen so far; the next
    // block's header is included, as the next block usually follows.
    std::size_t EstimateBytes(std::uint32_t entriesLeft) const {
        const std::uint64_t perEntry = entries_ == 0 ? 80 : entryBytes_ / entries_ + 8;
        return static_cast<std::size_t>(std::min<std::uint64_t>(perEntry * entriesLeft + 2 * kHeaderBytes, kMaxWindow));
    }

    DirectoryWindow window_;
    std::uint64_t fileSize_;
    PackDirectoryVisitor& visitor_;
    ReadResult result_;
    BlockRanges ranges_;
    PackDirectoryRecord batch_[kBatch];
    std::size_t batchCount_ = 0;
    std::uint64_t entries_ = 0;
    std::uint64_t entryBytes_ = 0;
};

}  // namespace

ReadResult ReadPackDirectory(const File& file, PackDirectoryVisitor& visitor) {
    std::vector<std::uint8_t> window;
    return ReadPackDirectory(file, visitor, window);
}

ReadResult ReadPackDirectory(const File& file, PackDirectoryVisitor& visitor, std::vector<std::uint8_t>& window) {
    std::uint64_t size = 0;
    if (!file.Size(&size)) return ReadResult::Failure("cannot get the size of the file");
    try {
        DirectoryReader reader(file, size, visitor, window);
        if (reader.ReadChain()) return ReadResult::Success();
        return reader.TakeResult();
    } catch (const std::bad_alloc&) {
        return ReadResult::Failure("not enough memory to read the directory");
    }
}

}  // namespace tarvox
