/*
 * Checks what ParseRig stores for well-formed networks and which chunk layouts and parent indexes
 * it accepts. Each test describes skeletons or raw chunks, has the title generator write them to a
 * string, parses that into a Rig and compares the result with the description. Tests of chunk
 * order, size or alignment edit the chunk list before it is written.
 */
#include <gtest/gtest.h>

#include "gamedata/rig_fixture.h"

namespace tarvox {
namespace {

using test::Bone;
using test::Parse;

TEST(RigParse, ReadsSkeletonsBonesAndNames) {
    const titlegen::NetworkData network = test::TwoSkeletonNetwork();
    Rig rig;
    std::string why;
    ASSERT_TRUE(Parse(rig, titlegen::WriteNetwork(network), &why)) << why;

    ASSERT_EQ(rig.skeletons.size(), 2u);
    for (std::size_t s = 0; s < 2; ++s) {
        const titlegen::NetworkSkeleton& expected = network.skeletons[s];
        const RigSkeleton& skeleton = rig.skeletons[s];
        EXPECT_EQ(skeleton.id, expected.id);
        ASSERT_EQ(skeleton.bones.size(), expected.bones.size());
        for (std::size_t b = 0; b < expected.bones.size(); ++b) {
            const RigBone& bone = skeleton.bones[b];
            EXPECT_STREQ(bone.name.Text(), expected.bones[b].name.c_str());
            EXPECT_EQ(bone.parent, expected.bones[b].parent);
            for (int c = 0; c < 4; ++c) {
                // Exact comparison is right here: the floats are stored and read back without
                // arithmetic.
                EXPECT_EQ(bone.translation[c], expected.bones[b].translation[c]);
                EXPECT_EQ(bone.rotation[c], expected.bones[b].rotation[c]);
            }
        }
    }
    ASSERT_EQ(rig.skeletonNames.size(), 2u);
    EXPECT_STREQ(rig.skeletonNames[0].name.Text(), "Body");
    EXPECT_EQ(rig.skeletonNames[0].id, 5u);
    EXPECT_STREQ(rig.skeletonNames[1].name.Text(), "Body_LOD");
    EXPECT_EQ(rig.skeletonNames[1].id, 3u);
}

TEST(RigParse, ReplacesEarlierContents) {
    Rig rig;
    ASSERT_TRUE(Parse(rig, titlegen::WriteNetwork(test::TwoSkeletonNetwork())));
    titlegen::NetworkData smaller;
    smaller.skeletons.push_back({9, {Bone("Only", -1, 0, 0, 0)}});
    // The second parse goes into the same Rig, so the two skeletons and two names of the first
    // must be gone, the names too although this network has none.
    ASSERT_TRUE(Parse(rig, titlegen::WriteNetwork(smaller)));
    ASSERT_EQ(rig.skeletons.size(), 1u);
    EXPECT_EQ(rig.skeletons[0].id, 9u);
    EXPECT_TRUE(rig.skeletonNames.empty());
}

TEST(RigParse, BonesBeyondTheNameTableAreNamedInvalid) {
    titlegen::NetworkSkeleton skeleton;
    // A chain: each bone's parent is the one before it, and bone 0 gets -1 and is the root.
    for (int i = 0; i < 60; ++i) skeleton.bones.push_back(Bone("B" + std::to_string(i), i - 1, 0, 1, 0));
    skeleton.overrideNameCount = true;
    // The table claims 58 names for 60 bones, so index 57 is the last with a name; bones 58 and 59
    // get the placeholder and the parse still succeeds.
    skeleton.nameCount = 58;
    Rig rig;
    ASSERT_TRUE(Parse(rig, titlegen::WriteNetwork({{skeleton}, {}})));
    ASSERT_EQ(rig.skeletons[0].bones.size(), 60u);
    EXPECT_STREQ(rig.skeletons[0].bones[57].name.Text(), "B57");
    EXPECT_STREQ(rig.skeletons[0].bones[58].name.Text(), "<INVALID INDEX>");
    EXPECT_STREQ(rig.skeletons[0].bones[59].name.Text(), "<INVALID INDEX>");
}

TEST(RigParse, ParentIndexes) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> parents;
        bool ok;
        std::vector<std::int32_t> stored;
    };
    // Each list gives the parent of bone 0, 1, 2 and so on. In {2, 0, 1} the walk from bone 0 goes
    // to 2, 1 and back to 0, never reaching a root. In {-1, 0, 3, 2} bones 0 and 1 form a proper
    // tree, but 2 and 3 are each other's parent, so finding a root somewhere is not enough.
    const Case cases[] = {
        {"any negative parent is a root", {-7, 0, -2}, true, {-1, 0, -1}},
        {"a parent may follow its child", {1, -1, 1}, true, {1, -1, 1}},
        {"parent beyond the bones", {-1, 3, 0}, false, {}},
        {"bone is its own parent", {-1, 1, 0}, false, {}},
        {"loop without a root", {2, 0, 1}, false, {}},
        {"loop hanging off a tree", {-1, 0, 3, 2}, false, {}},
    };
    for (const Case& c : cases) {
        titlegen::NetworkSkeleton skeleton;
        for (std::size_t i = 0; i < c.parents.size(); ++i)
            skeleton.bones.push_back(Bone("B" + std::to_string(i), c.parents[i], 0, 0, 0));
        Rig rig;
        EXPECT_EQ(Parse(rig, titlegen::WriteNetwork({{skeleton}, {}})), c.ok) << c.what;
        // A refused network has no stored parents to compare.
        if (!c.ok) continue;
        for (std::size_t i = 0; i < c.stored.size(); ++i)
            EXPECT_EQ(rig.skeletons[0].bones[i].parent, c.stored[i]) << c.what;
    }
}

TEST(RigParse, IsRigFile) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> words;
        std::size_t size;
        bool expected;
    };
    const Case cases[] = {
        {"network header", {24, 6}, 40, true},
        {"second word 7", {24, 7}, 40, false},
        {"first word 25", {25, 6}, 40, false},
        {"shorter than a header", {24, 6}, 39, false},
        {"empty", {}, 0, false},
    };
    for (const Case& c : cases) {
        std::string file(c.size, '\0');
        // The size test keeps WriteWord inside the string, which for the empty case has no room
        // for a single word.
        for (std::size_t i = 0; i < c.words.size() && 4 * i + 4 <= file.size(); ++i)
            test::WriteWord(file, 4 * i, c.words[i]);
        EXPECT_EQ(IsRigFile(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()), c.expected) << c.what;
    }
    // The size given is more than a header's 40 bytes, so it is the null pointer that must be
    // refused.
    EXPECT_FALSE(IsRigFile(nullptr, 100));
}

TEST(RigParse, HeaderOnlyRigChunkFails) {
    titlegen::NetworkChunk chunk;
    chunk.type = titlegen::kChunkRig;
    chunk.alignment = 0;
    const std::string file = titlegen::WriteNetworkChunks({chunk});
    // The chunk carries no data, so the file is one 40 byte header. This confirms the layout
    // before the parse is expected to fail on the missing rig data.
    ASSERT_EQ(file.size(), 40u);
    Rig rig;
    EXPECT_FALSE(Parse(rig, file));
}

TEST(RigParse, NoRigChunkIsAnEmptyRig) {
    titlegen::NetworkChunk other;
    other.type = 7;
    other.data = std::string(12, 'x');
    Rig rig;
    // A file without rig chunks is not an error: the parse succeeds and leaves both lists empty.
    EXPECT_TRUE(Parse(rig, titlegen::WriteNetworkChunks({other})));
    EXPECT_TRUE(rig.skeletons.empty());
    EXPECT_TRUE(rig.skeletonNames.empty());
}

// A chunk whose data reaches past the end fails the parse only when its type is one that is read;
// any other is stepped over by reading the next header where its data would have started.
TEST(RigParse, ChunksReachingPastTheEnd) {
    struct Case {
        std::uint32_t type;
        bool ok;
    };
    // The first six types fail when their data is cut short; 20 and 2 are stepped over.
    for (const Case c : {Case{15, false}, Case{3, false}, Case{13, false}, Case{10, false}, Case{14, false},
                         Case{1, false}, Case{20, true}, Case{2, true}}) {
        titlegen::NetworkChunk oversized;
        oversized.type = c.type;
        oversized.overrideSize = true;
        // Claims 1 MiB while the chunk holds no data at all, so the next real header stands where
        // that data would have started.
        oversized.size = 1u << 20;
        titlegen::NetworkSkeleton skeleton{7, {Bone("Root", -1, 0, 0, 0)}};
        std::vector<titlegen::NetworkChunk> chunks = {oversized};
        for (titlegen::NetworkChunk& chunk : titlegen::NetworkChunks({{skeleton}, {}})) chunks.push_back(chunk);
        Rig rig;
        ASSERT_EQ(Parse(rig, titlegen::WriteNetworkChunks(chunks)), c.ok) << "type " << c.type;
        if (!c.ok) continue;
        ASSERT_EQ(rig.skeletons.size(), 1u) << "type " << c.type;
        // Id 7 comes from the chunk written after the oversized one, which shows that reading
        // resumed at the right header.
        EXPECT_EQ(rig.skeletons[0].id, 7u);
    }
}

TEST(RigParse, AlignmentAndRoundedSizes) {
    titlegen::NetworkData network = test::TwoSkeletonNetwork();
    std::vector<titlegen::NetworkChunk> chunks = titlegen::NetworkChunks(network);
    // An odd-sized chunk of another type in front shifts everything by its rounded size.
    titlegen::NetworkChunk odd;
    odd.type = 21;
    odd.data = "abcde";
    odd.alignment = 0;
    chunks.insert(chunks.begin(), odd);
    const std::uint32_t alignments[] = {0, 4, 64, 48};
    // Index 0 is the odd chunk, which keeps alignment 0. The four after it get 4, 64, 48 and 0. As
    // 48 is not a power of two, rounding with a bit mask would misplace that chunk's data.
    for (std::size_t i = 1; i < chunks.size(); ++i) chunks[i].alignment = alignments[i % 4];
    Rig rig;
    std::string why;
    ASSERT_TRUE(Parse(rig, titlegen::WriteNetworkChunks(chunks), &why)) << why;
    ASSERT_EQ(rig.skeletons.size(), 2u);
    // The y of "Pelvis", the last bone of the second skeleton; it is right only if the data starts
    // of the chunks before it were worked out correctly.
    EXPECT_EQ(rig.skeletons[1].bones[1].translation[1], 0.9f);
    ASSERT_EQ(rig.skeletonNames.size(), 2u);
    EXPECT_EQ(rig.skeletonNames[1].id, 3u);
}

TEST(RigParse, NameTableNeedsTheNetworkDefinition) {
    titlegen::NetworkData network = test::TwoSkeletonNetwork();
    std::vector<titlegen::NetworkChunk> chunks = titlegen::NetworkChunks(network);
    // The name table itself stays in the file. Without the definition its names cannot be tied to
    // ids, so none are stored, yet the parse succeeds.
    chunks.pop_back();  // the definition
    Rig rig;
    ASSERT_TRUE(Parse(rig, titlegen::WriteNetworkChunks(chunks)));
    EXPECT_EQ(rig.skeletons.size(), 2u);
    EXPECT_TRUE(rig.skeletonNames.empty());
}

TEST(RigParse, LaterNameTableReplacesEarlier) {
    titlegen::NetworkData network = test::TwoSkeletonNetwork();
    std::vector<titlegen::NetworkChunk> chunks = titlegen::NetworkChunks(network);
    // Three names against the first table's two, so a merge or a leftover entry would change the
    // count checked below.
    const std::vector<titlegen::NetworkSkeletonName> later = {{"Alpha", 3}, {"Beta", 5}, {"Gamma", 5}};
    titlegen::NetworkChunk names;
    names.type = titlegen::kChunkSkeletonNames;
    names.data = titlegen::BuildSkeletonNameData(later);
    titlegen::NetworkChunk definition;
    definition.type = titlegen::kChunkNetworkDefinition;
    definition.data = titlegen::BuildNetworkDefinitionData(later);
    // The definition goes in before its names, the reverse of the order the generator uses, and
    // the later pair must still take effect.
    chunks.push_back(definition);
    chunks.push_back(names);
    Rig rig;
    ASSERT_TRUE(Parse(rig, titlegen::WriteNetworkChunks(chunks)));
    ASSERT_EQ(rig.skeletonNames.size(), 3u);
    EXPECT_STREQ(rig.skeletonNames[2].name.Text(), "Gamma");
    EXPECT_EQ(rig.skeletonNames[2].id, 5u);
}

}  // namespace
}  // namespace tarvox
