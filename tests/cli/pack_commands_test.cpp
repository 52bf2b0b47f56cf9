// entries and extract, run as the built command on generated packs.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "titlegen/pack_writer.h"

namespace tarvox {
namespace {

namespace fs = std::filesystem;

// An exit code of -1 means that the shell could not be run or did not exit normally.
struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A file that does not exist reads as empty, so a test that cares about the difference has to ask
// fs::exists as well.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Makes a word the shell passes on unchanged, with patterns such as *.ADR unexpanded and an empty
// name kept as ''. A quote inside closes the string, adds an escaped quote and opens it again:
// it's becomes 'it'\''s'.
std::string Quote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Gives each test its own temporary folder, with the packs in a subfolder and the captured output
// beside it. Tests write packs first, then call Run, which goes through the shell so that limits
// can be set for the tool.
class PackCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarvox-cli-packs-XXXXXX").string();
        // mkdtemp fills in the X's in the string itself, so `pattern` holds the real path
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        assets_ = (root_ / "assets").string();
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw, so a failed clean-up cannot fail a test.
        fs::remove_all(root_, ec);
    }

    static titlegen::PackEntryData Entry(const std::string& name, const std::string& data) {
        titlegen::PackEntryData entry;
        entry.name = name;
        entry.data = data;
        return entry;
    }

    // Two packs: the second replaces "shared.txt".
    void WriteTwoPacks() {
        titlegen::PackSet set;
        titlegen::PackLayout first;
        first.blockSizes = {2};
        first.entries = {Entry("shared.txt", "old"), Entry("actor_01.adr", "<a/>"), Entry("Actor_02.adr", "<b/>"),
                         Entry("empty.bin", "")};
        titlegen::PackLayout second;
        second.entries = {Entry("shared.txt", "new!"), Entry("rig.mrn", "rig bytes")};
        // The position in the set is the pack number, and the higher number wins for a name in
        // both. Tests rely on these numbers, names and lengths.
        set.packs = {first, second};
        std::string error;
        // A failed ASSERT leaves just this helper; the calling test goes on.
        ASSERT_TRUE(titlegen::WritePackSet(set, assets_, error)) << error;
    }

    // `shellFirst`, when given, runs in the shell before the tool (to lower a limit).
    RunResult Run(const std::vector<std::string>& args, const std::string& shellFirst = "") {
        // The text in `shellFirst` is not quoted and has to end with "&& ". Both commands run in
        // one shell, so the tool inherits a limit set there.
        std::string command = shellFirst + Quote(std::string(TARVOX_BIN_DIR) + "/tarvox-cli");
        for (const std::string& arg : args) command += " " + Quote(arg);
        const fs::path out = root_ / "stdout.txt";
        const fs::path err = root_ / "stderr.txt";
        // The redirections belong to the tool's command and empty both files first, so a later run
        // does not add to earlier output.
        command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
        RunResult result;
        const int status = std::system(command.c_str());
        if (status != -1 && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        result.out = Slurp(out);
        result.err = Slurp(err);
        return result;
    }

    fs::path root_;
    std::string assets_;
};

TEST_F(PackCommandsTest, EntriesListsTheIndexInOrderWithTheResolvingPack) {
    WriteTwoPacks();
    const RunResult all = Run({"entries", "--assets", assets_});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    std::istringstream lines(all.out);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        rows.push_back(fields);
    }
    ASSERT_EQ(rows.size(), 5u) << all.out;
    // The entry shared.txt keeps the place it got from pack 0, while its pack number and length
    // come from pack 1, where "new!" replaces "old".
    const char* names[] = {"shared.txt", "actor_01.adr", "Actor_02.adr", "empty.bin", "rig.mrn"};
    const char* packs[] = {"1", "0", "0", "0", "1"};
    const char* lengths[] = {"4", "4", "4", "0", "9"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 4u) << all.out;
        EXPECT_EQ(rows[i][0], names[i]);
        EXPECT_EQ(rows[i][1], packs[i]);
        EXPECT_EQ(rows[i][3], lengths[i]);
    }
    // The offset is where the bytes are: pack 1's directory is one block of 8 + 2 x 16 + 17 bytes.
    EXPECT_EQ(rows[0][2], "57");
    // The 17 above are the characters of the two names, 10 and 7, so the data starts at 8 + 32 +
    // 17 = 57. The 4 bytes of "new!" come first and put rig.mrn at 61.
    EXPECT_EQ(rows[4][2], "61");

    // The pattern is in upper case and must match both actor names, so case is ignored.
    const RunResult filtered = Run({"entries", "--assets", assets_, "*.ADR"});
    ASSERT_EQ(filtered.exitCode, 0) << filtered.err;
    EXPECT_EQ(filtered.out.substr(0, filtered.out.find('\t')), "actor_01.adr");
    EXPECT_NE(filtered.out.find("Actor_02.adr\t0\t"), std::string::npos);
    EXPECT_EQ(filtered.out.find("shared"), std::string::npos);

    const RunResult none = Run({"entries", "--assets", assets_, "nothing*"});
    // A pattern that matches nothing is a success with no output.
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "");
}

// Whatever bytes a stored name holds, each entry stays one line of four fields.
TEST_F(PackCommandsTest, EntriesEscapesNamesThatWouldBreakTheLines) {
    // The spaces after the hex escapes matter: a C++ hex escape takes as many hex digits as
    // follow, so "\x07del" would swallow the d and the e.
    const struct {
        std::string stored;
        const char* printed;
    } names[] = {
        {"tab\there", "tab\\there"},
        {"two\nlines\r", "two\\nlines\\r"},
        {"back\\slash", "back\\\\slash"},
        {"bell\x07 del\x7f esc\x1b", "bell\\x07 del\\x7f esc\\x1b"},
        {"caf\xc3\xa9 \xff.adr", "caf\xc3\xa9 \xff.adr"},  // bytes from 0x80 up are written as they are
        {"plain.txt", "plain.txt"},
    };
    titlegen::PackLayout pack;
    // Entries are stored in array order and listed in index order, so printed row i belongs to
    // names[i].
    for (const auto& name : names) pack.entries.push_back(Entry(name.stored, "x"));
    std::string error;
    ASSERT_TRUE(titlegen::WritePackSet(titlegen::PackSet{{pack}}, assets_, error)) << error;

    const RunResult result = Run({"entries", "--assets", assets_});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::istringstream lines(result.out);
    std::size_t row = 0;
    for (std::string line; std::getline(lines, line); ++row) {
        // An unescaped line end would produce extra rows; this stops before reading past the
        // array.
        ASSERT_LT(row, std::size(names)) << result.out;
        EXPECT_EQ(line.substr(0, line.find('\t')), names[row].printed);
        // Three tabs separate four fields, so a tab left raw in a name would raise the count.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3) << line;
    }
    EXPECT_EQ(row, std::size(names)) << result.out;

    // The pattern is matched against the stored name, not its printed form.
    const RunResult tabbed = Run({"entries", "--assets", assets_, "tab\t*"});
    ASSERT_EQ(tabbed.exitCode, 0) << tabbed.err;
    EXPECT_EQ(tabbed.out.substr(0, tabbed.out.find('\t')), "tab\\there");
}

TEST_F(PackCommandsTest, EntriesFailsOnPacksThatDoNotOpen) {
    WriteTwoPacks();
    {
        // The inner block closes the file, and so writes it out, before the tool runs. The length
        // is given because the text starts with zero bytes, which would otherwise end it.
        std::ofstream broken((fs::path(assets_) / "assets_002.pack").string(), std::ios::binary);
        broken.write("\0\0\0\0\0\0\0\5", 8);  // five entries in no bytes
    }
    const RunResult result = Run({"entries", "--assets", assets_});
    EXPECT_EQ(result.exitCode, 1);
    // The two good packs before it must not be listed either: a failed load prints nothing.
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("assets_002.pack"), std::string::npos) << result.err;
}

// Only a pack that is not there ends the sequence: one that is there and does not open fails the
// load, naming the pack and why.
TEST_F(PackCommandsTest, APackThatExistsButDoesNotOpenFailsTheLoad) {
    WriteTwoPacks();
    // Packs 0 and 1 exist, so this name is the next in the sequence.
    fs::create_directory(fs::path(assets_) / "assets_002.pack");
    const RunResult folder = Run({"entries", "--assets", assets_});
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_EQ(folder.out, "");
    EXPECT_NE(folder.err.find("assets_002.pack: cannot open it: it is a folder"), std::string::npos) << folder.err;

    // Out of file descriptors: 300 packs under a hard limit of 256.
    fs::remove_all(assets_);
    titlegen::PackSet set;
    for (int i = 0; i < 300; ++i) {
        titlegen::PackLayout pack;
        pack.entries = {Entry("entry_" + std::to_string(i), "x")};
        set.packs.push_back(pack);
    }
    std::string error;
    ASSERT_TRUE(titlegen::WritePackSet(set, assets_, error)) << error;
    // Without -S or -H, ulimit sets the soft and the hard limit together, so the tool cannot raise
    // its own limit again.
    const RunResult exhausted = Run({"entries", "--assets", assets_}, "ulimit -n 256 && ");
    EXPECT_EQ(exhausted.exitCode, 1);
    EXPECT_EQ(exhausted.out, "");
    EXPECT_NE(exhausted.err.find("cannot open it: Too many open files"), std::string::npos) << exhausted.err;
    // Which pack meets the limit depends on how many descriptors are open already, so the number
    // is not checked.
    EXPECT_NE(exhausted.err.find(".pack: "), std::string::npos) << exhausted.err;
}

// Every pack stays open while the title is loaded: a title of a thousand packs loads under a
// soft limit far below that, as the usual default of 1024 would be.
TEST_F(PackCommandsTest, AThousandPacksOpenUnderALowSoftLimit) {
    titlegen::PackSet set;
    for (int i = 0; i < 1000; ++i) {
        titlegen::PackLayout pack;
        pack.entries = {Entry("entry_" + std::to_string(i), "x")};
        set.packs.push_back(pack);
    }
    std::string error;
    ASSERT_TRUE(titlegen::WritePackSet(set, assets_, error)) << error;
    // Lowers the soft limit alone. The tool may raise it up to the hard limit, which has to allow
    // more than a thousand open files on the machine running the test.
    const RunResult result = Run({"entries", "--assets", assets_}, "ulimit -Sn 128 && ");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1000);
    // The last entry must come from the last pack, which shows that the sequence was read to its
    // end.
    EXPECT_NE(result.out.find("entry_999\t999\t"), std::string::npos);
}

TEST_F(PackCommandsTest, BadUsageAndMissingDataAreTold) {
    WriteTwoPacks();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // The first exit code, 2, is for a command line that is wrong in itself; 1 is for a correct
    // one whose title, folder or first pack cannot be found. Giving both --assets and --title is
    // refused although neither "a" nor "b" exists.
    const Case cases[] = {
        {{"entries"}, 2, "--assets"},
        {{"entries", "--assets", "a", "--title", "b"}, 2, "not both"},
        {{"entries", "--assets", assets_, "a*", "b*"}, 2, "PATTERN"},
        {{"entries", "--assets"}, 2, "needs a value"},
        {{"entries", "--title", "No Such Title Anywhere"}, 1, "No Such Title Anywhere"},
        {{"entries", "--assets", (root_ / "missing").string()}, 1, "no such folder"},
        {{"entries", "--assets", root_.string()}, 1, "assets_000.pack"},
        {{"extract", "--assets", assets_, "rig.mrn"}, 2, "-o OUTDIR"},
        {{"extract", "--assets", assets_, "-o", (root_ / "out").string()}, 2, "NAME"},
    };
    for (const Case& c : cases) {
        const RunResult result = Run(c.args);
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        EXPECT_EQ(result.exitCode, c.exitCode) << joined << "\n" << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << joined << "\n" << result.err;
    }
}

TEST_F(PackCommandsTest, ExtractWritesEachNamedEntry) {
    WriteTwoPacks();
    // Neither folder exists yet, so the tool has to create both levels.
    const fs::path out = root_ / "out" / "nested";
    const RunResult result =
        Run({"extract", "--assets", assets_, "-o", out.string(), "shared.txt", "empty.bin", "rig.mrn"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Slurp(out / "shared.txt"), "new!");
    EXPECT_EQ(Slurp(out / "rig.mrn"), "rig bytes");
    // Checked by existence first, because an entry of no bytes must still produce a file.
    EXPECT_TRUE(fs::exists(out / "empty.bin"));
    EXPECT_EQ(fs::file_size(out / "empty.bin"), 0u);
}

TEST_F(PackCommandsTest, ExtractSkipsBadNamesAndNeverOverwrites) {
    WriteTwoPacks();
    const fs::path out = root_ / "out";
    fs::create_directories(out);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // tool runs.
    std::ofstream(out / "shared.txt") << "mine";
    // The list mixes an existing file, an unknown entry, names that are empty or hold path parts,
    // and a good name placed last to show that the earlier ones do not stop the run.
    const RunResult result = Run({"extract", "--assets", assets_, "-o", out.string(), "shared.txt", "missing.bin", "",
                                  ".", "..", "../rig.mrn", "a\\b", "rig.mrn"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(Slurp(out / "shared.txt"), "mine") << "an existing file is kept";
    EXPECT_EQ(Slurp(out / "rig.mrn"), "rig bytes") << "the good names are still written";
    // This is where "../rig.mrn" would land if it were joined to the output folder.
    EXPECT_FALSE(fs::exists(root_ / "rig.mrn"));
    for (const char* reported : {"shared.txt", "missing.bin", "\"\"", "\".\"", "\"..\"", "\"../rig.mrn\"", "\"a\\b\""})
        EXPECT_NE(result.err.find(reported), std::string::npos) << reported << "\n" << result.err;
    // Every skipped name is one line; the written one is not among them.
    std::size_t lines = 0;
    for (char c : result.err) lines += c == '\n';
    // Eight names were given and just rig.mrn was written, which leaves seven.
    EXPECT_EQ(lines, 7u) << result.err;
}

TEST_F(PackCommandsTest, ExtractReportsAnEntryCutOffByTheEndOfItsPack) {
    WriteTwoPacks();
    const fs::path pack = fs::path(assets_) / "assets_001.pack";
    // The data of rig.mrn is 9 bytes from offset 61, so the file loses the end of it, while
    // shared.txt at 57 to 60 stays whole.
    fs::resize_file(pack, fs::file_size(pack) - 3);  // cuts the data of rig.mrn
    const fs::path out = root_ / "out";
    const RunResult result = Run({"extract", "--assets", assets_, "-o", out.string(), "rig.mrn", "shared.txt"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("rig.mrn"), std::string::npos) << result.err;
    // A cut-off entry must leave no partial file behind, and the name after it is still extracted.
    EXPECT_FALSE(fs::exists(out / "rig.mrn"));
    EXPECT_EQ(Slurp(out / "shared.txt"), "new!");
}

}  // namespace
}  // namespace tarvox
