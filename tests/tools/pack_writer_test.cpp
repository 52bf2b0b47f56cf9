/*
 * Checks the pack writer from exact bytes up to whole folders of packs. The lowest tests build a
 * layout in memory and compare its bytes or the offsets of its pieces, while others write packs
 * into a scratch folder and read them back through AssetStore, so writer and reader have to agree
 * on the format. Layouts come either from code or from JSON descriptions, and both kinds have
 * tests for input that must be refused with an error text. The last test applies the same round
 * trip to the generated demo title.
 */
#include "titlegen/pack_writer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/byte_buffer.h"
#include "gamedata/asset_store.h"
#include "gamedata/pack_test_support.h"
#include "titlegen/demo_title.h"

namespace tarvox::titlegen {
namespace {

using Scratch = packtest::ScratchFolder;
using packtest::Entry;

// Gives two lowercase digits per byte, high half first: 0x1a has 1 and 10 as its halves and
// becomes "1a".
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Unsigned matters: where char is signed, a byte such as 0xff would be negative and index
    // before the start of the digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string ReadAll(const AssetStore& store, const char* name) {
    ByteBuffer buffer;
    // The marker keeps a failed read apart from an empty entry, which reads as "".
    if (!store.ReadEntry(name, buffer)) return "<unreadable>";
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

std::vector<std::string> Names(const AssetStore& store) {
    std::vector<std::string> names;
    store.ForEachEntry([&](const char* name, const PackEntry*) {
        names.emplace_back(name);
        return true;
    });
    return names;
}

TEST(PackWriter, WritesBigEndianChainedBlocks) {
    PackLayout layout;
    // Only the first block's size is given; the entry left over goes into a further block.
    layout.blockSizes = {1};
    layout.entries = {Entry("ab", "XY"), Entry("c", "Z")};
    // Four different bytes show the byte order of the field, which a zero or a repeated byte would
    // hide.
    layout.entries[1].reserved = 0x01020304;
    std::string bytes;
    std::string error;
    // A block takes 8 bytes for the next offset and the count, then 16 per entry plus its name.
    // That makes 8 + 16 + 2 = 26 for the first and 25 for the second, so the data starts at 51.
    ASSERT_TRUE(BuildPackBytes(layout, bytes, error)) << error;
    // Block at 0: next 26, one entry "ab" with data at 51, length 2. Block at 26: the end, one
    // entry "c" with data at 53, length 1, reserved 01020304. Then the data.
    EXPECT_EQ(Hex(bytes),
              "0000001a"
              "00000001"
              "00000002"
              "6162"
              "00000033"
              "00000002"
              "00000000"
              "00000000"
              "00000001"
              "00000001"
              "63"
              "00000035"
              "00000001"
              "01020304"
              "5859"
              "5a");
}

TEST(PackWriter, InterleavesAndPlacesWhatItIsTold) {
    PackLayout layout;
    layout.blockSizes = {1};
    // Each block's data now follows that block: the first block is 8 + 16 + 1 = 25 bytes, its
    // single data byte sits at 25, and the second block starts at 26.
    layout.interleaveData = true;
    layout.entries = {Entry("a", "1"), Entry("b", "22")};
    std::vector<PackPiece> pieces;
    std::string error;
    ASSERT_TRUE(LayOutPack(layout, pieces, error)) << error;
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_TRUE(pieces[0].isDirectory);
    EXPECT_FALSE(pieces[1].isDirectory);
    EXPECT_EQ(pieces[1].offset, 25u);  // right after the first block
    EXPECT_TRUE(pieces[2].isDirectory);
    EXPECT_EQ(pieces[2].offset, 26u);

    layout.interleaveData = false;
    // These offsets are for the blocks after the first, which stays at 0. The data of "b" has no
    // offset of its own and follows its block at 1000 + 25.
    layout.blockOffsets = {1000};
    layout.entries[0].dataOffset = 500;
    ASSERT_TRUE(LayOutPack(layout, pieces, error)) << error;
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[1].offset, 500u);
    EXPECT_EQ(pieces[2].offset, 1000u);
    EXPECT_EQ(pieces[3].offset, 1025u);
}

TEST(PackWriter, RefusesLayoutsItCannotWrite) {
    struct Case {
        const char* what;
        PackLayout layout;
    };
    std::vector<Case> cases;
    {
        PackLayout l;
        l.entries = {Entry("a", "1234"), Entry("b", "5678")};
        // Both entries share one block of 8 + 17 + 17 = 42 bytes, which is where the data of "a"
        // begins.
        l.entries[1].dataOffset = 44;  // inside the data of "a" (at 42..46)
        cases.push_back({"overlapping data", l});
    }
    {
        PackLayout l;
        l.blockSizes = {1};
        // Offset 0 already belongs to the first block.
        l.blockOffsets = {0};
        l.entries = {Entry("a", ""), Entry("b", "")};
        cases.push_back({"a second block at offset 0", l});
    }
    {
        PackLayout l;
        // The sizes place "a" and then an empty block, which leaves "b" without a place.
        l.blockSizes = {1, 0};
        l.entries = {Entry("a", ""), Entry("b", "")};
        cases.push_back({"entries left after a final empty block", l});
    }
    {
        PackLayout l;
        l.entries = {Entry("a", "x")};
        // This is 2 to the power of 32, one more than the four-byte offset field can hold.
        l.entries[0].dataOffset = 0x100000000ull;
        cases.push_back({"data beyond 4 GiB", l});
    }
    for (const Case& c : cases) {
        std::vector<PackPiece> pieces;
        std::string error;
        EXPECT_FALSE(LayOutPack(c.layout, pieces, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(PackWriter, APackSetReadsBackThroughTheStore) {
    PackSet set;
    PackLayout first;
    // Four entries against sizes 2 and 1 leave "d" for a third block, so the chain has more than
    // one link to follow.
    first.blockSizes = {2, 1};
    // The length is passed explicitly because the leading zero byte would otherwise end the string
    // at once.
    first.entries = {Entry("a.txt", "alpha"), Entry("b.bin", std::string("\0\1\2", 3)), Entry("c", ""),
                     Entry("d", "delta")};
    PackLayout second;
    second.interleaveData = true;
    second.blockSizes = {1};
    second.blockOffsets = {4096};
    second.entries = {Entry("e", "echo"), Entry("a.txt", "newer alpha")};
    set.packs = {first, second};
    Scratch scratch;
    std::string error;
    ASSERT_TRUE(WritePackSet(set, scratch.File("assets"), error)) << error;
    EXPECT_TRUE(std::filesystem::exists(scratch.File("assets/assets_000.pack")));
    EXPECT_TRUE(std::filesystem::exists(scratch.File("assets/assets_001.pack")));

    AssetStore store;
    ASSERT_TRUE(store.OpenPacks(scratch.File("assets").c_str())) << store.OpenFailure();
    // Six entries give five names, since "a.txt" is in both packs and is listed once.
    EXPECT_EQ(Names(store), (std::vector<std::string>{"a.txt", "b.bin", "c", "d", "e"}));
    // The copy in the higher-numbered pack wins over the one in assets_000.
    EXPECT_EQ(ReadAll(store, "a.txt"), "newer alpha");
    EXPECT_EQ(ReadAll(store, "b.bin"), std::string("\0\1\2", 3));
    EXPECT_EQ(ReadAll(store, "c"), "");
    EXPECT_EQ(ReadAll(store, "e"), "echo");
}

TEST(PackWriter, ReadsDescriptionFiles) {
    Scratch scratch;
    {
        // The payload lies beside set.json, and the description names it without a folder, so it
        // has to be found relative to the description.
        std::ofstream(scratch.File("payload.xml")) << "<x/>";
        std::ofstream(scratch.File("set.json")) << R"({"packs": [
      {"blocks": [2], "entries": [
        {"name": "t.txt", "text": "hello"},
        {"name": "h.bin", "hex": "00 ff 10"},
        {"name": "s.bin", "size": 5, "fill": 65},
        {"name": "p.bin", "size": 3},
        {"name": "f.xml", "file": "payload.xml", "offset": 2048, "reserved": 9}]},
      {"interleave": true, "entries": []}]})";
    }
    std::string error;
    ASSERT_TRUE(WritePackSetFromJsonFile(scratch.File("set.json"), scratch.File("out"), error)) << error;
    AssetStore store;
    ASSERT_TRUE(store.OpenPacks(scratch.File("out").c_str())) << store.OpenFailure();
    // The second pack has no entries but is still written and counted.
    EXPECT_EQ(store.PackCount(), 2u);
    EXPECT_EQ(ReadAll(store, "t.txt"), "hello");
    EXPECT_EQ(ReadAll(store, "h.bin"), std::string("\x00\xff\x10", 3));
    EXPECT_EQ(ReadAll(store, "s.bin"), "AAAAA");
    // Without a fill value the bytes count up from zero, whereas "s.bin" repeats 65, the letter A.
    EXPECT_EQ(ReadAll(store, "p.bin"), std::string("\0\1\2", 3));
    EXPECT_EQ(ReadAll(store, "f.xml"), "<x/>");
    EXPECT_EQ(store.FindEntry("f.xml")->offset, 2048u);
}

TEST(PackWriter, RefusesMalformedDescriptions) {
    const std::pair<const char*, const char*> cases[] = {
        {"not json", "{"},
        {"no pack list", R"({"pack": []})"},
        {"pack not an object", R"({"packs": [3]})"},
        {"entry without a name", R"({"packs": [{"entries": [{"text": "x"}]}]})"},
        {"two sources", R"({"packs": [{"entries": [{"name": "a", "text": "x", "hex": "00"}]}]})"},
        {"odd hex", R"({"packs": [{"entries": [{"name": "a", "hex": "0"}]}]})"},
        {"fill beyond a byte", R"({"packs": [{"entries": [{"name": "a", "size": 1, "fill": 256}]}]})"},
        {"negative size", R"({"packs": [{"entries": [{"name": "a", "size": -1}]}]})"},
        {"block sizes not numbers", R"({"packs": [{"blocks": ["2"]}]})"},
        {"missing file", R"({"packs": [{"entries": [{"name": "a", "file": "no-such-file"}]}]})"},
    };
    for (const auto& [what, text] : cases) {
        PackSet set;
        std::string error;
        // The base folder does not exist either, so the relative name in the last case cannot
        // resolve to a file.
        EXPECT_FALSE(ParsePackSetJson(text, "/nonexistent", set, error)) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
}

TEST(DemoTitle, WritesPacksTheStoreOpens) {
    Scratch scratch;
    std::string error;
    ASSERT_TRUE(WriteDemoTitle(scratch.Path(), error)) << error;
    AssetStore store;
    ASSERT_TRUE(store.OpenPacks(scratch.File("assets").c_str())) << store.OpenFailure();
    EXPECT_GE(store.PackCount(), 1u);
    // Without this check an empty store would pass the loop below, as the flag starts out true.
    EXPECT_GT(store.EntryCount(), 0u);
    bool allRead = true;
    store.ForEachEntry([&](const char*, const PackEntry* entry) {
        ByteBuffer buffer;
        // After one failure the short circuit skips the remaining reads and the flag stays false.
        allRead = allRead && AssetStore::ReadPackEntry(entry, buffer);
        return true;
    });
    EXPECT_TRUE(allRead);
}

}  // namespace
}  // namespace tarvox::titlegen
