#include "gamedata/windows_path_map.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "gamedata/pack_test_support.h"
#include "platform/platform.h"

namespace tarvox {
namespace {

namespace fs = std::filesystem;

// A prefix with drive_c\Games\Corvane, c: linked relatively, e: absolutely (to a folder
// outside), Z: in upper case to the root, and no d:.
class WindowsPathMap : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::path(scratch_.Path());
        prefix_ = root_ / "pfx";
        fs::create_directories(prefix_ / "drive_c" / "Games" / "Corvane");
        fs::create_directories(prefix_ / "dosdevices");
        fs::create_directories(root_ / "media" / "Library" / "Skarn");
        fs::create_directory_symlink("../drive_c", prefix_ / "dosdevices" / "c:");
        fs::create_directory_symlink(root_ / "media", prefix_ / "dosdevices" / "e:");
        fs::create_directory_symlink("/", prefix_ / "dosdevices" / "Z:");
    }
    std::string Prefix() const { return FromSystemPath(prefix_.string()); }
    std::string Program(const fs::path& path) const { return FromSystemPath(path.string()); }

    packtest::ScratchFolder scratch_;
    fs::path root_, prefix_;
};

TEST_F(WindowsPathMap, MapsDrivesThroughTheirLinks) {
    const std::string scratchOnZ = "Z:" + Program(root_);
    struct Case {
        std::string windows;
        fs::path native;
    };
    const Case cases[] = {
        {"C:\\Games\\Corvane", prefix_ / "drive_c" / "Games" / "Corvane"},
        {"c:\\GAMES\\corvane", prefix_ / "drive_c" / "Games" / "Corvane"},  // the folder's own case is shown
        {"C:", prefix_ / "drive_c"},
        {"e:\\library\\SKARN", root_ / "media" / "Library" / "Skarn"},
        {scratchOnZ + "\\pfx\\DRIVE_C\\games", prefix_ / "drive_c" / "Games"},
        // From the first name that matches nothing, the rest stays as written.
        {"C:\\games\\Missing\\Sub", prefix_ / "drive_c" / "Games" / "Missing" / "Sub"},
        // A trailing line end is part of the last name, which then matches nothing.
        {"C:\\Games\\Corvane\r\n", prefix_ / "drive_c" / "Games" / "Corvane\r\n"},
    };
    for (const Case& c : cases) {
        std::string native, reason;
        ASSERT_TRUE(MapWindowsPath(Prefix(), c.windows, native, reason)) << c.windows << ": " << reason;
        EXPECT_EQ(native, Program(c.native)) << c.windows;
    }
    std::string native, reason;
    ASSERT_TRUE(MapWindowsPath(Prefix(), "Z:", native, reason));
    EXPECT_EQ(native, "\\");
}

TEST_F(WindowsPathMap, RefusesWhatNamesNoMappedDrive) {
    const struct {
        const char* windows;
        const char* reason;
    } cases[] = {
        {"D:\\Games\\Corvane", "drive D: is not mapped in the prefix"},
        {"d:", "drive D: is not mapped in the prefix"},
        {"\\server\\share\\Corvane", "it is not a full path with a drive letter"},
        {"Games\\Corvane", "it is not a full path with a drive letter"},
        {"C:Games", "it is not a full path with a drive letter"},
        {"", "it is not a full path with a drive letter"},
        {"1:\\x", "it is not a full path with a drive letter"},
    };
    for (const auto& c : cases) {
        std::string native = "untouched", reason;
        EXPECT_FALSE(MapWindowsPath(Prefix(), c.windows, native, reason)) << c.windows;
        EXPECT_EQ(reason, c.reason) << c.windows;
        EXPECT_EQ(native, "untouched");
    }
}

TEST_F(WindowsPathMap, APrefixWithoutItsCLinkStillHasDriveC) {
    fs::remove(prefix_ / "dosdevices" / "c:");
    std::string native, reason;
    ASSERT_TRUE(MapWindowsPath(Prefix(), "C:\\games", native, reason)) << reason;
    EXPECT_EQ(native, Program(prefix_ / "drive_c" / "Games"));
    fs::remove_all(prefix_ / "dosdevices");
    EXPECT_TRUE(MapWindowsPath(Prefix(), "C:\\games", native, reason)) << reason;
    EXPECT_FALSE(MapWindowsPath(Prefix(), "Z:\\tmp", native, reason));
}

// A digest may hold any number of names; past the first that matches nothing they are taken
// in one piece, so a long one costs what its length does.
TEST_F(WindowsPathMap, ALongPathIsTakenWhole) {
    std::string windows = "C:\\games", expected = Program(prefix_ / "drive_c" / "Games");
    for (int i = 0; i < 200000; ++i) {
        windows += "\\x";
        expected += "\\x";
    }
    std::string native, reason;
    ASSERT_TRUE(MapWindowsPath(Prefix(), windows, native, reason)) << reason;
    EXPECT_EQ(native, expected);
}

TEST_F(WindowsPathMap, ResolveNoCasePrefersTheExactName) {
    fs::create_directories(prefix_ / "drive_c" / "games");  // both "Games" and "games" exist
    fs::create_directories(prefix_ / "drive_c" / "GAMES");
    const std::string driveC = Program(prefix_ / "drive_c");
    EXPECT_EQ(ResolveNoCase(driveC, "games"), driveC + "\\games");
    EXPECT_EQ(ResolveNoCase(driveC, "Games\\corvane"), driveC + "\\Games\\Corvane");
    // Several spellings and none exact: the first in byte order.
    EXPECT_EQ(ResolveNoCase(driveC, "gAmEs"), driveC + "\\GAMES");
    EXPECT_EQ(ResolveNoCase(driveC, ""), driveC);
    EXPECT_EQ(ResolveNoCase(driveC, "\\a\\\\b\\"), driveC + "\\a\\b");
}

}  // namespace
}  // namespace tarvox
