// The tarvox-titlegen command around the pack writer.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class TitlegenCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(Binary())) GTEST_SKIP() << Binary() << " is not built";
    std::string pattern = (fs::temp_directory_path() / "tarvox-titlegen-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  static std::string Binary() { return std::string(TARVOX_BIN_DIR) + "/tarvox-titlegen"; }

  int Run(const std::string& args) {
    const std::string command = "'" + Binary() + "' " + args + " >'" + (root_ / "out.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path root_;
};

TEST_F(TitlegenCommandTest, WritesPackSetsAndTheDemo) {
  std::ofstream(root_ / "set.json") << R"({"packs": [{"entries": [{"name": "a", "text": "x"}]}, {}]})";
  EXPECT_EQ(Run("pack '" + (root_ / "set.json").string() + "' '" + (root_ / "packs").string() + "'"), 0);
  EXPECT_TRUE(fs::exists(root_ / "packs" / "assets_000.pack"));
  EXPECT_TRUE(fs::exists(root_ / "packs" / "assets_001.pack"));
  EXPECT_EQ(Run("demo '" + (root_ / "demo").string() + "'"), 0);
  EXPECT_TRUE(fs::exists(root_ / "demo" / "assets" / "assets_000.pack"));
}

TEST_F(TitlegenCommandTest, ToldWhatIsWrong) {
  std::ofstream(root_ / "bad.json") << "{";
  EXPECT_EQ(Run(""), 2);
  EXPECT_EQ(Run("no-such-verb"), 2);
  EXPECT_EQ(Run("pack only-one-argument"), 2);
  EXPECT_EQ(Run("pack '" + (root_ / "bad.json").string() + "' '" + (root_ / "out").string() + "'"), 1);
  EXPECT_EQ(Run("pack '" + (root_ / "missing.json").string() + "' '" + (root_ / "out").string() + "'"), 1);
}

}  // namespace
