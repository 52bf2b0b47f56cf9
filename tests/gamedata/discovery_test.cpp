/*
 * Runs title discovery against digest files written into scratch folders and compares what it
 * reports. The fixture's Digest writes a .loc file into a maker's Digests folder below known_,
 * Discover searches that folder with a title box and a logger that appends to log_, and the cases
 * then check the box, the log and the TitleDiscovery result together. Digests have to be on disk
 * before Discover is called. One case goes through environment variables instead, and the closing
 * tests check the whole-file reader and the title table without the fixture.
 */
#include "gamedata/discovery.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "gamedata/fake_home.h"
#include "gamedata/pack_test_support.h"
#include "platform/platform.h"

namespace tarvox {
namespace {

// Takes titles until room is used up, then refuses by returning false without storing anything,
// which lets a test stop discovery early. With a capacity of 1 the second AddTitle is refused.
struct RecordingTitleBox final : ITitleBox {
    explicit RecordingTitleBox(std::size_t capacity = 100) : room(capacity) {}
    bool AddTitle(const char* title, int index) override {
        if (items.size() >= room) return false;
        items.emplace_back(title, index);
        return true;
    }
    std::size_t room;
    std::vector<std::pair<std::string, int>> items;
};

class Discovery : public ::testing::Test {
  protected:
    void Digest(const char* maker, const char* title, const std::string& content) {
        const std::filesystem::path folder = std::filesystem::path(known_.Path()) / maker / "Digests";
        // An output stream does not create parent folders, so they are made first; folders that
        // already exist are no error, which lets one maker hold several digests.
        std::filesystem::create_directories(folder);
        packtest::WriteFileBytes((folder / (std::string(title) + ".loc")).string(), content);
    }
    bool Discover(ITitleBox* box) {
        return DiscoverTitles(known_.Path().c_str(), discovery_, box,
                              [this](const std::string& line) { log_.push_back(line); });
    }

    packtest::ScratchFolder known_;
    TitleDiscovery discovery_;
    RecordingTitleBox box_;
    std::vector<std::string> log_;
};

// The digests are written with index 6 before index 4 and under different makers, so the expected
// order can only come from the table, not from the disk or the maker.
TEST_F(Discovery, FindsTitlesInTableOrder) {
    Digest("Keldor", "Skarn-Thornlake", "D:/Games//Thornlake/");
    Digest("Brannoch", "Skarn", "D:\\Games\\Skarn");
    ASSERT_TRUE(Discover(&box_));
    EXPECT_EQ(box_.items, (std::vector<std::pair<std::string, int>>{{"Skarn", 4}, {"Skarn-Thornlake", 6}}));
    // The install folder is shown in the system's form, then where its digest was found.
    const std::string where = " (user data folder " + known_.Path() + ")";
    EXPECT_EQ(log_, (std::vector<std::string>{"Found game \"Skarn\" at D:/Games/Skarn" + where,
                                              "Found game \"Skarn-Thornlake\" at D:/Games/Thornlake" + where}));
    EXPECT_EQ(discovery_.titleToLoad, 4);
    // The digest text "D:/Games//Thornlake/" is stored with backslashes, the doubled slash
    // collapsed and the trailing one dropped.
    EXPECT_STREQ(discovery_.installFolders[6].Text(), "D:\\Games\\Thornlake");
    for (int i : {0, 1, 2, 3, 5, 7}) EXPECT_TRUE(discovery_.installFolders[i].Empty()) << i;
}

// Both makers hold a digest for the same title. The folder from Brannoch, the second maker folder,
// is kept, and the title is logged once rather than once per maker.
TEST_F(Discovery, SecondMakerFolderWins) {
    Digest("Keldor", "Corvane", "C:\\From\\Keldor");
    Digest("Brannoch", "Corvane", "C:\\From\\Brannoch");
    ASSERT_TRUE(Discover(&box_));
    EXPECT_STREQ(discovery_.installFolders[0].Text(), "C:\\From\\Brannoch");
    EXPECT_EQ(log_.size(), 1u);
}

TEST_F(Discovery, DigestContentIsTakenWhole) {
    struct Case {
        const char* title;
        std::string content;
        const char* folder;
    };
    // A trailing line break stays part of the folder, and an empty digest still counts as a found
    // title. The last content needs its explicit length of 9, because a plain literal would end at
    // the embedded NUL; Text() then shows only the part before it.
    const Case cases[] = {
        {"Corvane", "D:/Games//Skarn/", "D:\\Games\\Skarn"},
        {"Corvane Test", "E:\\Install\r\n", "E:\\Install\r\n"},
        {"Brightholm Beta", "", ""},
        {"Skarn Test", std::string("F:\\A\0junk", 9), "F:\\A"},
    };
    for (const Case& c : cases) Digest("Keldor", c.title, c.content);
    ASSERT_TRUE(Discover(&box_));
    ASSERT_EQ(box_.items.size(), 4u);
    for (const Case& c : cases) {
        const int index = FindGameTitle(c.title);
        EXPECT_STREQ(discovery_.installFolders[index].Text(), c.folder) << c.title;
    }
    // The log follows the title table, so these positions are table order. An empty folder leaves
    // two spaces after "at".
    EXPECT_EQ(log_[2], "Found game \"Brightholm Beta\" at  (user data folder " + known_.Path() + ")");
    EXPECT_EQ(log_[1], "Found game \"Corvane Test\" at E:/Install\r\n (user data folder " + known_.Path() + ")");
}

TEST_F(Discovery, NothingFound) {
    ASSERT_TRUE(Discover(&box_));
    EXPECT_TRUE(box_.items.empty());
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(discovery_.titleToLoad, -1);
}

// Corvane fills the only place, so Skarn at index 4 is refused. Its folder is already stored by
// then, while Skarn Test at index 5 stays empty. The call still returns true, but titleToLoad
// stays -1 although one title was accepted.
TEST_F(Discovery, FullTitleBoxEndsDiscoveryAtOnce) {
    Digest("Keldor", "Corvane", "A");
    Digest("Keldor", "Skarn", "B");
    Digest("Keldor", "Skarn Test", "C");
    RecordingTitleBox small(1);
    ASSERT_TRUE(Discover(&small));
    EXPECT_EQ(small.items.size(), 1u);
    // The title the box refused was found and logged; the ones after it were not searched.
    EXPECT_EQ(log_.size(), 2u);
    EXPECT_STREQ(discovery_.installFolders[4].Text(), "B");
    EXPECT_TRUE(discovery_.installFolders[5].Empty());
    EXPECT_EQ(discovery_.titleToLoad, -1);
}

TEST_F(Discovery, MakerFoldersAndMissingPieces) {
    Digest("Keldor", "Corvane", "A");
    ASSERT_TRUE(Discover(nullptr));  // without a title box nothing is searched
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(discovery_.installFolders[0].Empty());

    TitleDiscovery other;
    // Even without a title box the maker folders are worked out, with slashes turned and the
    // doubled and trailing ones removed.
    ASSERT_TRUE(DiscoverTitles("/data//user/", other, nullptr, nullptr));
    EXPECT_STREQ(other.firstMakerFolder.Text(), "\\data\\user\\Keldor");
    EXPECT_STREQ(other.secondMakerFolder.Text(), "\\data\\user\\Brannoch");
    // An empty or null folder is a failure, unlike a search that finds nothing, which succeeds.
    EXPECT_FALSE(DiscoverTitles("", other, &box_, nullptr));
    EXPECT_FALSE(DiscoverTitles(nullptr, other, &box_, nullptr));
    EXPECT_TRUE(box_.items.empty());
}

TEST_F(Discovery, UsesTheUserDataFolder) {
    Digest("Brannoch", "Ulvermoor Brightholm", "G:\\Ulvermoor");
    packtest::ScratchFolder emptyHome;
    bool ok = false;
    {
        // HOME points at an empty folder and the two optional variables are unset, so nothing from
        // the machine running the test can be found. The block puts the old values back before the
        // results are checked.
        hometest::ScopedVariable dataHome("XDG_DATA_HOME", known_.Path());
        hometest::ScopedVariable home("HOME", emptyHome.Path());
        hometest::ScopedVariable prefix("WINEPREFIX", std::nullopt);
        hometest::ScopedVariable dataDirs("TARVOX_DATA_DIRS", std::nullopt);
        ok = DiscoverInstalledTitles(discovery_, &box_, nullptr);
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(discovery_.titleToLoad, 3);
    EXPECT_STREQ(discovery_.installFolders[3].Text(), "G:\\Ulvermoor");
    EXPECT_EQ(discovery_.foundIn[3].kind, SearchFolderKind::UserData);
    EXPECT_EQ(discovery_.digestFiles[3], FromSystemPath(known_.Path() + "/Brannoch/Digests/Ulvermoor Brightholm.loc"));
}

TEST(ReadWholeFile, ReadsEveryByteOrNothing) {
    packtest::ScratchFolder folder;
    // The explicit length keeps the NUL in the middle; without it the string would end after "ab".
    const std::string bytes("ab\0cd\n", 6);
    packtest::WriteFileBytes(folder.File("f.loc"), bytes);
    CStringBufferA text;
    ASSERT_TRUE(ReadWholeFile(folder.File("f.loc").c_str(), text));
    EXPECT_EQ(text.Length(), 6u);
    EXPECT_EQ(std::string(text.Text(), 6), bytes);
    EXPECT_EQ(text.Text()[6], '\0');

    packtest::WriteFileBytes(folder.File("empty.loc"), "");
    ASSERT_TRUE(ReadWholeFile(folder.File("empty.loc").c_str(), text));
    EXPECT_TRUE(text.Empty());

    // The buffer holds text beforehand so that the check can tell a cleared buffer from one left
    // untouched by the failed read.
    text.Assign("stale");
    EXPECT_FALSE(ReadWholeFile(folder.File("missing.loc").c_str(), text));
    EXPECT_TRUE(text.Empty());
    EXPECT_FALSE(ReadWholeFile(folder.Path().c_str(), text));  // a folder is no file
    EXPECT_FALSE(ReadWholeFile(nullptr, text));
}

// The table holds eight titles, 0 to 7, and ends with a null pointer. Lookup ignores case but
// needs the whole name: "Skar" finds nothing, and "Skarn" gives 4 rather than a longer title.
TEST(GameTitles, TableAndLookup) {
    EXPECT_STREQ(GameTitleTable[0], "Corvane");
    EXPECT_STREQ(GameTitleTable[7], "Skarn-Thornlake Test");
    EXPECT_EQ(GameTitleTable[8], nullptr);
    EXPECT_EQ(FindGameTitle("skarn-thornlake"), 6);
    EXPECT_EQ(FindGameTitle("Skarn"), 4);
    EXPECT_EQ(FindGameTitle("Skar"), -1);
    EXPECT_EQ(FindGameTitle(nullptr), -1);
}

}  // namespace
}  // namespace tarvox
