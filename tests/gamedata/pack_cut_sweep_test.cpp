// A valid pack cut at every byte: a cut inside the directory fails the open cleanly, a cut in
// the data opens and fails only the reads of the entries it cuts.
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "foundation/byte_buffer.h"
#include "gamedata/asset_store.h"
#include "gamedata/pack_test_support.h"

namespace tarvox {
namespace {

using packtest::Entry;
using titlegen::PackLayout;
using titlegen::PackPiece;

// Pairs a layout with the label that failure messages print beside the cut position.
struct SweepCase {
    const char* what;
    PackLayout layout;
};

std::vector<SweepCase> SweepCases() {
    PackLayout plain;
    plain.blockSizes = {2, 1};
    // The empty entry stays readable at every cut that opens, while the 40-byte one gives a long
    // run of cuts that fall inside its data.
    plain.entries = {Entry("first.txt", "one"), Entry("empty", ""), Entry("third.bin", std::string(40, 'x')),
                     Entry("last", "four")};
    PackLayout interleaved = plain;
    interleaved.interleaveData = true;
    return {{"blocks first", plain}, {"blocks between data", interleaved}};
}

TEST(PackCutSweep, EveryCutFailsCleanlyWhereItCuts) {
    for (const SweepCase& c : SweepCases()) {
        std::vector<PackPiece> pieces;
        std::string error;
        ASSERT_TRUE(titlegen::LayOutPack(c.layout, pieces, error)) << error;
        std::string bytes;
        ASSERT_TRUE(titlegen::BuildPackBytes(c.layout, bytes, error)) << error;
        std::uint64_t directoryEnd = 0;
        // The furthest end of the directory pieces counts, not the end of the first one, because
        // in the second layout data lies between them. Pieces ending at 40 and 90 would give 90.
        for (const PackPiece& piece : pieces)
            if (piece.isDirectory)
                directoryEnd = std::max<std::uint64_t>(directoryEnd, piece.offset + piece.bytes.size());

        packtest::ScratchFolder folder;
        PackLayout before;
        // Pack 0 stays whole throughout. When pack 1 fails to open, this entry must vanish too,
        // leaving zero packs and entries; when it opens, the count is 4 + 1 = 5.
        before.entries = {Entry("before", "b")};
        packtest::WritePackFile(folder, 0, packtest::PackBytes(before));
        AssetStore store;
        // One buffer serves all reads, so the size check also covers "last" with 4 bytes after
        // "third.bin" with 40.
        ByteBuffer buffer(4);
        // The same store is reopened each round, so a failed open must not spoil the next one. The
        // loop stops short of the full size, so at least one byte is missing every time.
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            packtest::WritePackFile(folder, 1, bytes.substr(0, cut));
            const bool opened = store.OpenPacks(folder.Path().c_str());
            if (cut < directoryEnd) {
                EXPECT_FALSE(opened) << c.what << ", cut at " << cut;
                EXPECT_EQ(store.PackCount(), 0u) << c.what << ", cut at " << cut;
                EXPECT_EQ(store.EntryCount(), 0u) << c.what << ", cut at " << cut;
                EXPECT_FALSE(store.OpenFailure().empty());
                continue;
            }
            ASSERT_TRUE(opened) << c.what << ", cut at " << cut << ": " << store.OpenFailure();
            EXPECT_EQ(store.EntryCount(), c.layout.entries.size() + 1);
            for (const titlegen::PackEntryData& entry : c.layout.entries) {
                const PackEntry* found = store.FindEntry(entry.name.c_str());
                ASSERT_NE(found, nullptr) << entry.name;
                // An empty entry needs no bytes, wherever it points.
                const bool whole = found->length == 0 || std::uint64_t{found->offset} + found->length <= cut;
                EXPECT_EQ(store.ReadEntry(entry.name.c_str(), buffer), whole)
                    << c.what << ", cut at " << cut << ", " << entry.name;
                if (whole) {
                    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size()), entry.data);
                }
            }
            EXPECT_TRUE(store.ReadEntry("before", buffer));
        }
    }
}

}  // namespace
}  // namespace tarvox
