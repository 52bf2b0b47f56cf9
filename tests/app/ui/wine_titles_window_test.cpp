// The window finds the titles of Wine prefixes and named data folders as the command-line tool
// does, and the program takes --data-dir, --version and --help.
#include <QComboBox>
#include <QListView>
#include <QListWidget>
#include <gtest/gtest.h>
#include <memory>

#include "app/log.h"
#include "app/ui/main_dialog.h"
#include "app/ui/ui_test_support.h"
#include "cli/cli_process.h"
#include "gamedata/fake_home.h"
#include "gamedata/gamedata.h"

namespace tarvox {
namespace {

// Three prefixes reach the search in three ways: the home's .wine, a folder given as --data-dir
// would give it, and one listed in the environment. The layouts differ only in their title, which
// is why the install paths expected below all end in Games/Corvane.
TEST(WineTitlesWindow, ListsAndLoadsTitlesOfPrefixesAndDataFolders) {
    hometest::FakeHome home;
    home.Prefix(home.InHome(".wine"), {});
    titlegen::DemoPrefixLayout skarn;
    skarn.title = "Skarn";
    home.Prefix(home.InRoot("given"), skarn);
    titlegen::DemoPrefixLayout thornlake = skarn;
    thornlake.title = "Skarn-Thornlake";
    home.Prefix(home.InRoot("listed"), thornlake);

    GameData data;
    // Declared before the dialog, as `data` is, because the dialog's factory holds a reference to
    // it and it must outlive the dialog.
    uitest::FakeRenderWindow preview;
    MainDialog dialog(data, uitest::FakePreviewFactory(preview));
    dialog.show();
    {
        // What the program does with its --data-dir folders and the environment.
        hometest::ScopedDiscoveryEnvironment environment(home, std::nullopt, home.InRoot("listed"));
        // The search folders are worked out while the scoped environment is in force; after this
        // block the test no longer depends on it.
        ASSERT_TRUE(dialog.Initialize(ListSearchFolders(DiscoverySettingsFromEnvironment({home.InRoot("given")}))));
    }
    // Initialize leaves a load job running, so the lists and `data` are read only once the job has
    // ended.
    ASSERT_TRUE(uitest::WaitUntil([&dialog] { return !dialog.JobRunning(); }));

    QComboBox* titles = dialog.findChild<QComboBox*>("titleBox");
    ASSERT_NE(titles, nullptr);
    EXPECT_EQ(uitest::ListLines(titles->model()), (std::vector<std::string>{"Corvane", "Skarn", "Skarn-Thornlake"}));
    const std::vector<std::string> log = uitest::LogLines(dialog.findChild<QListWidget*>("logList"));
    ASSERT_GE(log.size(), 3u);
    // The log lines come in the same order as the titles in the box, so each index here matches a
    // row above.
    EXPECT_EQ(log[0], "Found game \"Corvane\" at " + home.InHome(".wine/drive_c/Games/Corvane") + " (Wine prefix " +
                          home.InHome(".wine") + ")");
    EXPECT_EQ(log[1], "Found game \"Skarn\" at " + home.InRoot("given/drive_c/Games/Corvane") + " (Wine prefix " +
                          home.InRoot("given") + ")");
    EXPECT_EQ(log[2], "Found game \"Skarn-Thornlake\" at " + home.InRoot("listed/drive_c/Games/Corvane") +
                          " (Wine prefix " + home.InRoot("listed") + ")");
    // The first title was loaded without anyone selecting it.
    EXPECT_EQ(data.currentTitle, 0);
    EXPECT_EQ(
        uitest::ListLines(dialog.findChild<QListView*>("actorList")->model()),
        (std::vector<std::string>{"Guard.adr", "Hero.adr", "Hero_Crimson.adr", "Lantern.adr", "Supply_Crate.adr"}));

    // Switching to a title found in a named prefix loads it from there.
    dialog.SwitchTitle(6);
    ASSERT_TRUE(uitest::WaitUntil([&dialog] { return !dialog.JobRunning(); }));
    // The number is the title's index, not its row: "Skarn-Thornlake" is the third line of the box
    // but has index 6.
    EXPECT_EQ(data.currentTitle, 6);
    EXPECT_TRUE(data.ready);
}

// Runs the real program in a process of its own and checks its exit code and both output streams.
TEST(WineTitlesWindow, ProgramOptions) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        // Compared with the start of the output only, so the usage text may go on after its first
        // words. An empty string matches whatever was printed.
        std::string outStart;
        // Looked for anywhere in the error output; an empty string is found in any text, so the
        // --version and --help cases check nothing there.
        std::string inErr;
    };
    const Case cases[] = {
        {{"--version"}, 0, "tarvox " TARVOX_TEST_VERSION "\n", ""},
        {{"--help"}, 0, "usage: tarvox [--data-dir DIR]...", ""},
        {{"--data-dir"}, 2, "", "tarvox: --data-dir needs a folder"},
    };
    for (const Case& c : cases) {
        const clitest::CliResult result = clitest::RunProgram("tarvox", c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << ::testing::PrintToString(c.args) << result.err;
        // substr stops at the end of a shorter output, so missing text fails the comparison
        // instead of throwing.
        EXPECT_EQ(result.out.substr(0, c.outStart.size()), c.outStart);
        EXPECT_NE(result.err.find(c.inErr), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace tarvox
