/*
 * Runs the CLI's actors command on a small installed title and checks the listing on stdout apart
 * from the load messages on stderr. The title is reached either by its assets folder or by its
 * name, which needs the data folder passed in the environment. Each test builds its own title, and
 * that object must outlive the runs because it holds the files.
 */
#include <gtest/gtest.h>

#include "cli/cli_listing_fixture.h"
#include "cli/cli_process.h"

namespace tarvox {
namespace {

using clitest::Lines;
using clitest::RunCli;

// The four actors are spread over two packs and stored in another order, so the listing has to
// merge and sort them. The networks and the material file in the same packs must not appear.
TEST(CliActors, ListsActorsInSortedOrderWithTheLoadOnStderr) {
    clitest::InstalledTitle title;
    const auto result = RunCli({"actors", "--assets", title.Assets()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Lines(result.out),
              (std::vector<std::string>{"Archer.adr", "HEADGEAR.adr", "Soldier_Head.adr", "tank.adr"}));
    EXPECT_EQ(Lines(result.err),
              (std::vector<std::string>{"Initializing game data for " + title.Assets(),
                                        "Loaded assets for " + title.Assets(), "Loaded materials_3.xml."}));
}

TEST(CliActors, SearchFiltersForTheTextAnywhere) {
    clitest::InstalledTitle title;
    struct Case {
        std::string text;
        std::vector<std::string> expected;
    };
    // "head" finds HEADGEAR at the start and Soldier_Head in the middle, whatever the case, but
    // not Headless.mrn, which is no actor. No match is still a success with empty output, and an
    // empty text lists everything.
    const Case cases[] = {
        {"head", {"HEADGEAR.adr", "Soldier_Head.adr"}},
        {"TANK", {"tank.adr"}},
        {"nothing", {}},
        {"", {"Archer.adr", "HEADGEAR.adr", "Soldier_Head.adr", "tank.adr"}},
    };
    for (const Case& c : cases) {
        const auto result = RunCli({"actors", "--assets", title.Assets(), c.text});
        ASSERT_EQ(result.exitCode, 0) << c.text << result.err;
        EXPECT_EQ(Lines(result.out), c.expected) << c.text;
        if (!c.text.empty()) {
            EXPECT_NE(result.err.find("Search = " + c.text + "\n"), std::string::npos) << result.err;
        }
    }
}

// The name is given in lower case and still finds "Skarn Test". DataHome() points discovery at the
// digest of the fixture instead of the user's own data folder.
TEST(CliActors, ByTitleName) {
    clitest::InstalledTitle title;
    const auto result = RunCli({"actors", "--title", "skarn test", "head"}, {title.DataHome()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Lines(result.out), (std::vector<std::string>{"HEADGEAR.adr", "Soldier_Head.adr"}));
    // Discovery's line, then the load's, as the window's log shows them.
    const auto err = Lines(result.err);
    // Stops the test here if lines are missing, since err[0] and err[1] are read next.
    ASSERT_GE(err.size(), 2u);
    EXPECT_EQ(err[0].rfind("Found game \"Skarn Test\" at ", 0), 0u) << err[0];
    EXPECT_EQ(err[1], "Initializing game data for Skarn Test");
}

TEST(CliActors, FailuresAndUsage) {
    clitest::InstalledTitle title;
    packtest::ScratchFolder empty;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string inErr;
    };
    // The first two cases run the same command, each looking for a different message in its
    // stderr. "Skarn" is a title the CLI knows but finds no install for, while "No Such Title"
    // isn't known at all.
    const Case cases[] = {
        {{"actors", "--assets", empty.Path()}, 1, "Failed to read materials_3.xml."},
        {{"actors", "--assets", empty.Path()}, 1, empty.Path() + " did not load"},
        {{"actors", "--assets", empty.Path() + "/missing"}, 1, "no such folder"},
        {{"actors", "--title", "Skarn"}, 1, "not installed"},
        {{"actors", "--title", "No Such Title"}, 1, "not a title"},
        {{"actors"}, 2, "--assets"},
        {{"actors", "--assets", title.Assets(), "--title", "Skarn Test"}, 2, "not both"},
        {{"actors", "--assets", title.Assets(), "a", "b"}, 2, "at most one"},
    };
    for (const Case& c : cases) {
        const auto result = RunCli(c.args, {title.DataHome()});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args.back();
        EXPECT_NE(result.err.find(c.inErr), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "") << c.args.back();
    }
}

}  // namespace
}  // namespace tarvox
