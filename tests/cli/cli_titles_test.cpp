/*
 * Runs the built tool's titles command, and the --title option of other commands, against made-up
 * homes, Wine prefixes and data folders. A title is found through a digest, a .loc file under
 * <maker>/Digests whose content is the folder the game is installed in. The tests write such
 * files, point the tool at them with environment variables or --data-dir, and compare the printed
 * lines. The fixture adds demo packs, so that the titles found there can be opened as well as
 * listed.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "cli/cli_listing_fixture.h"
#include "cli/cli_process.h"
#include "gamedata/fake_home.h"
#include "gamedata/pack_test_support.h"

namespace tarvox {
namespace {

using clitest::Lines;
using clitest::RunCli;

// Writes <home>/<maker>/Digests/<title>.loc with `content` as the install folder. Creating folders
// that exist already is no error, so one maker can be given several titles.
void Digest(const packtest::ScratchFolder& home, const char* maker, const char* title, const std::string& content) {
    const std::filesystem::path folder = std::filesystem::path(home.Path()) / maker / "Digests";
    std::filesystem::create_directories(folder);
    packtest::WriteFileBytes((folder / (std::string(title) + ".loc")).string(), content);
}

TEST(CliTitles, PrintsEachTitleWithItsFolderAndWhereItWasFound) {
    packtest::ScratchFolder home;
    Digest(home, "Keldor", "Skarn-Thornlake", "D:/Games//Thornlake/");
    Digest(home, "Keldor", "Corvane", "C:\\Keldor\\Corvane");
    // Two makers have a Corvane, and the expected output holds a single one, from Brannoch.
    Digest(home, "Brannoch", "Corvane", "C:\\Brannoch\\Corvane");
    Digest(home, "Brannoch", "Skarn Test", "/games/Skarn\tTest\r\n");
    const auto result = RunCli({"titles"}, {"XDG_DATA_HOME=" + home.Path()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The third field and the start of the fourth are the same on each line; the digest's path
    // below the home completes the fourth.
    const std::string where = "\tuser data folder " + home.Path() + "\t" + home.Path();
    // A field's tabs, line ends and backslashes are escaped, so that each title stays one line.
    EXPECT_EQ(Lines(result.out),
              (std::vector<std::string>{
                  "Corvane\tC:/Brannoch/Corvane" + where + "/Brannoch/Digests/Corvane.loc",
                  "Skarn Test\t/games/Skarn\\tTest\\r\\n" + where + "/Brannoch/Digests/Skarn Test.loc",
                  "Skarn-Thornlake\tD:/Games/Thornlake" + where + "/Keldor/Digests/Skarn-Thornlake.loc"}));
    // Discovery's log lines go to stderr.
    EXPECT_EQ(Lines(result.err).front(),
              "Found game \"Corvane\" at C:/Brannoch/Corvane (user data folder " + home.Path() + ")");
}

// A fake home with a Wine prefix, a data folder and a prefix named in TARVOX_DATA_DIRS, each
// holding the demo title under a different title name.
class CliWineTitles : public ::testing::Test {
  protected:
    void SetUp() override {
        home_.Prefix(home_.InHome(".wine"), {});
        // The digest spells the folder in another case than the disk has. The listing must show
        // the real spelling, .../drive_c/Games/Corvane, so the path is matched without regard to
        // case.
        titlegen::DemoPrefixLayout skarn;
        skarn.title = "Skarn";
        skarn.digest = "c:\\games\\CORVANE";
        home_.Prefix(home_.InRoot("listed"), skarn);
        titlegen::DemoPrefixLayout unmapped;
        unmapped.title = "Skarn Test";
        // The prefix has no drive Q, so this title is found but has no folder to load from. It
        // must be left out of the list and explained on stderr.
        unmapped.digest = "Q:\\Skarn Test";
        home_.Prefix(home_.InRoot("listed"), unmapped);
        std::string error;
        ASSERT_TRUE(titlegen::WriteDemoPacks(home_.InRoot("native/Beta"), error)) << error;
        // A digest outside any prefix, naming a native folder directly.
        home_.Digest(home_.InRoot("data"), "Keldor", "Brightholm Beta", home_.InRoot("native/Beta"));
    }
    // Replaces the isolated defaults for these three variables. The data folder is not included,
    // so that tests choose whether to pass it with --data-dir.
    std::vector<std::string> Environment() const {
        return {"HOME=" + home_.Home(), "XDG_DATA_HOME=" + home_.UserData(),
                "TARVOX_DATA_DIRS=" + home_.InRoot("listed")};
    }

    hometest::FakeHome home_;
};

TEST_F(CliWineTitles, TitlesFromPrefixesAndDataFolders) {
    const auto result = RunCli({"titles", "--data-dir", home_.InRoot("data")}, Environment());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string listed = home_.InRoot("listed");
    // The order follows the places searched, not the names: the home's own prefix, then the
    // --data-dir folder, then the prefix from TARVOX_DATA_DIRS.
    EXPECT_EQ(Lines(result.out),
              (std::vector<std::string>{
                  "Corvane\t" + home_.InHome(".wine/drive_c/Games/Corvane") + "\tWine prefix " + home_.InHome(".wine") +
                      "\t" + home_.InHome(".wine/drive_c/users/player/AppData/LocalLow/Brannoch/Digests/Corvane.loc"),
                  "Brightholm Beta\t" + home_.InRoot("native/Beta") + "\tdata folder " + home_.InRoot("data") + "\t" +
                      home_.InRoot("data/Keldor/Digests/Brightholm Beta.loc"),
                  "Skarn\t" + listed + "/drive_c/Games/Corvane\tWine prefix " + listed + "\t" + listed +
                      "/drive_c/users/player/AppData/LocalLow/Brannoch/Digests/Skarn.loc",
              }));
    EXPECT_NE(result.err.find("Left out game \"Skarn Test\": its digest " + listed +
                              "/drive_c/users/player/AppData/LocalLow/Brannoch/Digests/Skarn Test.loc names Q:\\Skarn "
                              "Test, which cannot be mapped to a folder (drive Q: is not mapped in the prefix)"),
              std::string::npos)
        << result.err;
}

TEST_F(CliWineTitles, TitleOptionLoadsFromAPrefixOrADataFolder) {
    // One title from each place; the lower-case name shows that case does not matter. The three
    // folders hold the same demo packs, hence one expected list of actors.
    for (const char* title : {"Corvane", "Skarn", "brightholm beta"}) {
        const auto result = RunCli({"actors", "--title", title, "--data-dir=" + home_.InRoot("data")}, Environment());
        ASSERT_EQ(result.exitCode, 0) << title << ": " << result.err;
        EXPECT_EQ(Lines(result.out), (std::vector<std::string>{"Guard.adr", "Hero.adr", "Hero_Crimson.adr",
                                                               "Lantern.adr", "Supply_Crate.adr"}))
            << title;
    }
    // Without the data folder, the title it holds is not installed.
    const auto missing = RunCli({"entries", "--title", "Brightholm Beta"}, Environment());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("\"Brightholm Beta\" is not installed"), std::string::npos) << missing.err;
    // The user asking for the left-out title is told why it was left out, not merely that it is
    // absent.
    const auto left = RunCli({"entries", "--title", "Skarn Test"}, Environment());
    EXPECT_EQ(left.exitCode, 1);
    EXPECT_NE(left.err.find("Left out game \"Skarn Test\""), std::string::npos) << left.err;
}

TEST(CliTitles, NothingInstalledPrintsNothing) {
    packtest::ScratchFolder home;
    const auto result = RunCli({"titles"}, {"XDG_DATA_HOME=" + home.Path()});
    // Finding no title is a valid answer, not a failure.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
}

// Every command that takes --assets DIR also takes --title NAME for the installed title's assets.
TEST(CliTitles, TitleOptionOpensTheInstalledAssets) {
    clitest::InstalledTitle title;
    const auto entries = RunCli({"entries", "--title", "Skarn Test"}, {title.DataHome()});
    ASSERT_EQ(entries.exitCode, 0) << entries.err;
    // The 18 characters are the 15 of the name, a tab, the pack number 0 and another tab. Offset
    // and length are left open.
    EXPECT_EQ(Lines(entries.out).front().substr(0, 18), "materials_3.xml\t0\t");
    // "Skarn" is the beginning of the installed "Skarn Test" and must not match it: the whole name
    // is needed.
    const auto unknown = RunCli({"entries", "--title", "Skarn"}, {title.DataHome()});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("\"Skarn\" is not installed"), std::string::npos) << unknown.err;
}

TEST(CliTitles, Usage) {
    EXPECT_EQ(RunCli({"titles", "extra"}).exitCode, 2);
    EXPECT_EQ(RunCli({"titles", "--data-dir"}).exitCode, 2);
}

}  // namespace
}  // namespace tarvox
