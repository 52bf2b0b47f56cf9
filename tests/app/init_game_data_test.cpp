/*
 * Checks a title load from packs on disk to filled game data, and what a failed load leaves
 * behind. Each test writes small packs into a scratch install, loads them, and compares the log
 * lines, the actor list, the materials and the rigs. The log is compared as exact text and order,
 * so a changed message in the loader shows up here. The install folder sits in slot 4 of the
 * folder table, which is why the loads ask for title 4. Packs stay on disk within a test, so a
 * test that loads repeatedly must overwrite or remove them.
 */
#include "app/init_game_data.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "app/log.h"
#include "gamedata/pack_test_support.h"
#include "titlegen/network_writer.h"

namespace tarvox {
namespace {

using packtest::Entry;

// The smallest material file that loads: a root of the expected class with nothing in it.
constexpr const char* kMaterials = "<Object class=\"MaterialDefinitionCollection\"></Object>";

// Makes a network of one skeleton with a single root bone, whose parent index is -1. The name
// "Walker" leads to the skeleton through its id, so the 2 in the name table must equal
// skeleton.id.
std::string Network() {
    titlegen::NetworkData network;
    titlegen::NetworkSkeleton skeleton;
    skeleton.id = 2;
    skeleton.bones.push_back({"Root", -1, {0, 0, 0, 0}, {0, 0, 0, 1}});
    network.skeletons.push_back(skeleton);
    network.names = {{"Walker", 2}};
    return titlegen::WriteNetwork(network);
}

class InitGameDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sink refers to this fixture, so TearDown has to restore the earlier one.
        previous_ = SetLogSink([this](const std::string& line) { log_.push_back(line); });
        install_ = root_.File("Skarn");
        folders_[4].Assign(install_.c_str());
    }
    void TearDown() override { SetLogSink(previous_); }

  public:
    // Public because the case table's lambdas reach these helpers through an InitGameDataTest
    // reference, and C++ denies a derived test class protected access through a reference to its
    // base.
    std::string Assets() const { return install_ + "/Resources/Assets"; }
    // Creates the folder on demand, so an install without any WritePack call has no asset folder
    // at all. Writing the same number again replaces that pack.
    void WritePack(std::uint32_t number, const std::string& bytes) {
        std::filesystem::create_directories(Assets());
        packtest::WriteFileBytes(Assets() + "/" + titlegen::PackFileName(number), bytes);
    }
    void WritePack(std::uint32_t number, const std::vector<titlegen::PackEntryData>& entries) {
        titlegen::PackLayout layout;
        layout.entries = entries;
        WritePack(number, packtest::PackBytes(layout));
    }

  protected:
    packtest::ScratchFolder root_;
    std::string install_;
    InstallFolders folders_;
    GameData data_;
    SortedActorList actors_;
    std::vector<std::string> log_;
    LogSink previous_;
};

// The material file and the rig lie in different packs, so the load has to gather from both.
TEST_F(InitGameDataTest, LoadsPacksMaterialsActorsAndRigs) {
    WritePack(0, {Entry("materials_3.xml", kMaterials), Entry("Walker.adr", "<ActorRuntime/>")});
    WritePack(1, {Entry("Walker_Rig.mrn", Network()), Entry("Archer.adr", "<ActorRuntime/>")});
    bool searchCleared = false;
    ASSERT_TRUE(InitGameData(data_, 4, folders_, actors_, [&] { searchCleared = true; }));

    EXPECT_EQ(log_, (std::vector<std::string>{"Initializing game data for Skarn", "Loaded assets for Skarn",
                                              "Loaded materials_3.xml."}));
    EXPECT_EQ(data_.currentTitle, 4);
    EXPECT_TRUE(data_.ready);
    EXPECT_TRUE(searchCleared);
    ASSERT_EQ(actors_.Lines().size(), 2u);
    // Archer comes from the later pack but stands first, so the list follows the names and not the
    // pack order.
    EXPECT_EQ(actors_.Lines()[0].name, "Archer.adr");
    const Rig* rig = FindRig(data_.rigs, "Walker_Rig");
    ASSERT_NE(rig, nullptr);
    // The rig is found by its file name without extension, and the skeleton, stored as "Walker",
    // is found in lower case, so that lookup must ignore case.
    EXPECT_NE(FindSkeleton(*rig, "walker"), nullptr);

    // A reset returns to the state of no title, marked by -1, and must also empty the actor list
    // that lives outside the game data.
    ResetGameData(data_, actors_);
    EXPECT_EQ(data_.currentTitle, -1);
    EXPECT_FALSE(data_.ready);
    EXPECT_EQ(data_.rigs.Count(), 0u);
    EXPECT_EQ(data_.store.EntryCount(), 0u);
    EXPECT_TRUE(actors_.Lines().empty());
}

// The layout name serves as a marker that tells which pack's material file was loaded. Tags and
// attributes mix upper and lower case, and the reader must accept both.
std::string MaterialsWithLayout(const char* name) {
    return std::string(
               "<Object class=\"MaterialDefinitionCollection\"><array name=\"InputLayouts\">"
               "<Object class=\"InputLayout\" Name=\"") +
           name +
           "\"><Array Name=\"entries\"><object Class=\"LayoutEntry\" Type=\"Float3\" usage=\"Position\" "
           "Stream=\"0\" UsageIndex=\"0\"/></Array></Object></array></Object>";
}

// The material file is parsed while later packs are still read; a later pack's file replaces it
// all the same, and a broken early one does not fail the load when a later pack mends it.
TEST_F(InitGameDataTest, AMaterialFileOfALaterPackIsTheOneLoaded) {
    // The first text is a valid file that must be replaced, the second one breaks off and does not
    // parse.
    const std::vector<std::string> early = {MaterialsWithLayout("EarlyLayout"), "<Object class=\"Broken\""};
    for (const std::string& first : early) {
        SCOPED_TRACE(first);
        // Both rounds share the same data and log, so what the first one left must go before the
        // second.
        ResetGameData(data_, actors_);
        log_.clear();
        WritePack(0, {Entry("materials_3.xml", first), Entry("a.adr", "<ActorRuntime/>")});
        WritePack(1, {Entry("b.adr", "<ActorRuntime/>")});
        WritePack(2, {Entry("materials_3.xml", MaterialsWithLayout("LateLayout"))});
        ASSERT_TRUE(InitGameData(data_, 4, folders_, actors_));
        // The log must show one successful material load and no trace of the early file, not even
        // when that one was broken.
        EXPECT_EQ(log_, (std::vector<std::string>{"Initializing game data for Skarn", "Loaded assets for Skarn",
                                                  "Loaded materials_3.xml."}));
        EXPECT_NE(FindInputLayout(data_.materials, "LateLayout"), nullptr);
        // The later file replaces the earlier one as a whole; the two are not merged.
        EXPECT_EQ(FindInputLayout(data_.materials, "EarlyLayout"), nullptr);
        EXPECT_EQ(actors_.Lines().size(), 2u);
    }
    // Parsed early and kept: the file of the last pack that holds it.
    ResetGameData(data_, actors_);
    // Pack 2 is overwritten without a material file and pack 1 stays from the loop, so pack 0 is
    // now the only one holding it.
    WritePack(2, {Entry("c.adr", "<ActorRuntime/>")});
    WritePack(0, {Entry("materials_3.xml", MaterialsWithLayout("EarlyLayout"))});
    ASSERT_TRUE(InitGameData(data_, 4, folders_, actors_));
    EXPECT_NE(FindInputLayout(data_.materials, "EarlyLayout"), nullptr);
}

// Runs each way a load can stop through the same checks: the exact log lines, an optional reason
// compared by its beginning, and data that is still empty afterwards.
TEST_F(InitGameDataTest, EachFailedStepLogsItsLineAndStops) {
    struct Case {
        const char* what;
        std::function<void(InitGameDataTest&)> prepare;
        std::vector<std::string> lines;
        // The line after them that says why, when the step can tell: its beginning.
        std::string reason = {};
    };
    // Three numbers make a file of 12 bytes. The expected messages point at byte 4, the second
    // number, so the reader already refuses the count of 1 there.
    std::string unreadable;
    packtest::PutU32(unreadable, 0);
    packtest::PutU32(unreadable, 1);
    packtest::PutU32(unreadable, 1000);  // a name running past the end of the file
    const Case cases[] = {
        {"no packs",
         [](InitGameDataTest&) {},
         {"Initializing game data for Skarn", "Loaded assets for Skarn", "Failed to read materials_3.xml.",
          "No packs found in " + Assets()}},
        {"no material file",
         [](InitGameDataTest& t) { t.WritePack(0, {Entry("a.adr", "x")}); },
         {"Initializing game data for Skarn", "Loaded assets for Skarn", "Failed to read materials_3.xml.",
          "None of the 1 packs in " + Assets() + " holds it."}},
        {"material file running past the end of its pack",
         [](InitGameDataTest& t) {
             titlegen::PackLayout layout;
             layout.entries = {Entry("a.adr", "x"), Entry("materials_3.xml", MaterialsWithLayout("Cut"))};
             std::string bytes = packtest::PackBytes(layout);
             // The cut takes the end of the last entry, the material file. The expected lines
             // treat that entry as absent while the pack itself still loads.
             bytes.resize(bytes.size() - 10);
             t.WritePack(0, bytes);
         },
         {"Initializing game data for Skarn", "Loaded assets for Skarn", "Failed to read materials_3.xml.",
          "None of the 1 packs in " + Assets() + " holds it."}},
        {"material file that does not parse",
         [](InitGameDataTest& t) {
             t.WritePack(0, {Entry("materials_3.xml", "<Object"), Entry("a.adr", "x")});
         },
         {"Initializing game data for Skarn", "Loaded assets for Skarn", "Failed to parse materials_3.xml."},
         "materials_3.xml: line 1: XML parse error "},
        {"material file that is no material collection",
         [](InitGameDataTest& t) { t.WritePack(0, {Entry("materials_3.xml", "<Object class=\"Other\"/>")}); },
         {"Initializing game data for Skarn", "Loaded assets for Skarn", "Failed to parse materials_3.xml."},
         "materials_3.xml: line 1: the root \"Object\" is of class \"Other\", not \"MaterialDefinitionCollection\""},
        {"unreadable pack",
         [&](InitGameDataTest& t) { t.WritePack(0, unreadable); },
         {"Initializing game data for Skarn", "Failed to load assets for Skarn"},
         "assets_000.pack: the entry count 1 of the directory block does not fit in the file at byte 4"},
        {"unreadable pack after the one holding the material file",
         [&](InitGameDataTest& t) {
             // The first pack holds valid materials and a rig, so the checks below prove that work
             // done before the second pack failed is dropped.
             t.WritePack(0, {Entry("materials_3.xml", MaterialsWithLayout("EarlyLayout")), Entry("a.adr", "x"),
                             Entry("Walker.mrn", Network())});
             t.WritePack(1, unreadable);
         },
         {"Initializing game data for Skarn", "Failed to load assets for Skarn"},
         "assets_001.pack: the entry count 1 of the directory block does not fit in the file at byte 4"},
    };
    for (const Case& c : cases) {
        // Removes the packs of the previous case before the next one prepares its own; otherwise a
        // leftover pack could supply or spoil the load.
        std::filesystem::remove_all(install_);
        log_.clear();
        // Fresh objects for each case, so the emptiness checks see only what this load did.
        GameData data;
        SortedActorList actors;
        c.prepare(*this);
        EXPECT_FALSE(InitGameData(data, 4, folders_, actors)) << c.what;
        std::vector<std::string> lines = log_;
        if (!c.reason.empty()) {
            // Stops before back() and pop_back() when the reason line is not there.
            ASSERT_EQ(lines.size(), c.lines.size() + 1) << c.what;
            EXPECT_EQ(lines.back().rfind(c.reason, 0), 0u) << c.what << ": " << lines.back();
            // With the reason checked by prefix and removed, the remaining lines can be compared
            // exactly.
            lines.pop_back();
        }
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(data.currentTitle, -1) << c.what;
        EXPECT_FALSE(data.ready) << c.what;
        EXPECT_TRUE(actors.Lines().empty()) << c.what;
        // Nothing of a load that stopped stays: no material, no rig.
        EXPECT_EQ(data.materials.inputLayouts.Count(), 0u) << c.what;
        EXPECT_EQ(data.rigs.Count(), 0u) << c.what;
    }
}

TEST_F(InitGameDataTest, TitleIndexOutsideTheTable) {
    for (int index : {-1, 8, 100}) EXPECT_FALSE(InitGameData(data_, index, folders_, actors_)) << index;
    // The index is refused before the first log line is written.
    EXPECT_TRUE(log_.empty());
}

TEST_F(InitGameDataTest, AFolderLoadNamesTheFolder) {
    WritePack(0, {Entry("materials_3.xml", kMaterials), Entry("Walker.adr", "x")});
    // Takes the asset folder directly instead of looking it up by title, so -1 is accepted here
    // although InitGameData refuses it, and the given name appears in the log.
    ASSERT_TRUE(LoadGameDataFolder(data_, -1, "demo", Assets().c_str(), actors_));
    EXPECT_EQ(log_.front(), "Initializing game data for demo");
    EXPECT_EQ(data_.currentTitle, -1);
    // The title stays -1 after a successful folder load, so ready is what tells that data is
    // loaded, not currentTitle.
    EXPECT_TRUE(data_.ready);
    EXPECT_EQ(actors_.Count(), 1u);
}

}  // namespace
}  // namespace tarvox
