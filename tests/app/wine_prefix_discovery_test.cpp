// Titles installed through Wine: the demo title placed in each kind of prefix of a fake home,
// found where it is, shown with its native folder, and loaded from there.
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#include "app/init_game_data.h"
#include "app/log.h"
#include "gamedata/fake_home.h"
#include "platform/platform.h"
#include "titlegen/demo_content.h"

namespace tarvox {
namespace {

namespace fs = std::filesystem;
using hometest::FakeHome;
using titlegen::DemoPrefixLayout;

// Stands in for the window's title box and records each title with its index in the order
// discovery offers them, so that tests can compare both at once.
struct FoundTitles final : ITitleBox {
    bool AddTitle(const char* title, int index) override {
        titles.emplace_back(title, index);
        return true;
    }
    std::vector<std::pair<std::string, int>> titles;
};

// One run of discovery in a fake home, with the load log collected.
class WineDiscovery : public ::testing::Test {
  protected:
    void SetUp() override {
        // The lambda holds `this`, so TearDown must put the former sink back before the fixture
        // goes. Loading writes to this sink, while Discover passes its own callback to the same
        // `log_`; lines of both therefore appear in one list, in the order they were written.
        previous_ = SetLogSink([this](const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override { SetLogSink(previous_); }

    // Runs discovery on the fixture's home, with the environment replaced only for the length of
    // this call. Arguments left out mean no Wine prefix variable, no listed folders and no
    // --data-dir.
    void Discover(const std::optional<std::string>& winePrefix = std::nullopt,
                  const std::optional<std::string>& dataDirs = std::nullopt,
                  const std::vector<std::string>& dataFolders = {}) {
        hometest::ScopedDiscoveryEnvironment environment(home_, winePrefix, dataDirs);
        ASSERT_TRUE(DiscoverInstalledTitles(
            discovery_, &box_, [this](const std::string& line) { log_.push_back(line); }, dataFolders));
    }

    // Loads a title from the folders the last Discover call found, so that call must come first. A
    // failed load gives an empty list, which is how a test checks that a load fails.
    std::vector<std::string> LoadedActors(int title) {
        GameData data;
        SortedActorList actors;
        if (!InitGameData(data, title, discovery_.installFolders, actors)) return {};
        std::vector<std::string> names;
        for (const ActorLine& line : actors.Lines()) names.push_back(line.name);
        return names;
    }

    FakeHome home_;
    TitleDiscovery discovery_;
    FoundTitles box_;
    std::vector<std::string> log_;
    LogSink previous_;
};

// The actors of the demo title, in the order SortedActorList gives them. Whichever prefix a title
// comes from, the same names prove that the real packs were read.
const std::vector<std::string> kDemoActors = {"Guard.adr", "Hero.adr", "Hero_Crimson.adr", "Lantern.adr",
                                              "Supply_Crate.adr"};

// Where a case puts the demo title and how discovery is told about it.
struct PlacedTitle {
    // Also the folder the log must name and the one in which the digest file must lie.
    std::string searched;  // the folder discovery searches, system form
    // Need not lie under `searched`: a digest can point to a folder outside the prefix.
    std::string native;    // the install folder it must find, system form
    // The defaults let InPrefix fill in just the two paths; a case sets the others only when
    // discovery has to be told about the folder.
    std::optional<std::string> winePrefix = {}, dataDirs = {};
    std::vector<std::string> dataFolders = {};
};

// One kind of place a title can be found in. `place` writes the files into a fresh home and
// returns what discovery must be told and what it must find; `shownKind` is the wording expected
// before the folder in the log.
struct KindCase {
    const char* name;
    const char* shownKind;
    std::function<PlacedTitle(const FakeHome&)> place;
};

// The returned native folder assumes the layout's default install folder, so a case that installs
// elsewhere has to replace it. With neither a variable nor a data folder set, discovery must find
// the prefix by its location alone.
PlacedTitle InPrefix(const FakeHome& home, const std::string& prefix, DemoPrefixLayout layout = {}) {
    home.Prefix(prefix, layout);
    return {prefix, prefix + "/drive_c/Games/Corvane"};
}

// Each entry is one row of the test below, run in a home of its own. Several paths contain spaces,
// so that a path cut at a space would fail.
const KindCase kKinds[] = {
    {"WINEPREFIX", "Wine prefix",
     [](const FakeHome& home) {
         PlacedTitle placed = InPrefix(home, home.InRoot("env prefix"));
         // This folder is not one of the usual places, so only the variable leads discovery to it.
         placed.winePrefix = placed.searched;
         return placed;
     }},
    {"home .wine, another user and maker", "Wine prefix",
     [](const FakeHome& home) {
         DemoPrefixLayout layout;
         layout.user = "steamuser";
         layout.maker = "Keldor";
         return InPrefix(home, home.InHome(".wine"), layout);
     }},
    {"Proton under .local/share/Steam", "Proton prefix",
     [](const FakeHome& home) {
         return InPrefix(home, home.InHome(".local/share/Steam/steamapps/compatdata/2001/pfx"));
     }},
    {"Proton under .steam/steam", "Proton prefix",
     [](const FakeHome& home) { return InPrefix(home, home.InHome(".steam/steam/steamapps/compatdata/7/pfx")); }},
    {"Proton in a further Steam library", "Proton prefix",
     [](const FakeHome& home) {
         // The list is written under the main Steam folder and names a library elsewhere; the
         // prefix in that library is found by following it.
         home.SteamLibraryList(home.InHome(".local/share/Steam"), {home.InRoot("games disk/SteamLibrary")});
         return InPrefix(home, home.InRoot("games disk/SteamLibrary/steamapps/compatdata/99/pfx"));
     }},
    {"Lutris, the path in other letter case", "Lutris prefix",
     [](const FakeHome& home) {
         DemoPrefixLayout layout;
         // The digest spells the path unlike the disk. The install folder must still come back as
         // the disk has it: c:\GAMES\corvane becomes drive_c/Games/Corvane.
         layout.digest = "c:\\GAMES\\corvane";
         return InPrefix(home, home.InHome("Games/corvane"), layout);
     }},
    {"Heroic", "Heroic prefix",
     [](const FakeHome& home) { return InPrefix(home, home.InHome("Games/Heroic/Prefixes/Corvane")); }},
    {"Bottles, a Z: path", "Bottles prefix",
     [](const FakeHome& home) {
         const std::string install = home.InRoot("outside/Corvane");
         std::string error;
         // An EXPECT, because the ASSERT macros return without a value and this lambda has to
         // return a PlacedTitle.
         EXPECT_TRUE(titlegen::WriteDemoPacks(install, error)) << error;
         DemoPrefixLayout layout;
         // The packs were written outside the prefix just above, so the layout names no install
         // folder of its own.
         layout.install.clear();
         // The digest holds the whole path of the outside folder behind the drive letter Z:, and
         // discovery has to map it back to that folder.
         layout.digest = "Z:" + FromSystemPath(install);
         PlacedTitle placed = InPrefix(home, home.InHome(".local/share/bottles/bottles/Gaming"), layout);
         // Replaces the drive_c path that InPrefix assumed.
         placed.native = install;
         return placed;
     }},
    {"Bottles of the Flatpak", "Bottles prefix",
     [](const FakeHome& home) {
         return InPrefix(home, home.InHome(".var/app/com.usebottles.bottles/data/bottles/bottles/Gaming"));
     }},
    {"--data-dir naming a prefix", "Wine prefix",
     [](const FakeHome& home) {
         PlacedTitle placed = InPrefix(home, home.InRoot("given prefix"));
         // The missing folder comes first, so it must be passed over without ending the search.
         placed.dataFolders = {home.InRoot("no such folder"), placed.searched};
         return placed;
     }},
    {"TARVOX_DATA_DIRS naming a prefix", "Wine prefix",
     [](const FakeHome& home) {
         PlacedTitle placed = InPrefix(home, home.InRoot("listed prefix"));
         // The colon separates the folders. The test creates "empty" before discovery runs, so a
         // folder with nothing in it is searched ahead of the prefix.
         placed.dataDirs = home.InRoot("empty") + ":" + placed.searched;
         return placed;
     }},
    {"--data-dir holding the maker folders", "data folder",
     [](const FakeHome& home) {
         const std::string install = home.InRoot("native/Corvane");
         std::string error;
         EXPECT_TRUE(titlegen::WriteDemoPacks(install, error)) << error;
         // Here the maker folder lies directly in the data folder, with no drive_c or user folders
         // around it, and the digest gives the install folder as a native path.
         home.Digest(home.InRoot("data"), "Brannoch", "Corvane", install);
         return PlacedTitle{home.InRoot("data"), install, std::nullopt, std::nullopt, {home.InRoot("data")}};
     }},
};

TEST_F(WineDiscovery, FindsAndLoadsTheTitleInEachKindOfPrefix) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        // A home for each case rather than the fixture's, so that a title placed by an earlier
        // case cannot be found again. The sink from SetUp still collects what the load below
        // writes.
        FakeHome home;
        const PlacedTitle placed = c.place(home);
        fs::create_directories(home.InRoot("empty"));
        TitleDiscovery discovery;
        FoundTitles box;
        std::vector<std::string> lines;
        {
            // The environment is put in place after the files, as `place` decides its values, and
            // is dropped again before the title is loaded.
            hometest::ScopedDiscoveryEnvironment environment(home, placed.winePrefix, placed.dataDirs);
            ASSERT_TRUE(DiscoverInstalledTitles(
                discovery, &box, [&lines](const std::string& line) { lines.push_back(line); }, placed.dataFolders));
        }
        // An ASSERT, since the checks below read entry 0, which is filled only if this title was
        // found.
        ASSERT_EQ(box.titles, (std::vector<std::pair<std::string, int>>{{"Corvane", 0}}));
        // The stored folder is in the program's own path form and is converted before it is
        // compared with the disk path.
        EXPECT_EQ(ToSystemPath(discovery.installFolders[0].Text()), placed.native);
        const std::string where = std::string(c.shownKind) + " " + placed.searched;
        EXPECT_EQ(DescribeSearchFolder(discovery.foundIn[0]), where);
        EXPECT_EQ(lines.back(), "Found game \"Corvane\" at " + placed.native + " (" + where + ")");
        // rfind from position 0 gives 0 only when the text starts with the folder. The digest must
        // lie in the searched folder even where the packs do not.
        EXPECT_EQ(ToSystemPath(discovery.digestFiles[0]).rfind(placed.searched, 0), 0u) << discovery.digestFiles[0];

        GameData data;
        SortedActorList actors;
        ASSERT_TRUE(InitGameData(data, 0, discovery.installFolders, actors)) << log_.back();
        std::vector<std::string> names;
        for (const ActorLine& line : actors.Lines()) names.push_back(line.name);
        EXPECT_EQ(names, kDemoActors);
    }
}

// The demo's own user data folder is searched first: its titles win over a prefix's, a title
// only the prefix has is found there, and the demo is found as it always was.
TEST_F(WineDiscovery, TheUserDataFolderComesFirst) {
    std::string error;
    // This install and the .wine prefix both offer "Corvane", so the test shows which of the two
    // wins.
    ASSERT_TRUE(titlegen::WriteDemoInstall(home_.Root(), error)) << error;
    home_.Prefix(home_.InHome(".wine"), {});
    DemoPrefixLayout skarn;
    skarn.title = "Skarn";
    // Points to the packs the first Prefix call put into .wine; with `install` cleared, Skarn gets
    // no folder of its own.
    skarn.digest = "C:\\Games\\Corvane";
    skarn.install.clear();
    home_.Prefix(home_.InHome(".wine"), skarn);
    Discover();

    EXPECT_EQ(box_.titles, (std::vector<std::pair<std::string, int>>{{"Corvane", 0}, {"Skarn", 4}, {"Skarn Test", 5}}));
    EXPECT_EQ(discovery_.titleToLoad, 0);
    const std::string userData = " (user data folder " + home_.UserData() + ")";
    const std::string wine = " (Wine prefix " + home_.InHome(".wine") + ")";
    // The whole log is compared: the prefix's "Corvane" that lost to the user data folder leaves
    // no line.
    EXPECT_EQ(log_, (std::vector<std::string>{
                        "Found game \"Corvane\" at " + home_.InRoot("install/Corvane") + userData,
                        "Found game \"Skarn\" at " + home_.InHome(".wine/drive_c/Games/Corvane") + wine,
                        "Found game \"Skarn Test\" at " + home_.InRoot("install/Skarn Test") + userData,
                    }));
    EXPECT_EQ(LoadedActors(0), kDemoActors);
    // Skarn's folder is the prefix's Corvane folder, hence the same actors as title 0.
    EXPECT_EQ(LoadedActors(4), kDemoActors);
}

TEST_F(WineDiscovery, AnUnmappablePathIsLoggedAndItsTitleLeftOut) {
    DemoPrefixLayout unmapped;
    // The prefix has no drive D:, so the digest is found and read but leads to no folder.
    unmapped.digest = "D:\\Games\\Corvane";
    home_.Prefix(home_.InHome(".wine"), unmapped);
    // A later prefix's digest of the same title does not count: the first digest found wins.
    home_.Prefix(home_.InHome("Games/lutris"), {});
    DemoPrefixLayout skarn;
    skarn.title = "Skarn";
    // Shares the later prefix with a valid "Corvane". Finding Skarn proves that this prefix was
    // searched, so the other title is missing because the first digest settled it.
    home_.Prefix(home_.InHome("Games/lutris"), skarn);
    Discover();

    EXPECT_EQ(box_.titles, (std::vector<std::pair<std::string, int>>{{"Skarn", 4}}));
    // The title keeps its slot in the array with an empty folder, so the indices of the other
    // titles do not move.
    EXPECT_TRUE(discovery_.installFolders[0].Empty());
    // One line for the title left out and one for Skarn; the ASSERT guards the index below.
    ASSERT_EQ(log_.size(), 2u);
    // The message names the digest file, the path it holds and the reason, so that a user can see
    // which file to look at.
    EXPECT_EQ(log_[0], "Left out game \"Corvane\": its digest " +
                           home_.InHome(".wine/drive_c/users/player/AppData/LocalLow/Brannoch/Digests/Corvane.loc") +
                           " names D:\\Games\\Corvane, which cannot be mapped to a folder (drive D: is not mapped in "
                           "the prefix)");
    EXPECT_EQ(LoadedActors(4), kDemoActors);
}

// Inside a prefix names are found as Windows finds them; the maker folders keep their order
// per user, and the users are searched in name order.
TEST_F(WineDiscovery, PrefixNamesWithoutRegardToCase) {
    const std::string prefix = home_.InHome(".wine");
    // Three digests for one title follow, each naming another folder: Games\Skarn, Games\Older and
    // Games\Carol. The install folder found at the end therefore tells which digest was read.
    DemoPrefixLayout second;
    second.user = "bob";
    second.maker = "BRANNOCH";
    second.title = "skarn";
    second.install = "Games/Skarn";
    second.digest = "C:\\Games\\Skarn\r\n";  // the line end stays part of the folder
    home_.Prefix(prefix, second);
    DemoPrefixLayout first = second;
    // The same user with another maker folder, which must come after BRANNOCH although its digest
    // is written later.
    first.maker = "keldor";
    first.digest = "C:\\Games\\Older";
    home_.Prefix(prefix, first);
    DemoPrefixLayout laterUser = second;
    // "carol" comes after "bob" in name order, so this digest must lose as well.
    laterUser.user = "carol";
    laterUser.digest = "C:\\Games\\Carol";
    home_.Prefix(prefix, laterUser);
    // Renamed only after the last Prefix call, so that those calls write to the usual spelling.
    // The search must still find the folder, and the digest path must show the name on disk.
    fs::rename(prefix + "/drive_c/users/bob/AppData", prefix + "/drive_c/users/bob/appdata");
    Discover();

    // The digest is named "skarn", but the title is shown in the program's own spelling, "Skarn".
    ASSERT_EQ(box_.titles, (std::vector<std::pair<std::string, int>>{{"Skarn", 4}}));
    // The carriage return and line feed are kept, so this is not the Games/Skarn folder that was
    // written, and loading from it fails below.
    EXPECT_EQ(ToSystemPath(discovery_.installFolders[4].Text()), prefix + "/drive_c/Games/Skarn\r\n");
    EXPECT_EQ(ToSystemPath(discovery_.digestFiles[4]),
              prefix + "/drive_c/users/bob/appdata/LocalLow/BRANNOCH/Digests/skarn.loc");
    // As with any wrong install folder, the load is what fails.
    EXPECT_TRUE(LoadedActors(4).empty());
    // The two lines read next are counted from the end, as the discovery line comes before them.
    ASSERT_GE(log_.size(), 2u);
    EXPECT_EQ(log_[log_.size() - 2], "Failed to read materials_3.xml.");
    // Only the start is compared, because the folder follows in the message.
    EXPECT_EQ(log_.back().rfind("No packs found in ", 0), 0u) << log_.back();
}

}  // namespace
}  // namespace tarvox
