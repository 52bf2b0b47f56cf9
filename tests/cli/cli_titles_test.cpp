#include <filesystem>
#include <gtest/gtest.h>

#include "cli/cli_listing_fixture.h"
#include "cli/cli_process.h"
#include "gamedata/pack_test_support.h"

namespace tarvox {
namespace {

using clitest::Lines;
using clitest::RunCli;

void Digest(const packtest::ScratchFolder& home, const char* maker, const char* title, const std::string& content) {
    const std::filesystem::path folder = std::filesystem::path(home.Path()) / maker / "Digests";
    std::filesystem::create_directories(folder);
    packtest::WriteFileBytes((folder / (std::string(title) + ".loc")).string(), content);
}

TEST(CliTitles, PrintsDiscoveryLines) {
    packtest::ScratchFolder home;
    Digest(home, "Keldor", "Skarn-Thornlake", "D:/Games//Thornlake/");
    Digest(home, "Keldor", "Corvane", "C:\\Keldor\\Corvane");
    Digest(home, "Brannoch", "Corvane", "C:\\Brannoch\\Corvane");
    const auto result = RunCli({"titles"}, {"XDG_DATA_HOME=" + home.Path()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Lines(result.out), (std::vector<std::string>{"Found game \"Corvane\" at C:\\Brannoch\\Corvane",
                                                           "Found game \"Skarn-Thornlake\" at D:\\Games\\Thornlake"}));
}

TEST(CliTitles, NothingInstalledPrintsNothing) {
    packtest::ScratchFolder home;
    const auto result = RunCli({"titles"}, {"XDG_DATA_HOME=" + home.Path()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
}

// Every command that takes --assets DIR also takes --title NAME for the installed title's assets.
TEST(CliTitles, TitleOptionOpensTheInstalledAssets) {
    clitest::InstalledTitle title;
    const auto entries = RunCli({"entries", "--title", "Skarn Test"}, {title.DataHome()});
    ASSERT_EQ(entries.exitCode, 0) << entries.err;
    EXPECT_EQ(Lines(entries.out).front().substr(0, 18), "materials_3.xml\t0\t");
    const auto unknown = RunCli({"entries", "--title", "Skarn"}, {title.DataHome()});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("\"Skarn\" is not installed"), std::string::npos) << unknown.err;
}

TEST(CliTitles, Usage) { EXPECT_EQ(RunCli({"titles", "extra"}).exitCode, 2); }

}  // namespace
}  // namespace tarvox
