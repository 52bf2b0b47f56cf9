/*
 * Runs the built tool's rigs command and checks the catalog of skeletons it prints as JSON. The
 * tests take their assets from a prepared title, from a pack written on the spot, and from an
 * empty folder, and look at stdout and the exit code of the separate process. A catalog is
 * expected only when the load succeeds.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/cli_listing_fixture.h"
#include "cli/cli_process.h"

namespace tarvox {
namespace {

TEST(CliRigs, PrintsTheCatalogInIndexOrder) {
    clitest::InstalledTitle title;
    const auto result = clitest::RunCli({"rigs", "--assets", title.Assets()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const nlohmann::json rigs = nlohmann::json::parse(result.out);
    // A parent of -1 marks the root bone, and other parents are positions in the same bone list.
    // Numbers compare by value, so 0 here equals a printed 0.0.
    const nlohmann::json expected = nlohmann::json::parse(R"([
      {"name": "Body",
       "skeletons": [{"id": 5, "bones": [
          {"name": "Root", "parent": -1, "translation": [0, 0, 0, 0], "rotation": [0, 0, 0, 1]},
          {"name": "Spine", "parent": 0, "translation": [0, 1.5, 0, 0], "rotation": [0, 0, 0.5, 0.75]}]}],
       "skeletonNames": [{"name": "Body", "id": 5}]},
      {"name": "Headless",
       "skeletons": [{"id": 9, "bones": [
          {"name": "Root", "parent": -1, "translation": [0, 0, 0, 0], "rotation": [0, 0, 0, 1]},
          {"name": "Spine", "parent": 0, "translation": [0, 1.5, 0, 0], "rotation": [0, 0, 0.5, 0.75]}]}],
       "skeletonNames": [{"name": "Neckless", "id": 9}]}
    ])");
    EXPECT_EQ(rigs, expected) << result.out;
}

// Names are bytes from the files; what is not UTF-8 must not stop the catalog from printing.
TEST(CliRigs, NamesThatAreNotUtf8) {
    packtest::ScratchFolder assets;
    titlegen::PackLayout layout;
    layout.entries = {packtest::Entry("materials_3.xml", "<Object class=\"MaterialDefinitionCollection\"></Object>"),
                      packtest::Entry("Odd.mrn", clitest::TwoBoneNetwork(3, "Caf\xE9"))};
    packtest::WritePackFile(assets, 0, packtest::PackBytes(layout));
    const auto result = clitest::RunCli({"rigs", "--assets", assets.Path()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const nlohmann::json rigs = nlohmann::json::parse(result.out);
    // The single byte E9 is replaced by U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(rigs[0]["skeletonNames"][0]["name"], "Caf\xEF\xBF\xBD");
}

TEST(CliRigs, FailedLoadPrintsNoCatalog) {
    packtest::ScratchFolder empty;
    const auto result = clitest::RunCli({"rigs", "--assets", empty.Path()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    // The same empty folder now gives 2 instead of 1, so the extra argument is rejected before the
    // load is tried.
    EXPECT_EQ(clitest::RunCli({"rigs", "--assets", empty.Path(), "extra"}).exitCode, 2);
}

}  // namespace
}  // namespace tarvox
