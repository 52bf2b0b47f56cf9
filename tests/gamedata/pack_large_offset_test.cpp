// Blocks and data beyond 2 GiB: offsets are full unsigned 32-bit values. The pack is a sparse
// file of almost 4 GiB that takes a few kilobytes of disk.
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

#include "foundation/byte_buffer.h"
#include "gamedata/asset_store.h"
#include "gamedata/pack_test_support.h"

namespace tarvox {
namespace {

using packtest::Entry;

TEST(PackLargeOffsets, BlocksAndDataBeyondTwoGibibytesAreRead) {
    packtest::ScratchFolder folder;
    titlegen::PackLayout layout;
    layout.blockSizes = {1, 1};
    layout.blockOffsets = {0x80000010u};  // the second block lies beyond 2^31
    layout.entries = {Entry("near", "close by"), Entry("far", "at the very end")};
    layout.entries[1].dataOffset = 0xFFFFFF00u;
    const std::string path = folder.File(titlegen::PackFileName(0));
    std::string error;
    if (!titlegen::WritePack(layout, path, error)) GTEST_SKIP() << "the file system refuses a sparse file: " << error;
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    if (static_cast<std::uint64_t>(info.st_blocks) * 512 > (64ull << 20))
        GTEST_SKIP() << "the file system does not keep the file sparse";

    AssetStore store;
    ASSERT_TRUE(store.OpenPacks(folder.Path().c_str())) << store.OpenFailure();
    ASSERT_EQ(store.EntryCount(), 2u);
    const PackEntry* far = store.FindEntry("far");
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->offset, 0xFFFFFF00u);
    ByteBuffer buffer;
    ASSERT_TRUE(store.ReadEntry("far", buffer));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size()), "at the very end");
    ASSERT_TRUE(store.ReadEntry("near", buffer));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size()), "close by");
}

}  // namespace
}  // namespace tarvox
