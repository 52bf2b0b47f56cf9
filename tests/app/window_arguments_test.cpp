/*
 * Checks through a table of command lines how the window program's arguments are split: its own
 * options become fields, and the rest is passed on in order. Each case builds an argv, parses it,
 * and compares either the error text or the parsed fields. Near misses such as --data-directory
 * must be left untouched.
 */
#include "app/window_arguments.h"

#include <gtest/gtest.h>

namespace tarvox {
namespace {

struct ArgumentCase {
    std::vector<std::string> words;  // after the program name
    bool ok;
    std::vector<std::string> dataFolders;
    std::vector<std::string> remaining;  // after the program name
    bool version = false;
    bool help = false;
};

TEST(WindowArguments, TakesItsOwnOptionsAndLeavesTheRest) {
    const ArgumentCase cases[] = {
        {{}, true, {}, {}},
        {{"--data-dir", "/a", "--data-dir=/b c", "-platform", "xcb"}, true, {"/a", "/b c"}, {"-platform", "xcb"}},
        {{"--version"}, true, {}, {}, true},
        {{"-h", "--style", "fusion"}, true, {}, {"--style", "fusion"}, false, true},
        {{"--data-dir"}, false, {}, {}},
        {{"--data-dir", ""}, false, {}, {}},
        {{"--data-dir="}, false, {}, {}},
        {{"--data-directory", "/x"}, true, {}, {"--data-directory", "/x"}},
    };
    for (const ArgumentCase& c : cases) {
        std::vector<std::string> words = {"tarvox"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        std::vector<char*> argv;
        // The pointers refer into `words`, which must not change or grow until the checks are
        // done.
        for (std::string& word : words) argv.push_back(word.data());
        WindowArguments parsed;
        std::string error;
        ASSERT_EQ(ParseWindowArguments(static_cast<int>(argv.size()), argv.data(), parsed, error), c.ok)
            << ::testing::PrintToString(c.words);
        if (!c.ok) {
            EXPECT_EQ(error, "--data-dir needs a folder");
            continue;
        }
        EXPECT_EQ(parsed.dataFolders, c.dataFolders);
        EXPECT_EQ(parsed.showVersion, c.version);
        EXPECT_EQ(parsed.showHelp, c.help);
        // For {"-platform", "xcb"} that makes 4 entries: "tarvox", the two words and the null, the
        // shape of an ordinary argv.
        ASSERT_EQ(parsed.remaining.size(), c.remaining.size() + 2);  // the program name, the closing null
        EXPECT_STREQ(parsed.remaining[0], "tarvox");
        // The shift by one skips the program name; comparing with a std::string compares the text,
        // not the pointers.
        for (std::size_t i = 0; i < c.remaining.size(); ++i) EXPECT_EQ(parsed.remaining[i + 1], c.remaining[i]);
        EXPECT_EQ(parsed.remaining.back(), nullptr);
    }
}

}  // namespace
}  // namespace tarvox
