// What the fuzz targets share: the input as the readers take it, the input cut into files, and a
// scratch folder of this process for the readers that open files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/byte_buffer.h"
#include "foundation/read_result.h"

namespace tarvox::fuzz {

// A buffer holding the bytes; empty when it cannot be had.
ByteBuffer BufferOf(const std::uint8_t* data, std::size_t size);

// Whether the read succeeded; a failure must say what was malformed and, for a place in bytes,
// one inside the input (of `size` bytes), or the run aborts.
bool Succeeded(const ReadResult& result, std::size_t size);

// The input split at every file separator (titlegen/fuzz_seeds.h), at most `maxFiles` parts;
// the last part keeps the rest.
std::vector<std::string_view> SplitFiles(const std::uint8_t* data, std::size_t size, std::size_t maxFiles);

// A folder of this process's own (under /dev/shm where it exists, so nothing reaches a disk),
// removed when the process ends normally. A system path.
const std::string& ScratchFolder();

// Creates or replaces the file (and its folder). A failure here is the fuzz set-up's own and
// aborts the run.
void WriteScratchFile(const std::string& path, std::string_view bytes);

// Writes the parts as assets_000.pack, assets_001.pack, ... of `folder` (a system path) and
// removes the next number's pack, so the sequence ends after the last part.
void WritePackFolder(const std::string& folder, const std::vector<std::string_view>& packs);

// Watches the heap while one input runs and aborts when the most it held at once is more than
// `perByte` times the input's size plus `slack` bytes: whatever an input holds, it may cost only
// in proportion to its size. One at a time.
class HeapBound {
  public:
    explicit HeapBound(std::size_t inputSize, std::size_t perByte = 64, std::size_t slack = std::size_t{4} << 20);
    ~HeapBound();
    HeapBound(const HeapBound&) = delete;
    HeapBound& operator=(const HeapBound&) = delete;

  private:
    std::size_t limit_;
    std::size_t inputSize_;
};

}  // namespace tarvox::fuzz
