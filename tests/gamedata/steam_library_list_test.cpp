/*
 * Checks the Steam library list reader on two levels. A table of texts goes straight to
 * ParseSteamLibraryList, and each row fixes the result, the folders and a piece of the error
 * message. A second test goes through files in a scratch folder to ReadSteamLibraryList, where a
 * missing file, malformed text and excess size each have their own outcome.
 */
#include "gamedata/steam_library_list.h"

#include <gtest/gtest.h>

#include "gamedata/pack_test_support.h"

namespace tarvox {
namespace {

struct ListCase {
    const char* name;
    std::string text;
    bool ok;
    // Compared on failure too, so a row whose ok is false also fixes what is left in the output:
    // "ends inside a block" keeps /mnt/a, which was read before the text broke off.
    std::vector<std::string> folders;
    const char* inError = "";
};

TEST(SteamLibraryList, ReadsEveryLibraryPath) {
    const ListCase cases[] = {
        {"current layout",
         "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/me/.local/share/Steam\"\n\t\t\"label\"\t\"\"\n"
         "\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\"1234\"\n\t\t}\n\t}\n\t\"1\"\n\t{\n\t\t\"PATH\"\t\"/mnt/games/Steam "
         "Library\"\n"
         "\t}\n}\n",
         true,
         {"/home/me/.local/share/Steam", "/mnt/games/Steam Library"}},
        {"older layout, numbered values",
         "\"LibraryFolders\" { \"TimeNextStatsReport\" \"1\" \"ContentStatsID\" \"-5\" \"1\" \"/mnt/a\" \"2\" "
         "\"/mnt/b\" }",
         true,
         {"/mnt/a", "/mnt/b"}},
        {"escapes and comments",
         "// written by hand\n\"libraryfolders\" { \"0\" { \"path\" \"/mnt/q\\\"x\\\\y\" } }",
         true,
         {"/mnt/q\"x\\y"}},
        // A "path" deeper down (an app's own block) is no library.
        {"nested path is not a library", "\"libraryfolders\" { \"0\" { \"apps\" { \"path\" \"/no\" } } }", true, {}},
        {"empty text", "", true, {}},
        {"unterminated text", "\"libraryfolders\" { \"0\" { \"path\" \"/mnt/a", false, {}, "unterminated"},
        {"stray close", "\"a\" \"b\" }", false, {}, "never opened"},
        {"ends inside a block", "\"libraryfolders\" { \"0\" { \"path\" \"/mnt/a\" }", false, {"/mnt/a"}, "ends inside"},
        {"key without value", "\"libraryfolders\" { \"0\" }", false, {}, "no value"},
        {"block without name", "{ }", false, {}, "without a name"},
        {"too deep",
         std::string("\"a\" { ") +
             [] {
                 // Together with the outer "a" this opens 41 blocks and closes none, so the depth
                 // error has to come before the one for text that ends inside a block.
                 std::string deep;
                 for (int i = 0; i < 40; ++i) deep += "\"k\" { ";
                 return deep;
             }(),
         false,
         {},
         "too deep"},
    };
    for (const ListCase& c : cases) {
        std::vector<std::string> folders;
        std::string error;
        EXPECT_EQ(ParseSteamLibraryList(c.text.data(), c.text.size(), folders, error), c.ok) << c.name << ": " << error;
        EXPECT_EQ(folders, c.folders) << c.name;
        EXPECT_NE(error.find(c.inError), std::string::npos) << c.name << ": " << error;
    }
}

TEST(SteamLibraryList, ReadsTheFileAndRefusesHugeOnes) {
    packtest::ScratchFolder folder;
    std::vector<std::string> folders;
    std::string error;
    // A missing file counts as success with no folders, not as an error.
    EXPECT_TRUE(ReadSteamLibraryList((folder.Path() + "/missing.vdf").c_str(), folders, error));
    EXPECT_TRUE(folders.empty());

    packtest::WriteFileBytes(folder.File("list.vdf"), "\"libraryfolders\" { \"0\" { \"path\" \"/mnt/x\" } }");
    ASSERT_TRUE(ReadSteamLibraryList(folder.File("list.vdf").c_str(), folders, error)) << error;
    EXPECT_EQ(folders, std::vector<std::string>{"/mnt/x"});

    packtest::WriteFileBytes(folder.File("bad.vdf"), "\"libraryfolders\" {");
    EXPECT_FALSE(ReadSteamLibraryList(folder.File("bad.vdf").c_str(), folders, error));
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // detail after it open.
    EXPECT_EQ(error.rfind("is malformed: ", 0), 0u) << error;

    // 4 << 20 is 4194304, so this file is one byte over the limit.
    packtest::WriteFileBytes(folder.File("huge.vdf"), std::string((4u << 20) + 1, ' '));
    EXPECT_FALSE(ReadSteamLibraryList(folder.File("huge.vdf").c_str(), folders, error));
    EXPECT_EQ(error, "is larger than 4 MiB");
}

}  // namespace
}  // namespace tarvox
