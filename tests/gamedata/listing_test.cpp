/*
 * Checks how the entries of a pack become a sorted list of actors and a catalog of rigs. The
 * fixture's Open writes one pack into folder_ and opens it in store_; the listing calls then read
 * store_ and fill actors_ and rigs_, which Names and RigNames flatten for comparison. Open
 * therefore has to come before any listing. One case compares gathering and entering in two steps
 * with the single ListGameData call, and the closing tests check ordering, extensions and rig
 * lookup without a pack.
 */
#include "gamedata/listing.h"

#include <gtest/gtest.h>

#include "gamedata/pack_test_support.h"
#include "gamedata/rig_fixture.h"

namespace tarvox {
namespace {

using packtest::Entry;

// Builds a network with one skeleton of one bone. The skeleton's id is also filed under the bone's
// name plus "_Set", so bone "Root" gives a skeleton that can be looked up as "root_set", and the
// id tells apart networks that share a file name.
std::string OneBoneNetwork(std::uint32_t id, const std::string& bone) {
    titlegen::NetworkData network;
    network.skeletons.push_back({id, {test::Bone(bone, -1, 0, 0, 0)}});
    network.names = {{bone + "_Set", id}};
    return titlegen::WriteNetwork(network);
}

// A network file whose rig chunk is cut short: it is a network file, but its parse fails.
std::string FailingNetwork() {
    titlegen::NetworkChunk chunk;
    chunk.type = titlegen::kChunkRig;
    return titlegen::WriteNetworkChunks({chunk});
}

class Listing : public ::testing::Test {
  protected:
    // A failed ASSERT_TRUE leaves only this helper, not the test that called it, so the test body
    // runs on with whatever store_ then holds.
    void Open(const std::vector<titlegen::PackEntryData>& entries) {
        titlegen::PackLayout layout;
        layout.entries = entries;
        packtest::WritePackFile(folder_, 0, packtest::PackBytes(layout));
        ASSERT_TRUE(store_.OpenPacks(folder_.Path().c_str())) << store_.OpenFailure();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const ActorLine& line : actors_.Lines()) names.push_back(line.name);
        return names;
    }
    // Names come in index order, unsorted, so a test can see where a removal moved a rig.
    std::vector<std::string> RigNames() const {
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < rigs_.Count(); ++i) names.push_back(rigs_.KeyAt(i).Text());
        return names;
    }

    packtest::ScratchFolder folder_;
    AssetStore store_;
    RigCatalog rigs_;
    SortedActorList actors_;
    ListingContext context_;
};

TEST_F(Listing, InitialListingSortsActorsAndCollectsRigs) {
    // Extensions match in any case, and a rig is named after its file without the extension. "adr"
    // has no dot and is no actor; Plain.mrn and Broken.mrn carry the right extension but must
    // leave no rig behind.
    Open({Entry("Soldier_Head.adr", "<a/>"), Entry("materials_3.xml", "<m/>"),
          Entry("Body.mrn", OneBoneNetwork(4, "Root")), Entry("HEADGEAR.adr", "<a/>"), Entry("Readme.ADR", "x"),
          Entry("adr", "x"), Entry("Notes.txt", "x"),
          Entry("Plain.mrn", "not a network file, but long enough for a chunk header....."),
          Entry("Broken.mrn", FailingNetwork()), Entry("Headless.MRN", OneBoneNetwork(9, "Neck"))});
    ListGameData(context_, store_, rigs_, actors_);

    EXPECT_EQ(Names(), (std::vector<std::string>{"HEADGEAR.adr", "Readme.ADR", "Soldier_Head.adr"}));
    // Sorting has to move each entry pointer along with its name, so every line is checked against
    // a fresh lookup.
    for (const ActorLine& line : actors_.Lines())
        EXPECT_EQ(line.entry, store_.FindEntry(line.name.c_str())) << line.name;

    EXPECT_EQ(RigNames(), (std::vector<std::string>{"Body", "Headless"}));
    const Rig* body = FindRig(rigs_, "Body");
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->skeletons.size(), 1u);
    EXPECT_STREQ(body->skeletons[0].bones[0].name.Text(), "Root");
    // Skeleton names are found regardless of case, while rig names, as the next check shows, must
    // match exactly.
    EXPECT_EQ(FindSkeleton(*body, "root_set"), &body->skeletons[0]);
    EXPECT_EQ(FindRig(rigs_, "body"), nullptr);
    EXPECT_EQ(FindRig(rigs_, "Broken"), nullptr);
    EXPECT_EQ(FindRig(rigs_, "Plain"), nullptr);
}

TEST_F(Listing, ANetworkMetAgainReplacesOrRemovesItsRig) {
    // A.MRN maps onto the rig A of A.mrn; its failing parse removes A, and the last rig (C)
    // takes A's place in the index.
    Open({Entry("A.mrn", OneBoneNetwork(1, "A")), Entry("B.mrn", OneBoneNetwork(2, "B")),
          Entry("Body.mrn", OneBoneNetwork(3, "First")), Entry("Body.MRN", OneBoneNetwork(4, "Second")),
          Entry("C.mrn", OneBoneNetwork(5, "C")), Entry("A.MRN", FailingNetwork()),
          Entry(".mrn", OneBoneNetwork(6, "E"))});
    ListGameData(context_, store_, rigs_, actors_);

    // After C.mrn the index holds A, B, Body, C, with Body.MRN having replaced Body in place.
    // Removing A moves C to the front, giving C, B, Body, and ".mrn" then adds a rig with an empty
    // name at the end.
    EXPECT_EQ(RigNames(), (std::vector<std::string>{"C", "B", "Body", ""}));
    const Rig* body = FindRig(rigs_, "Body");
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->skeletons.size(), 1u);
    // Id 4 and a single skeleton show that the second Body replaced the first instead of being
    // merged into it.
    EXPECT_EQ(body->skeletons[0].id, 4u);
    EXPECT_EQ(body->skeletonNames.size(), 1u);
    ASSERT_NE(FindRig(rigs_, ""), nullptr);
    EXPECT_EQ(FindRig(rigs_, "")->skeletons[0].id, 6u);
    EXPECT_TRUE(actors_.Lines().empty());
}

// Cut.mrn is placed last so that the missing bytes are its own. The pack still opens, and the read
// failure costs only that rig, not the rest of the listing.
TEST_F(Listing, ARigFileThatCannotBeReadIsSkipped) {
    titlegen::PackLayout layout;
    layout.entries = {Entry("Body.mrn", OneBoneNetwork(1, "Root")), Entry("A.adr", "x"),
                      Entry("Cut.mrn", OneBoneNetwork(2, "Root"))};
    std::string bytes = packtest::PackBytes(layout);
    bytes.resize(bytes.size() - 10);  // the last entry's data runs past the end of the pack
    packtest::WritePackFile(folder_, 0, bytes);
    ASSERT_TRUE(store_.OpenPacks(folder_.Path().c_str())) << store_.OpenFailure();
    ListGameData(context_, store_, rigs_, actors_);
    EXPECT_EQ(RigNames(), (std::vector<std::string>{"Body"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"A.adr"}));
}

TEST_F(Listing, FullAndFilteredListings) {
    Open({Entry("Soldier_Head.adr", "x"), Entry("HEADGEAR.adr", "x"), Entry("Headless.mrn", OneBoneNetwork(1, "R")),
          Entry("Tank.adr", "x"), Entry("Head.txt", "x")});
    struct Case {
        const char* pattern;
        std::vector<std::string> expected;
    };
    // Headless.mrn and Head.txt match the head patterns too but are left out, since only .adr
    // entries are actors. Case is ignored in both pattern and name.
    const Case cases[] = {
        {"*head*", {"HEADGEAR.adr", "Soldier_Head.adr"}},
        {"*HEAD*", {"HEADGEAR.adr", "Soldier_Head.adr"}},
        {"*tank*", {"Tank.adr"}},
        {"*zzz*", {}},
        {"**", {"HEADGEAR.adr", "Soldier_Head.adr", "Tank.adr"}},
    };
    for (const Case& c : cases) {
        actors_.AddLine("Stale.adr", nullptr);  // the filtered listing empties the list itself
        SearchActors(store_, actors_, c.pattern);
        EXPECT_EQ(Names(), c.expected) << c.pattern;
    }
    // ListActors gets a list emptied by hand, whereas the loop above leaves that to SearchActors.
    actors_.Clear();
    ListActors(store_, actors_);
    EXPECT_EQ(Names(), (std::vector<std::string>{"HEADGEAR.adr", "Soldier_Head.adr", "Tank.adr"}));
}

TEST_F(Listing, LinesAListRefusesAreDropped) {
    Open({Entry("c.adr", "x"), Entry("b.adr", "x"), Entry("a.adr", "x")});
    // Entries arrive as c, b, a, so the list is full when a.adr comes. It is dropped although it
    // would sort first: room goes by arrival, not by order.
    SortedActorList small(2);
    ListActors(store_, small);
    EXPECT_EQ(small.Count(), 2u);
    ASSERT_EQ(small.Lines().size(), 2u);
    EXPECT_EQ(small.Lines()[0].name, "b.adr");
    EXPECT_EQ(small.Lines()[1].name, "c.adr");
}

// A listing gathered with its lines sorted ahead enters every list as adding them one by one
// would: an empty list takes them whole; a list that holds lines already, or holds fewer than
// the listing has, gets them one by one.
TEST_F(Listing, LinesSortedAheadEnterAsLinesAddedOneByOne) {
    Open({Entry("b.adr", "x"), Entry("a.adr", "x"), Entry("Body.mrn", OneBoneNetwork(4, "Root")), Entry("A.adr", "x"),
          Entry("_x.adr", "x"), Entry("B.adr", "x"), Entry("Ab.adr", "x")});
    struct Case {
        std::size_t maxLines;
        const char* stale;
    };
    // The pack holds six actors. No limit and a limit of 6 fit them all, 3 is too few, and the
    // stale line makes the list non-empty beforehand.
    const Case cases[] = {{SIZE_MAX, nullptr}, {3, nullptr}, {SIZE_MAX, "Stale.adr"}, {6, nullptr}};
    for (const Case& c : cases) {
        SortedActorList ahead(c.maxLines);
        SortedActorList oneByOne(c.maxLines);
        if (c.stale) {
            ahead.AddLine(c.stale, nullptr);
            oneByOne.AddLine(c.stale, nullptr);
        }
        // Expected of all four lists, even the short and the non-empty one, so it does not tell
        // whether the listing will enter whole.
        ASSERT_TRUE(ahead.TakesSortedLines());
        GatheredListing gathered;
        // Set before gathering, because the request travels in the same object that receives the
        // result.
        gathered.sortLines = true;
        ASSERT_TRUE(GatherGameData(context_, store_, gathered));
        // Each path fills its own catalog, so the count checked below comes from EnterGameData
        // alone.
        RigCatalog aheadRigs;
        EnterGameData(context_, gathered, aheadRigs, ahead);
        RigCatalog oneByOneRigs;
        ListGameData(context_, store_, oneByOneRigs, oneByOne);
        ASSERT_EQ(ahead.Lines().size(), oneByOne.Lines().size()) << c.maxLines;
        for (std::size_t i = 0; i < ahead.Lines().size(); ++i) {
            EXPECT_EQ(ahead.Lines()[i].name, oneByOne.Lines()[i].name) << c.maxLines << " " << i;
            EXPECT_EQ(ahead.Lines()[i].entry, oneByOne.Lines()[i].entry) << c.maxLines << " " << i;
        }
        EXPECT_EQ(aheadRigs.Count(), 1u);
    }
}

TEST(SortedActorList, OrdersWithoutRegardToCaseAndKeepsTies) {
    SortedActorList list;
    // The names include pairs that differ only in case, such as a.adr and A.adr. These compare
    // equal and must stay in the order they were added.
    const char* added[] = {"b.adr", "a.adr", "_x.adr", "A.adr", "Ab.adr", "aa.adr", "B.adr"};
    for (const char* name : added) list.AddLine(name, nullptr);
    std::vector<std::string> names;
    for (const ActorLine& line : list.Lines()) names.push_back(line.name);
    // '_' sorts before the letters once they are folded to lower case.
    EXPECT_EQ(names, (std::vector<std::string>{"_x.adr", "a.adr", "A.adr", "aa.adr", "Ab.adr", "b.adr", "B.adr"}));
    list.AddLine("0.adr", nullptr);
    // '0' sorts before '_' as well, so a late line must be inserted at the very front.
    EXPECT_EQ(list.Lines().front().name, "0.adr");
}

TEST(ListingExtension, IsTheLastFourCharacters) {
    struct Case {
        const char* name;
        bool adr;
    };
    // ".adr" is just long enough to match, "adr" is one character short, and "a.adrx" fails
    // because its last four characters are "adrx".
    const Case cases[] = {{"Readme.ADR", true}, {"x.Adr", true}, {".adr", true}, {"adr", false},
                          {"a.adrx", false},    {"", false},     {"adr.", false}};
    for (const Case& c : cases) EXPECT_EQ(HasExtension(c.name, ".adr"), c.adr) << c.name;
}

TEST(RigCatalog, FindRigOnAnEmptyCatalog) {
    RigCatalog catalog;
    EXPECT_EQ(FindRig(catalog, "Body"), nullptr);
    // An empty name is a real key once an entry called ".mrn" has been listed, so it has to miss
    // here only because the catalog is empty.
    EXPECT_EQ(FindRig(catalog, ""), nullptr);
    EXPECT_EQ(FindRig(catalog, nullptr), nullptr);
}

}  // namespace
}  // namespace tarvox
