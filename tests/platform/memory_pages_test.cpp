#include "platform/memory_pages.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace tarvox {
namespace {

// Mapping pages ahead changes no byte, wherever the part starts and ends: inside a page, across
// pages already written, or over pages not touched yet.
TEST(MemoryPages, MappingAheadKeepsTheContents) {
    constexpr std::size_t kBytes = 3u << 20;
    std::vector<std::uint8_t> block(kBytes);
    for (std::size_t i = 0; i < kBytes; i += 97) block[i] = static_cast<std::uint8_t>(i / 97 + 1);
    MapPagesForWriting(block.data() + 13, 5000);
    MapPagesForWriting(block.data() + 4096 * 7 + 1, kBytes - 4096 * 7 - 1);
    MapPagesForWriting(block.data(), 0);
    MapPagesForWriting(nullptr, 100);
    for (std::size_t i = 0; i < kBytes; ++i)
        ASSERT_EQ(block[i], i % 97 == 0 ? static_cast<std::uint8_t>(i / 97 + 1) : 0) << i;
}

}  // namespace
}  // namespace tarvox
