// The directory of one pack file: a chain of big-endian blocks, each a next-block offset, an
// entry count and that many entries (name length, name, data offset, data length, reserved).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/read_result.h"
#include "platform/file.h"

namespace tarvox {

struct PackDirectoryRecord {
    // The name bytes up to the first NUL (the stored length may run further); not terminated,
    // valid only during the visit of its batch.
    const char* name = nullptr;
    std::uint32_t nameLength = 0;
    std::uint32_t dataOffset = 0;
    std::uint32_t dataLength = 0;
};

class PackDirectoryVisitor {
  public:
    // The next `count` entries in chain order. A failure stops the read, which then fails with
    // the visitor's own result.
    virtual ReadResult VisitBatch(const PackDirectoryRecord* records, std::size_t count) = 0;

  protected:
    ~PackDirectoryVisitor() = default;
};

// Reads the chain from the block at offset 0 and visits every entry in chain order, in batches
// of the entries whose bytes were read together. Fails, naming what was malformed and its byte
// of the file, on a block, count, name or field that reaches past the end of the file, on a chain
// that leads back into directory bytes already read (so every directory byte is read at most once
// and the read always ends), and on a read error.
ReadResult ReadPackDirectory(const File& file, PackDirectoryVisitor& visitor);
// The same, reading through `window`, whose storage a caller reading many packs keeps from one
// to the next.
ReadResult ReadPackDirectory(const File& file, PackDirectoryVisitor& visitor, std::vector<std::uint8_t>& window);

}  // namespace tarvox
