// Offsets, counts and indexes in network files are untrusted: whatever they hold, the reader
// stays inside the chunk data and fails the parse when they point outside.
#include <functional>
#include <gtest/gtest.h>

#include "gamedata/rig_fixture.h"
#include "gamedata/rig_string_table.h"

namespace tarvox {
namespace {

using test::ReadWord;
using test::WriteWord;

struct Network {
    std::string file;
    std::vector<titlegen::NetworkChunkPlace> places;  // rig 3, rig 5, names, definition
};

// Builds a fresh file on each call, so a test can overwrite words without affecting the next case.
// The writer fills the places with where each chunk's data landed.
Network TwoSkeletons() {
    Network n;
    n.file = titlegen::WriteNetwork(test::TwoSkeletonNetwork(), &n.places);
    return n;
}

// Positions of fields inside the chunks, found by following the stored offsets.
struct Fields {
    // Held by reference: the Network must outlive this object, and each call reads the file as it
    // is then. A position needed after a word on its path is overwritten must be taken before the
    // write.
    const Network& n;
    std::size_t Rig() const { return n.places[0].data; }
    std::size_t RigSize() const { return n.places[0].size; }
    // S, B, Arrays, Names, NameText and NameArray are counted from the start of the first rig
    // chunk's data, so callers add Rig() to get a file position. P, Entry and Records are counted
    // from Def() in the same way.
    std::size_t S() const { return ReadWord(n.file, Rig() + 48); }
    std::size_t B() const { return S() + ReadWord(n.file, Rig() + S() + 8); }
    std::size_t Arrays() const { return B() + ReadWord(n.file, Rig() + B() + 24); }
    std::size_t Names() const { return ReadWord(n.file, Rig() + 44); }
    std::size_t NameText() const { return Names() + ReadWord(n.file, Rig() + Names() + 16); }
    std::size_t NameArray() const { return Names() + ReadWord(n.file, Rig() + Names() + 12); }
    std::size_t Table() const { return n.places[2].data; }
    std::size_t Def() const { return n.places[3].data; }
    std::size_t DefSize() const { return n.places[3].size; }
    // Two steps: the word at 84 leads to the node array, and that array's first word leads to the
    // first node.
    std::size_t P() const { return ReadWord(n.file, Def() + ReadWord(n.file, Def() + 84)); }
    // The word at P + 144 is the entry array's offset from P, and word j of that array is again an
    // offset from P, which is why P is added twice.
    std::size_t Entry(int j) const {
        return P() + ReadWord(n.file, Def() + P() + ReadWord(n.file, Def() + P() + 144) + 4 * j);
    }
    std::size_t Records() const { return P() + ReadWord(n.file, Def() + P() + 32); }
};

TEST(RigBounds, OffsetsPointingOutsideFailTheParse) {
    struct Case {
        const char* what;
        std::function<std::size_t(const Fields&)> at;  // absolute file position of the word
        std::function<std::uint32_t(const Fields&)> value;
        bool ok = false;
    };
    // Sixteen below 2^32, so adding a base of 16 or more in 32 bits would wrap round to a small
    // offset that looks valid.
    auto big = [](const Fields&) { return 0xFFFFFFF0u; };
    // Some values are picked for their arithmetic. A name count of 0x40000000 times 4 bytes per
    // offset is exactly 2^32, which is zero in 32 bits. The cut rotations start 16 bytes before
    // the chunk's end, room for one set of four floats where the skeleton has three bones. The
    // unterminated name starts 4 bytes before the end.
    const Case cases[] = {
        {"hierarchy offset", [](const Fields& f) { return f.Rig() + 32; }, big},
        {"bone name table offset", [](const Fields& f) { return f.Rig() + 44; },
         [](const Fields& f) { return std::uint32_t(f.RigSize() - 8); }},
        {"block S offset", [](const Fields& f) { return f.Rig() + 48; }, big},
        {"bind pose offset", [](const Fields& f) { return f.Rig() + f.S() + 8; }, big},
        {"bone count", [](const Fields& f) { return f.Rig() + f.B() + 8; }, [](const Fields&) { return 1000u; }},
        {"bone count wrapping", [](const Fields& f) { return f.Rig() + f.B() + 8; },
         [](const Fields&) { return 0x10000000u; }},
        {"bind pose array offset", [](const Fields& f) { return f.Rig() + f.B() + 24; }, big},
        {"translation offset", [](const Fields& f) { return f.Rig() + f.Arrays(); }, big},
        {"rotations cut by the chunk end", [](const Fields& f) { return f.Rig() + f.Arrays() + 4; },
         [](const Fields& f) { return std::uint32_t(f.RigSize() - 16 - f.B()); }},
        {"bone name count", [](const Fields& f) { return f.Rig() + f.Names(); },
         [](const Fields&) { return 0x40000000u; }},
        {"bone name offset", [](const Fields& f) { return f.Rig() + f.NameArray(); }, big},
        {"bone name without terminator", [](const Fields& f) { return f.Rig() + f.NameArray(); },
         [](const Fields& f) { return std::uint32_t(f.RigSize() - 4 - f.NameText()); }},
        {"skeleton name table offset", [](const Fields& f) { return f.Table(); }, big},
        {"skeleton name count", [](const Fields& f) { return f.Table() + ReadWord(f.n.file, f.Table()); },
         [](const Fields&) { return 0x01000000u; }},
        {"node array offset", [](const Fields& f) { return f.Def() + 84; }, big},
        {"node offset", [](const Fields& f) { return f.Def() + ReadWord(f.n.file, f.Def() + 84); }, big},
        {"record array offset", [](const Fields& f) { return f.Def() + f.P() + 32; }, big},
        {"entry count", [](const Fields& f) { return f.Def() + f.P() + 140; },
         [](const Fields&) { return 0x10000000u; }},
        {"no entries", [](const Fields& f) { return f.Def() + f.P() + 140; }, [](const Fields&) { return 0u; }},
        {"entry array offset", [](const Fields& f) { return f.Def() + f.P() + 144; }, big},
        {"entry offset",
         [](const Fields& f) { return f.Def() + f.P() + ReadWord(f.n.file, f.Def() + f.P() + 144) + 4; }, big},
        {"record F offset", [](const Fields& f) { return f.Def() + f.Entry(1) + 8; }, big},
        {"stride beyond the records", [](const Fields& f) { return f.Def() + f.Entry(1) + 4; },
         [](const Fields&) { return 0xFFu; }},
        {"skeleton id record", [](const Fields& f) { return f.Def() + f.Records() + 12; }, big},
        {"skeleton id record at the chunk end", [](const Fields& f) { return f.Def() + f.Records() + 12; },
         [](const Fields& f) { return std::uint32_t(f.DefSize() - 8 - f.P()); }},
        // Control: a word the lookup never follows.
        {"second node offset", [](const Fields& f) { return f.Def() + ReadWord(f.n.file, f.Def() + 84) + 4; }, big,
         true},
    };
    for (const Case& c : cases) {
        Network n = TwoSkeletons();
        const Fields fields{n};
        // Position and value are both worked out from the untouched file; after the write, the
        // offsets that lead to them may no longer hold.
        const std::size_t at = c.at(fields);
        const std::uint32_t value = c.value(fields);
        // WriteWord does not check its position, so a wrong one must stop the test here.
        ASSERT_LE(at + 4, n.file.size()) << c.what;
        WriteWord(n.file, at, value);
        Rig rig;
        std::string why;
        EXPECT_EQ(test::Parse(rig, n.file, &why), c.ok) << c.what;
        if (!c.ok) {
            // What was malformed, and a byte of the file.
            const std::size_t place = why.rfind(" at byte ");
            ASSERT_NE(place, std::string::npos) << c.what << ": " << why;
            // The searched text is nine characters long, so the number starts at place + 9. A
            // position equal to the file size is accepted, as data can be missing right at the
            // end.
            EXPECT_LE(std::stoul(why.substr(place + 9)), n.file.size()) << c.what << ": " << why;
        }
    }
}

// Without an entry of the node's key, the entry is found through the array's first offset,
// counted from the array itself.
TEST(RigBounds, NoEntryWithTheNodesKey) {
    Network n = TwoSkeletons();
    const Fields f{n};
    const std::size_t entries = f.Def() + f.P() + ReadWord(n.file, f.Def() + f.P() + 144);
    // Taken before the writes below, since Entry() follows the same array whose first word is
    // about to change.
    const std::size_t decoy = f.Entry(0);
    WriteWord(n.file, f.Def() + f.Entry(1), 0x12345678);  // the only entry carrying the key
    // The stored offset is normally counted from P. Here it becomes the distance from the array to
    // the decoy entry, which is how the fallback reads it.
    WriteWord(n.file, entries, std::uint32_t(f.Def() + decoy - entries));
    Rig rig;
    std::string why;
    ASSERT_TRUE(test::Parse(rig, n.file, &why)) << why;
    ASSERT_EQ(rig.skeletonNames.size(), 2u);
    // The decoy entry maps name i straight to record i: record 0 is a decoy, record 1 holds the
    // first name's id.
    EXPECT_EQ(rig.skeletonNames[0].id, 0xDEADBEEFu);
    // 5 is the id of "Body", name 0; read through the decoy it lands on name 1, whose own id is 3.
    EXPECT_EQ(rig.skeletonNames[1].id, 5u);
}

// Parses every proper prefix of the file, from empty to one byte short. Failing is always
// acceptable; a prefix that parses must hold only what the whole file held up to there.
TEST(RigBounds, EveryCutFailsCleanlyOrYieldsAPrefix) {
    const Network whole = TwoSkeletons();
    for (std::size_t cut = 0; cut < whole.file.size(); ++cut) {
        Rig rig;
        if (!test::Parse(rig, whole.file.substr(0, cut))) continue;
        // Only cuts between chunks (or inside a header that no longer fits) parse, and what they
        // yield is what the file held before the cut.
        ASSERT_LE(rig.skeletons.size(), 2u) << cut;
        if (!rig.skeletons.empty()) {
            EXPECT_EQ(rig.skeletons[0].id, 3u) << cut;
        }
        // Names need the network definition, which is the last chunk, so no shortened file that
        // still parses has any.
        EXPECT_TRUE(rig.skeletonNames.empty()) << cut;
    }
}

TEST(RigBounds, AnyWordOverwrittenNeverReadsOutside) {
    const Network whole = TwoSkeletons();
    // The largest unsigned word, the lowest negative one when read as signed, the largest positive
    // multiple of four, the first position past the file, and a small offset that is not a
    // multiple of four.
    const std::uint32_t values[] = {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFCu, std::uint32_t(whole.file.size()), 1u};
    for (std::size_t at = 0; at + 4 <= whole.file.size(); at += 4) {
        for (std::uint32_t value : values) {
            std::string file = whole.file;
            WriteWord(file, at, value);
            Rig rig;
            // Either outcome of the parse is fine. When it succeeds, each parent must still be
            // below the bone count; the count is cast to signed so that a root's -1 passes the
            // comparison.
            if (!test::Parse(rig, file)) continue;
            for (const RigSkeleton& skeleton : rig.skeletons)
                for (const RigBone& bone : skeleton.bones)
                    ASSERT_LT(bone.parent, std::int32_t(skeleton.bones.size())) << at;
        }
    }
}

TEST(RigStringTable, Lookup) {
    // count 2, offsets at 20, text at 28: "ab\0" "c" (the last one runs into the chunk end).
    std::string bytes(20, '\0');
    // Words are stored low byte first, so setting one byte of a zeroed word is enough for these
    // small values.
    bytes[0] = 2;
    bytes[12] = 20;
    bytes[16] = 28;
    // The explicit lengths keep the zero bytes, which would otherwise end the literals early. The
    // two offsets are 0 and 3, counted from the text at 28.
    bytes += std::string("\0\0\0\0\3\0\0\0", 8);
    bytes += std::string("ab\0c", 4);
    const ByteCursor chunk(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    RigStringTable table;
    ASSERT_TRUE(OpenRigStringTable(chunk, 0, table));
    EXPECT_STREQ(LookupRigString(table, 0), "ab");
    // String 1 starts at 28 + 3 = 31, the last of the 32 bytes, and has no terminator, so the
    // lookup gives null. An index at or past the count gives the placeholder text instead.
    EXPECT_EQ(LookupRigString(table, 1), nullptr);
    EXPECT_STREQ(LookupRigString(table, 2), "<INVALID INDEX>");
    EXPECT_FALSE(OpenRigStringTable(chunk, 20, table));  // header runs past the end
    // The low 32 bits of this offset are zero, so cutting it to 32 bits would open the valid table
    // at 0.
    EXPECT_FALSE(OpenRigStringTable(chunk, std::uint64_t(1) << 40, table));
}

}  // namespace
}  // namespace tarvox
