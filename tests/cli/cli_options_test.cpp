// The option rules every command shares: an option a command does not know is bad usage,
// whatever the command, so a mistyped flag never passes unnoticed.
#include <gtest/gtest.h>

#include "cli/cli_process.h"

namespace tarvox::clitest {
namespace {

// The asset folders named here do not exist. A missing folder would end with exit code 1, so the
// expected 2 shows that options are checked before any data is opened.
TEST(CliOptions, UnknownOptionsAreBadUsage) {
    struct Case {
        std::vector<std::string> args;
        std::string told;
    };
    // Besides unknown long and short options, the cases cover an option whose value is missing at
    // the end of the line and a flag given a value with "=".
    const std::vector<Case> cases = {
        {{"rigs", "--bogus", "--assets", "/nonexistent"}, "rigs has no option --bogus"},
        {{"entries", "-x", "--assets", "/nonexistent"}, "entries has no option -x"},
        {{"titles", "--force"}, "titles has no option --force"},
        {{"convert", "A.adr", "-o", "/nonexistent/a.fbx", "--forse", "--assets", "/nonexistent"},
         "convert has no option --forse"},
        {{"actors", "--assets"}, "option --assets needs a value"},
        {{"convert", "--all=yes", "-o", "/nonexistent", "--assets", "/nonexistent"}, "option --all takes no value"},
    };
    for (const Case& c : cases) {
        const CliResult result = RunCli(c.args);
        EXPECT_EQ(result.exitCode, 2) << ::testing::PrintToString(c.args);
        EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err;
        // Complaints belong on stderr, so that a script reading stdout gets nothing to mistake for
        // a result.
        EXPECT_TRUE(result.out.empty()) << result.out;
    }
}

TEST(CliOptions, HelpIsAlwaysKnown) {
    // Without --help this command line would be bad usage, as entries needs --assets or --title;
    // help is answered first, on stdout and with exit code 0.
    const CliResult result = RunCli({"entries", "--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("usage: tarvox-cli entries"), std::string::npos) << result.out;
}

TEST(CliOptions, HelpForOneCommandAndTheVersion) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;  // the whole of stdout, or its start when it ends in "..."
        std::string inErr;
    };
    const std::vector<Case> cases = {
        {{"help", "titles"}, 0, "usage: tarvox-cli titles [--data-dir DIR]...", ""},
        {{"--help", "convert"}, 0, "usage: tarvox-cli convert", ""},
        {{"help", "nosuch"}, 2, "", "unknown command \"nosuch\""},
        {{"help", "titles", "actors"}, 2, "", "help takes at most one command"},
        {{"help"}, 0, "usage: tarvox-cli COMMAND [ARGS...]", ""},
        {{"--version"}, 0, "tarvox-cli " TARVOX_TEST_VERSION "\n", ""},
    };
    for (const Case& c : cases) {
        const CliResult result = RunCli(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << ::testing::PrintToString(c.args);
        // Compares just the first `c.out.size()` characters in every case, so longer output passes
        // and an empty `out` accepts any stdout.
        EXPECT_EQ(result.out.substr(0, c.out.size()), c.out) << ::testing::PrintToString(c.args);
        // An empty `inErr` is found at position 0 of any text and therefore checks nothing.
        EXPECT_NE(result.err.find(c.inErr), std::string::npos) << result.err;
    }
    // One command's help is that command's line alone.
    const CliResult one = RunCli({"help", "actors"});
    EXPECT_EQ(one.out.find("titles"), std::string::npos) << one.out;
}

}  // namespace
}  // namespace tarvox::clitest
