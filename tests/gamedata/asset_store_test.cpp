/*
 * Builds small pack files in a scratch folder, opens the folder with an AssetStore and compares
 * the index and the bytes read back with what was written. Opening follows the pack numbers from 0
 * to the first gap and walks the chain of blocks in each pack; a name met again keeps its position
 * in the listing but takes its data from the later pack. A damaged directory fails the open and
 * leaves the store empty, while a bad data place fails just the read of that entry. Packs must be
 * written before Open, since the index is built there.
 */
#include "gamedata/asset_store.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/byte_buffer.h"
#include "gamedata/pack_test_support.h"
#include "titlegen/colliding_names.h"

namespace tarvox {
namespace {

using packtest::Entry;
using packtest::PackBytes;
using packtest::ScratchFolder;
using packtest::WritePackFile;
using titlegen::PackLayout;

// Returning true from the callback keeps the walk going, so the result holds the full index in its
// order. The pack number tells which pack a name's data now comes from.
std::vector<std::pair<std::string, std::uint32_t>> Listing(const AssetStore& store) {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    store.ForEachEntry([&](const char* name, const PackEntry* entry) {
        out.emplace_back(name, entry->packNumber);
        return true;
    });
    return out;
}

// A missing name and a failed read both give the marker text, which no entry in these tests has as
// its data; an empty entry gives an empty string instead.
std::string Read(const AssetStore& store, const char* name) {
    ByteBuffer buffer(16);
    if (!store.ReadEntry(name, buffer)) return "<unreadable>";
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

class AssetStoreTest : public ::testing::Test {
  protected:
    void Write(std::uint32_t number, const PackLayout& layout) { WritePackFile(folder_, number, PackBytes(layout)); }
    void WriteRaw(std::uint32_t number, const std::string& bytes) { WritePackFile(folder_, number, bytes); }
    bool Open() { return store_.OpenPacks(folder_.Path().c_str()); }

    // Declared before store_, so the store is destroyed first, ahead of the folder that holds its
    // packs.
    ScratchFolder folder_;
    AssetStore store_;
};

TEST_F(AssetStoreTest, AFolderWithoutPacksOpensEmpty) {
    EXPECT_TRUE(Open());
    EXPECT_EQ(store_.PackCount(), 0u);
    EXPECT_EQ(store_.EntryCount(), 0u);
    EXPECT_EQ(Read(store_, "anything"), "<unreadable>");
    EXPECT_TRUE(store_.OpenPacks("/no/such/folder/anywhere"));
    EXPECT_FALSE(store_.OpenPacks(nullptr));
}

TEST_F(AssetStoreTest, IndexesChainedBlocksInChainOrder) {
    PackLayout layout;
    // The sizes add up to the 6 entries: e0 and e1, nothing, e2, then e3 to e5. Reading e4 below
    // therefore means following the chain past the empty block.
    layout.blockSizes = {2, 0, 1, 3};  // an empty block inside the chain, too
    for (const char* name : {"e0", "e1", "e2", "e3", "e4", "e5"})
        layout.entries.push_back(Entry(name, std::string("data of ") + name));
    Write(0, layout);
    ASSERT_TRUE(Open()) << store_.OpenFailure();
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {{"e0", 0}, {"e1", 0}, {"e2", 0},
                                                                         {"e3", 0}, {"e4", 0}, {"e5", 0}};
    EXPECT_EQ(Listing(store_), expected);
    EXPECT_EQ(Read(store_, "e4"), "data of e4");
}

TEST_F(AssetStoreTest, ALaterPackReplacesTheDataButNotThePosition) {
    PackLayout first;
    first.entries = {Entry("shared.xml", "old"), Entry("Shared.xml", "other case"), Entry("first.txt", "1")};
    PackLayout second;
    second.entries = {Entry("second.txt", "2")};
    PackLayout fourth;
    fourth.interleaveData = true;
    fourth.entries = {Entry("fourth.txt", "4"), Entry("shared.xml", "new")};
    Write(0, first);
    Write(1, second);
    // A pack without entries still counts and does not end the sequence, so pack 3 is reached and
    // PackCount is 4.
    Write(2, PackLayout{});
    Write(3, fourth);
    ASSERT_TRUE(Open()) << store_.OpenFailure();
    EXPECT_EQ(store_.PackCount(), 4u);
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"shared.xml", 3}, {"Shared.xml", 0}, {"first.txt", 0}, {"second.txt", 1}, {"fourth.txt", 3}};
    EXPECT_EQ(Listing(store_), expected);
    EXPECT_EQ(Read(store_, "shared.xml"), "new");
    EXPECT_EQ(Read(store_, "Shared.xml"), "other case");
    EXPECT_EQ(Read(store_, "SHARED.XML"), "<unreadable>");
}

TEST_F(AssetStoreTest, TheFirstMissingNumberEndsTheSequence) {
    PackLayout a;
    a.entries = {Entry("a", "A")};
    PackLayout c;
    c.entries = {Entry("c", "C")};
    Write(0, a);
    Write(2, c);
    ASSERT_TRUE(Open());
    EXPECT_EQ(store_.PackCount(), 1u);
    EXPECT_EQ(Read(store_, "a"), "A");
    EXPECT_EQ(Read(store_, "c"), "<unreadable>");
}

TEST_F(AssetStoreTest, ReadsEmptyEntriesAndRefusesNull) {
    PackLayout layout;
    layout.entries = {Entry("empty", ""), Entry("one", "1")};
    Write(0, layout);
    ASSERT_TRUE(Open());
    ByteBuffer buffer;
    // Starts at size 10 so that reading the empty entry has to set the size to 0 and cannot just
    // leave the buffer alone.
    ASSERT_TRUE(buffer.Resize(10));
    EXPECT_TRUE(store_.ReadEntry("empty", buffer));
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_FALSE(AssetStore::ReadPackEntry(nullptr, buffer));
    EXPECT_FALSE(store_.ReadEntry(nullptr, buffer));
}

// A large entry is read in pieces side by side; each must land in its own place.
TEST_F(AssetStoreTest, ReadsALargeEntryWholeAndInOrder) {
    // 3 MiB plus 5 is an odd length, so the end does not fall on a round boundary. The bytes vary
    // with their position, since in a constant fill a misplaced piece would not show.
    std::string big((std::size_t{3} << 20) + 5, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
    PackLayout layout;
    layout.entries = {Entry("small", "s"), Entry("big", big)};
    Write(0, layout);
    ASSERT_TRUE(Open()) << store_.OpenFailure();
    EXPECT_TRUE(Read(store_, "big") == big);
    EXPECT_EQ(Read(store_, "small"), "s");
}

TEST_F(AssetStoreTest, ANameIsKeptUpToItsFirstNul) {
    PackLayout layout;
    // The explicit length 8 keeps the NUL and "tail" in the stored name; without it the string
    // would end at "cut". Reading "after" shows that all 8 bytes are stepped over, not just the 3
    // that are kept.
    layout.entries = {Entry(std::string("cut\0tail", 8), "x"), Entry("after", "y")};
    Write(0, layout);
    ASSERT_TRUE(Open()) << store_.OpenFailure();
    EXPECT_EQ(Read(store_, "cut"), "x");
    EXPECT_EQ(Read(store_, "after"), "y");
}

TEST_F(AssetStoreTest, ReopeningReplacesTheIndexAndClosingEmptiesIt) {
    PackLayout layout;
    layout.entries = {Entry("one", "1")};
    Write(0, layout);
    ASSERT_TRUE(Open());
    layout.entries = {Entry("two", "2")};
    Write(0, layout);
    // No ClosePacks stands between the two opens: the second one has to drop "one" by itself.
    ASSERT_TRUE(Open());
    EXPECT_EQ(Listing(store_), (std::vector<std::pair<std::string, std::uint32_t>>{{"two", 0}}));
    store_.ClosePacks();
    EXPECT_EQ(store_.EntryCount(), 0u);
    EXPECT_EQ(store_.PackCount(), 0u);
    EXPECT_EQ(Read(store_, "two"), "<unreadable>");
}

// Malformed directories: each fails the whole open, also when an earlier pack was fine, and
// names what was wrong.
TEST_F(AssetStoreTest, AMalformedDirectoryFailsTheWholeOpen) {
    using packtest::PutU32;
    using packtest::SetU32;
    PackLayout good;
    // One block size serves for several blocks: 1 puts each of the three entries into its own
    // block, which gives the chain that the cases below change.
    good.blockSizes = {1};
    good.entries = {Entry("alpha", "AAAA"), Entry("beta", "BBBB"), Entry("gamma", "CCCC")};
    const std::string valid = PackBytes(good);
    // Blocks of 8 + 16 + name bytes: at 0 (29 bytes), at 29 (28 bytes) and at 57 (29 bytes).

    struct Case {
        const char* what;
        std::string bytes;
        const char* failure;
    };
    std::vector<Case> cases;
    {
        std::string b = valid;
        SetU32(b, 57, 29);
        cases.push_back({"chain back to an earlier block", b, "leads back"});
    }
    {
        std::string b = valid;
        SetU32(b, 29, 29);
        cases.push_back({"block naming itself", b, "leads back"});
    }
    {
        std::string b = valid;
        // Offset 12 is where the name "alpha" starts, inside the first block's range of 0 to 29. A
        // target counts as leading back even when no block starts there.
        SetU32(b, 29, 12);
        cases.push_back({"chain into a block's entries", b, "leads back"});
    }
    {
        // A block at 40, then one at 20 whose entries run on into the block at 40.
        std::string b;
        // The chain runs 0, 40, 20. A step to a lower offset is not wrong in itself: 20 lies in
        // neither block read so far, 0 to 8 and 40 to 65, so the fault shows only once the extent
        // of its entries is known.
        PutU32(b, 40);
        PutU32(b, 0);
        b.resize(40, '\0');
        PutU32(b, 20);
        PutU32(b, 1);
        PutU32(b, 1);
        b += 'x';
        PutU32(b, 0);
        PutU32(b, 0);
        PutU32(b, 0);
        // The first entry, with an empty name, fills 28 to 44. The second takes the 1 found at 44
        // as its name length and ends at 61, inside the block that spans 40 to 65.
        SetU32(b, 24, 2);  // the block at 20 holds two entries
        cases.push_back({"blocks overlapping", b, "overlaps"});
    }
    {
        std::string b = valid;
        SetU32(b, 0, 0xFFFFFFF0u);
        cases.push_back({"next block beyond the end", b, "past the end"});
    }
    {
        std::string b = valid;
        // At 16 bytes or more per entry this count asks for 2^32 bytes, which is 0 in 32-bit
        // arithmetic, so a check that wraps would let it through.
        SetU32(b, 4, 0x10000000u);
        cases.push_back({"entry count beyond the file", b, "entry count"});
    }
    {
        std::string b = valid;
        // Adding the entry's 16 fixed bytes to this length in 32 bits gives 15, which would seem
        // to fit.
        SetU32(b, 8, 0xFFFFFFFFu);
        cases.push_back({"name length beyond the file", b, "name length"});
    }
    {
        std::string b = valid;
        SetU32(b, 8, static_cast<std::uint32_t>(b.size()));
        cases.push_back({"name length just beyond the file", b, "name length"});
    }
    cases.push_back({"empty file", "", "past the end"});
    cases.push_back({"shorter than a block header", std::string(7, '\0'), "past the end"});
    {
        // Just 4 bytes follow the header where an entry needs at least 16, so the count is refused
        // before the name length matters.
        std::string b;
        PutU32(b, 0);
        PutU32(b, 1);
        PutU32(b, 0);
        cases.push_back({"entry cut short", b, "entry count"});
    }

    PackLayout first;
    first.entries = {Entry("first", "F")};
    // Pack 0 is fine in each case, so the counts of 0 show that nothing of it is kept when pack 1
    // fails.
    for (const Case& c : cases) {
        Write(0, first);
        WriteRaw(1, c.bytes);
        EXPECT_FALSE(Open()) << c.what;
        EXPECT_EQ(store_.PackCount(), 0u) << c.what;
        EXPECT_EQ(store_.EntryCount(), 0u) << c.what;
        EXPECT_NE(store_.OpenFailure().find("assets_001.pack"), std::string::npos) << store_.OpenFailure();
        EXPECT_NE(store_.OpenFailure().find(c.failure), std::string::npos) << c.what << ": " << store_.OpenFailure();
    }
    WriteRaw(1, valid);
    ASSERT_TRUE(Open()) << store_.OpenFailure();
    EXPECT_EQ(Read(store_, "beta"), "BBBB");
}

// Long chains of empty blocks end, and a loop at their end is found, without rereading the
// chain for every block.
TEST_F(AssetStoreTest, LongChainsOfEmptyBlocksEnd) {
    // Each block is a bare 8-byte header, so block b stands at b * 8. Comparing every block with
    // all those before it would take about 20 billion steps.
    constexpr std::uint32_t kBlocks = 200000;
    std::string bytes;
    for (std::uint32_t b = 0; b < kBlocks; ++b) {
        packtest::PutU32(bytes, b + 1 < kBlocks ? (b + 1) * 8 : 0);
        packtest::PutU32(bytes, 0);
    }
    WriteRaw(0, bytes);
    ASSERT_TRUE(Open()) << store_.OpenFailure();
    EXPECT_EQ(store_.EntryCount(), 0u);

    // Links the last block to the second one, at offset 8. Offset 0 would not make a loop, since a
    // next field of 0 ends the chain.
    packtest::SetU32(bytes, (kBlocks - 1) * 8, 8);
    WriteRaw(0, bytes);
    EXPECT_FALSE(Open());
    EXPECT_NE(store_.OpenFailure().find("leads back"), std::string::npos) << store_.OpenFailure();
}

TEST_F(AssetStoreTest, AnEntryWhoseDataIsMissingFailsOnlyItsRead) {
    PackLayout layout;
    layout.entries = {Entry("fine", "ok"), Entry("far", "zz")};
    std::string bytes = PackBytes(layout);
    // The block header takes 8 bytes and the entry "fine" 16 + 4; the name length and the 3 bytes
    // of "far" then lead to offset 35. Opening does not check where the data lies, so it still
    // succeeds.
    packtest::SetU32(bytes, 8 + 20 + 4 + 3, 0xFFFFFF00u);  // the data offset of "far"
    WriteRaw(0, bytes);
    ASSERT_TRUE(Open()) << store_.OpenFailure();
    EXPECT_EQ(Read(store_, "fine"), "ok");
    EXPECT_EQ(Read(store_, "far"), "<unreadable>");
}

// A length the pack cannot hold fails the read before the buffer grows to it.
TEST_F(AssetStoreTest, AnEntryLongerThanItsPackTakesNoMemoryForIt) {
    PackLayout layout;
    layout.entries = {Entry("fine", "ok"), Entry("huge", "zz"), Entry("tail", "end")};
    std::string bytes = PackBytes(layout);
    // The length field follows the offset field, which puts it at 40. The entry now claims nearly
    // 4 GiB, yet the buffer has to stay below 1 MiB.
    packtest::SetU32(bytes, 8 + 20 + 4 + 4 + 4, 0xFFFFFFF0u);  // the data length of "huge"
    WriteRaw(0, bytes);
    ASSERT_TRUE(Open()) << store_.OpenFailure();
    ByteBuffer buffer(16);
    EXPECT_FALSE(store_.ReadEntry("huge", buffer));
    EXPECT_LT(buffer.Capacity(), 1u << 20);
    EXPECT_EQ(Read(store_, "fine"), "ok");
    EXPECT_EQ(Read(store_, "tail"), "end");
}

TEST_F(AssetStoreTest, ReadsOfOnePackFromSeveralThreadsDoNotDisturbEachOther) {
    PackLayout layout;
    for (int i = 0; i < 8; ++i)
        layout.entries.push_back(Entry("part" + std::to_string(i), std::string(50000, static_cast<char>('a' + i))));
    Write(0, layout);
    ASSERT_TRUE(Open());
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            ByteBuffer buffer;
            for (int round = 0; round < 50; ++round) {
                // The threads start on different parts and move on by one each round, so at an
                // equal pace they read different parts of the one pack at the same time.
                const int i = (t + round) % 8;
                const std::string name = "part" + std::to_string(i);
                if (!store_.ReadEntry(name.c_str(), buffer) || buffer.Size() != 50000) {
                    ++wrong;
                    continue;
                }
                for (std::uint32_t b = 0; b < buffer.Size(); b += 997)
                    if (buffer.Data()[b] != 'a' + i) ++wrong;
            }
        });
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

// More packs than are read ahead at a time: the index follows pack order whatever order the
// directories were read in, and the first missing or unreadable pack decides the outcome.
TEST_F(AssetStoreTest, LongPackSequencesKeepTheirOrder) {
    constexpr std::uint32_t kPacks = 30;
    for (std::uint32_t n = 0; n < kPacks; ++n) {
        PackLayout layout;
        layout.entries = {Entry("own" + std::to_string(n), std::to_string(n)), Entry("shared", std::to_string(n))};
        Write(n, layout);
    }
    ASSERT_TRUE(Open()) << store_.OpenFailure();
    EXPECT_EQ(store_.PackCount(), kPacks);
    const auto listing = Listing(store_);
    // The 30 own names and one "shared" make 31. Pack 0 puts own0 and shared first, so each later
    // own name stands one place after its pack number: own1 at 2.
    ASSERT_EQ(listing.size(), kPacks + 1);
    EXPECT_EQ(listing[0], std::make_pair(std::string("own0"), 0u));
    EXPECT_EQ(listing[1], std::make_pair(std::string("shared"), kPacks - 1));
    for (std::uint32_t n = 1; n < kPacks; ++n) EXPECT_EQ(listing[n + 1], std::make_pair("own" + std::to_string(n), n));
    EXPECT_EQ(Read(store_, "shared"), std::to_string(kPacks - 1));

    std::filesystem::remove(folder_.File(titlegen::PackFileName(20)));
    WriteRaw(25, "broken");  // beyond the gap: never looked at
    ASSERT_TRUE(Open()) << store_.OpenFailure();
    EXPECT_EQ(store_.PackCount(), 20u);
    EXPECT_EQ(Read(store_, "shared"), "19");

    // Six bytes are less than a block header. Pack 13 lies before the gap at 20, so it fails the
    // open, while the same bytes in pack 25 did not matter.
    WriteRaw(13, "broken");
    EXPECT_FALSE(Open());
    EXPECT_EQ(store_.PackCount(), 0u);
    EXPECT_EQ(store_.EntryCount(), 0u);
    EXPECT_NE(store_.OpenFailure().find("assets_013.pack"), std::string::npos) << store_.OpenFailure();
}

// Many packs that name many of the same entries again, in a shuffled order: each name stands
// once, where it was first met, with its data from the last pack that names it.
TEST_F(AssetStoreTest, NamesRepeatedAcrossManyPacksKeepTheirFirstPositionAndLastPlace) {
    constexpr std::uint32_t kPacks = 40;
    std::vector<std::string> expectedOrder;
    std::map<std::string, std::pair<std::uint32_t, std::string>> expectedPlace;
    // The seed runs on from pack to pack, so the packs draw different names, and its fixed start
    // makes every run the same. 40 packs of 300 draws from 2000 names meet a name about 6 times.
    std::uint32_t seed = 12345;
    for (std::uint32_t n = 0; n < kPacks; ++n) {
        PackLayout layout;
        layout.blockSizes = {64};
        std::set<std::string> inPack;
        for (int e = 0; e < 300; ++e) {
            seed = seed * 1103515245u + 12345u;
            const std::string name = "entry_" + std::to_string((seed >> 8) % 2000);
            if (!inPack.insert(name).second) continue;
            const std::string data = name + "@" + std::to_string(n);
            layout.entries.push_back(Entry(name, data));
            // Has to come before the next line, which creates the key: after it the name would
            // count as met and would be missing from the order.
            if (expectedPlace.count(name) == 0) expectedOrder.push_back(name);
            expectedPlace[name] = {n, data};
        }
        Write(n, layout);
    }
    ASSERT_TRUE(Open()) << store_.OpenFailure();
    const auto listing = Listing(store_);
    ASSERT_EQ(listing.size(), expectedOrder.size());
    for (std::size_t i = 0; i < listing.size(); ++i) {
        ASSERT_EQ(listing[i].first, expectedOrder[i]) << i;
        EXPECT_EQ(listing[i].second, expectedPlace[expectedOrder[i]].first) << expectedOrder[i];
        EXPECT_EQ(Read(store_, expectedOrder[i].c_str()), expectedPlace[expectedOrder[i]].second);
    }
}

// The entry asked for early is handed over once, with its place in a pack that names it, and
// can be read at once; the finished index still gives the place of the last such pack.
TEST_F(AssetStoreTest, AnEntryAskedForEarlyIsHandedOverOnceFromAPackThatNamesIt) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> packsNamingIt;  // of three packs
    };
    const Case cases[] = {
        {"in the first pack only", {0}},
        {"named again by a later pack", {0, 2}},
        {"in the middle pack", {1}},
        {"in no pack", {}},
    };
    for (const Case& c : cases) {
        for (std::uint32_t n = 0; n < 3; ++n) {
            PackLayout layout;
            layout.entries = {Entry("other" + std::to_string(n), "o")};
            if (std::find(c.packsNamingIt.begin(), c.packsNamingIt.end(), n) != c.packsNamingIt.end())
                layout.entries.push_back(Entry("wanted.xml", "from " + std::to_string(n)));
            Write(n, layout);
        }
        std::atomic<int> calls{0};
        PackEntry handed;
        std::string bytes;
        // The callback runs inside OpenPacks and reads through the static ReadPackEntry, which is
        // given just the entry and no store, so the read does not go through the index.
        ASSERT_TRUE(store_.OpenPacks(folder_.Path().c_str(), "wanted.xml", [&](const PackEntry& entry) {
            ++calls;
            handed = entry;
            ByteBuffer buffer(16);
            if (AssetStore::ReadPackEntry(&entry, buffer))
                bytes.assign(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
        })) << c.what;
        EXPECT_EQ(calls.load(), c.packsNamingIt.empty() ? 0 : 1) << c.what;
        if (c.packsNamingIt.empty()) continue;
        // Which pack hands the entry over is left open: when packs 0 and 2 name it, either will do
        // as long as the bytes come from that same pack. The index, checked below, must give 2.
        EXPECT_NE(std::find(c.packsNamingIt.begin(), c.packsNamingIt.end(), handed.packNumber), c.packsNamingIt.end())
            << c.what;
        EXPECT_EQ(bytes, "from " + std::to_string(handed.packNumber)) << c.what;
        const PackEntry* indexed = store_.FindEntry("wanted.xml");
        ASSERT_NE(indexed, nullptr) << c.what;
        EXPECT_EQ(indexed->packNumber, c.packsNamingIt.back()) << c.what;
    }
}

TEST_F(AssetStoreTest, APackOfNamesOfOneHashOpensAtABoundedCostPerName) {
    const std::vector<std::string> names = titlegen::CollidingNames("n_", 11, ".adr", 11);
    PackLayout layout;
    layout.blockSizes = {500};
    for (const std::string& name : names) layout.entries.push_back(Entry(name, name.substr(0, 6)));
    Write(0, layout);
    // The second pack names some of them again: their places change, not their order.
    PackLayout again;
    for (std::size_t i = 0; i < names.size(); i += 100) again.entries.push_back(Entry(names[i], "again"));
    Write(1, again);
    ASSERT_TRUE(Open()) << store_.OpenFailure();
    const std::uint64_t perName = 20;
    // The limit holds for the sum over both packs, an average of 20 comparisons per name. Walking
    // a plain list of names with equal hashes would cost about half the number of names for each
    // one.
    EXPECT_LE(store_.IndexComparisons(), (names.size() + again.entries.size()) * perName);
    const std::vector<std::pair<std::string, std::uint32_t>> listing = Listing(store_);
    ASSERT_EQ(listing.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Pack 1 names every 100th entry again, starting with index 0, so those point to pack 1
        // and the rest stay with pack 0.
        EXPECT_EQ(listing[i], std::make_pair(names[i], i % 100 == 0 ? 1u : 0u));
        EXPECT_EQ(Read(store_, names[i].c_str()), i % 100 == 0 ? "again" : names[i].substr(0, 6));
    }
}

// Three digits are a minimum width: 42 is padded to 042, while 1000 keeps all four of its digits.
TEST(PackPath, FormsAtLeastThreeDigits) {
    EXPECT_EQ(PackPath("C:\\Title\\Assets", 0), "C:\\Title\\Assets\\assets_000.pack");
    EXPECT_EQ(PackPath("a", 42), "a\\assets_042.pack");
    EXPECT_EQ(PackPath("a", 1000), "a\\assets_1000.pack");
}

}  // namespace
}  // namespace tarvox
