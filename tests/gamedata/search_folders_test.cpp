/*
 * Checks which folders are searched for games, in what order, and what is reported about those
 * that cannot be. The fixture builds a home on disk with Wine, Proton, Lutris, Heroic and Bottles
 * prefixes; the tests pass DiscoverySettings to ListSearchFolders and compare the folders and
 * collected notes with what was built. Others check the text shown for each kind of folder and the
 * settings taken from the environment. Paths exist in two forms, the system's and the program's,
 * and are converted between them for comparing.
 */
#include "gamedata/search_folders.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "gamedata/fake_home.h"
#include "platform/platform.h"

namespace tarvox {
namespace {

namespace fs = std::filesystem;
using hometest::FakeHome;

// The program's form of a path uses backslashes, as in the table of shown paths below, so system
// paths are converted before they go into settings.
std::string Program(const std::string& path) { return FromSystemPath(path); }

// Converts the paths back to the system's form, so that expected lists can be written with the
// same helpers that created the folders.
std::vector<std::pair<SearchFolderKind, std::string>> KindsAndPaths(const std::vector<SearchFolder>& folders) {
    std::vector<std::pair<SearchFolderKind, std::string>> out;
    for (const SearchFolder& folder : folders) out.emplace_back(folder.kind, ToSystemPath(folder.path));
    return out;
}

// Every kind of prefix in one home, some reached twice, with a Steam library outside it.
class SearchFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        home_.EmptyPrefix(home_.InHome(".wine"));
        const std::string steam = home_.InHome(".local/share/Steam");
        home_.EmptyPrefix(steam + "/steamapps/compatdata/100/pfx");
        fs::create_directories(steam + "/steamapps/compatdata/200");  // a game without a prefix yet
        fs::create_directories(home_.InHome(".steam"));
        // The link's target is relative to the folder holding the link, so from .steam it leads to
        // the real Steam folder. That makes the same library reachable by two paths.
        fs::create_directory_symlink("../.local/share/Steam", home_.InHome(".steam/steam"));
        // The list names the Steam folder itself, a library outside the home and a relative path.
        // The relative one adds no folder to the expected list and no note.
        home_.SteamLibraryList(steam, {steam, home_.InRoot("library2"), "relative/library"});
        home_.EmptyPrefix(home_.InRoot("library2/steamapps/compatdata/300/pfx"));
        home_.EmptyPrefix(home_.InHome("Games/lutrisgame"));
        // An ordinary folder beside a Lutris prefix; it must not be listed.
        fs::create_directories(home_.InHome("Games/notaprefix"));
        home_.EmptyPrefix(home_.InHome("Games/Heroic/Prefixes/heroicgame"));
        // Heroic prefixes are found directly under Prefixes and also one level deeper, under
        // default.
        home_.EmptyPrefix(home_.InHome("Games/Heroic/Prefixes/default/Other Game"));
        home_.EmptyPrefix(home_.InHome(".local/share/bottles/bottles/b1"));
        home_.EmptyPrefix(home_.InHome(".var/app/com.usebottles.bottles/data/bottles/bottles/b2"));
        home_.EmptyPrefix(home_.InRoot("envprefix"));
        fs::create_directories(home_.InRoot("data1"));
        // A prefix that is also given as a data folder. It is listed as a Wine prefix, whereas the
        // plain folder data1 stays a data folder.
        home_.EmptyPrefix(home_.InRoot("pfx-data"));
    }

    DiscoverySettings Settings() const {
        DiscoverySettings settings;
        settings.userDataFolder = Program(home_.UserData());
        settings.home = Program(home_.Home());
        // Kept in the system's form, unlike the other paths here; the test of the environment
        // expects it unconverted as well.
        settings.winePrefix = home_.InRoot("envprefix");
        // The four cases of a data folder: a plain one, one that is itself a prefix, one that does
        // not exist, and one already found in the home.
        settings.dataFolders = {Program(home_.InRoot("data1")), Program(home_.InRoot("pfx-data")),
                                Program(home_.InRoot("missing")), Program(home_.InHome(".wine"))};
        return settings;
    }

    FakeHome home_;
    // Filled by the callback the tests pass to ListSearchFolders. Each test runs on a new fixture
    // object, so it starts empty.
    std::vector<std::string> notes_;
};

TEST_F(SearchFolders, InOrderEachFolderOnce) {
    const auto folders = ListSearchFolders(Settings(), [this](const std::string& line) { notes_.push_back(line); });
    using K = SearchFolderKind;
    const std::string h = home_.Home();
    // The user data folder and the prefix named in the settings come first, then the prefixes
    // found, then the data folders. Sorting by whole path mixes the kinds: ".local" comes before
    // ".wine", which comes before "Games", as a dot sorts ahead of letters.
    const std::vector<std::pair<SearchFolderKind, std::string>> expected = {
        {K::UserData, home_.UserData()},
        {K::WinePrefix, home_.InRoot("envprefix")},
        // Sorted by path; ~/.steam/steam leads to the same prefixes and is searched once.
        {K::ProtonPrefix, h + "/.local/share/Steam/steamapps/compatdata/100/pfx"},
        {K::BottlesPrefix, h + "/.local/share/bottles/bottles/b1"},
        {K::BottlesPrefix, h + "/.var/app/com.usebottles.bottles/data/bottles/bottles/b2"},
        {K::WinePrefix, h + "/.wine"},
        {K::HeroicPrefix, h + "/Games/Heroic/Prefixes/default/Other Game"},
        {K::HeroicPrefix, h + "/Games/Heroic/Prefixes/heroicgame"},
        {K::LutrisPrefix, h + "/Games/lutrisgame"},
        {K::ProtonPrefix, home_.InRoot("library2/steamapps/compatdata/300/pfx")},
        // The data folders as given; ~/.wine again is not searched twice.
        {K::DataFolder, home_.InRoot("data1")},
        {K::WinePrefix, home_.InRoot("pfx-data")},
    };
    EXPECT_EQ(KindsAndPaths(folders), expected);
    // Only the missing data folder is worth a note; the game without a prefix, the plain Games
    // folder and the repeated .wine are passed over silently.
    EXPECT_EQ(notes_, std::vector<std::string>{"The data folder " + home_.InRoot("missing") + " does not exist"});
}

TEST_F(SearchFolders, WhereTheyAreAsTheUserReadsThem) {
    const struct {
        SearchFolderKind kind;
        const char* path;
        const char* shown;
    } cases[] = {
        {SearchFolderKind::UserData, "\\home\\me\\.local\\share", "user data folder /home/me/.local/share"},
        {SearchFolderKind::DataFolder, "\\data", "data folder /data"},
        {SearchFolderKind::WinePrefix, "\\home\\me\\.wine", "Wine prefix /home/me/.wine"},
        {SearchFolderKind::ProtonPrefix, "\\s\\compatdata\\1\\pfx", "Proton prefix /s/compatdata/1/pfx"},
        {SearchFolderKind::LutrisPrefix, "\\g\\x", "Lutris prefix /g/x"},
        {SearchFolderKind::HeroicPrefix, "\\g\\h", "Heroic prefix /g/h"},
        {SearchFolderKind::BottlesPrefix, "\\b", "Bottles prefix /b"},
        {SearchFolderKind::WinePrefix, "", "Wine prefix /"},
    };
    // The stored path has backslashes and the shown one slashes. An empty path, which is what the
    // root normalises to, is shown as "/".
    for (const auto& c : cases) EXPECT_EQ(DescribeSearchFolder({c.kind, c.path}), c.shown);
}

TEST_F(SearchFolders, BrokenPiecesAreReportedAndSkipped) {
    DiscoverySettings settings;
    settings.home = Program(home_.Home());
    settings.winePrefix = "relative/prefix";
    // Replaces the valid list from SetUp with a block that is never closed.
    packtest::WriteFileBytes(home_.InHome(".local/share/Steam/steamapps/libraryfolders.vdf"), "\"libraryfolders\" {");
    const auto folders = ListSearchFolders(settings, [this](const std::string& line) { notes_.push_back(line); });
    // Without a user data folder the prefixes are still searched; the Steam root's own
    // prefixes too, though its list is broken (once: both roots are one folder).
    ASSERT_FALSE(folders.empty());
    // With no user data folder and the relative prefix refused, the first entry is the one that
    // sorts first among those found, the Proton prefix under .local/share/Steam.
    EXPECT_EQ(folders.front().kind, SearchFolderKind::ProtonPrefix);
    const std::string vdf = "The Steam library list ";
    // One broken file gives two notes, because the list is read through the link and through the
    // real folder, and each note names the path used.
    EXPECT_EQ(notes_, (std::vector<std::string>{
                          "WINEPREFIX is not an absolute path and is not searched: relative/prefix",
                          vdf + home_.InHome(".steam/steam/steamapps/libraryfolders.vdf") +
                              " is malformed: the text ends inside a block",
                          vdf + home_.InHome(".local/share/Steam/steamapps/libraryfolders.vdf") +
                              " is malformed: the text ends inside a block",
                      }));

    // Without a home only the named folders are searched.
    EXPECT_TRUE(ListSearchFolders(DiscoverySettings{}).empty());
}

TEST_F(SearchFolders, SettingsComeFromTheEnvironment) {
    // The variable's value separates folders with colons; the empty piece between the two colons
    // yields no folder.
    hometest::ScopedDiscoveryEnvironment environment(home_, home_.InRoot("envprefix"),
                                                     home_.InRoot("data1") + "::relative/data");
    // The trailing slash is dropped on the way, as the expected path has none.
    const DiscoverySettings settings = DiscoverySettingsFromEnvironment({home_.InRoot("pfx-data") + "/"});
    EXPECT_EQ(settings.userDataFolder, Program(home_.UserData()));
    EXPECT_EQ(settings.home, Program(home_.Home()));
    EXPECT_EQ(settings.winePrefix, home_.InRoot("envprefix"));
    // The command line's folders first, then the variable's; relative ones from the current folder.
    const std::string current = fs::current_path().string();
    EXPECT_EQ(settings.dataFolders,
              (std::vector<std::string>{Program(home_.InRoot("pfx-data")), Program(home_.InRoot("data1")),
                                        Program(current + "/relative/data")}));
}

}  // namespace
}  // namespace tarvox
