// tarvox-cli convert: one actor with -o and --rig, and every actor into a folder.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "app/convert_title.h"
#include "cli/cli_process.h"
#include "gltf/glb_validator_run.h"
#include "titlegen/dds_writer.h"

namespace tarvox::exporttest {
namespace {

using clitest::RunCli;
namespace fs = std::filesystem;

// Splits at each newline and drops the newline itself. A last line without one is kept, and a
// closing newline adds no empty line: "a\n\nb" gives "a", "" and "b", while "a\n" gives just "a".
// That lets the tests take back() as the last line printed.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c != '\n') {
            line += c;
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Replaces whatever the file held. Binary mode keeps the bytes as given, and the stream closes on
// return, so a CLI run started afterwards sees the whole text.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Compares whole lines, so a wanted text that is only part of a longer line doesn't count. Tests
// that need just a fragment search the output with find instead.
bool HasLine(const std::string& text, const std::string& wanted) {
    for (const std::string& line : SplitLines(text))
        if (line == wanted) return true;
    return false;
}

// Knight (own skeleton), Borrower (fits two skeletons), Lost (its model is missing).
class CliConvert : public ::testing::Test {
  protected:
    // Tests that need other entries call WriteTitle again, which sets assets_ and out_ anew, so
    // paths must be built from out_ after that call.
    void SetUp() override { WriteTitle({}); }

    // The standard title with `extra` entries added or replaced.
    void WriteTitle(const std::map<std::string, std::string>& extra) {
        std::map<std::string, std::string> entries = StandardEntries();
        // merge() leaves a name that is already present alone, so a standard entry wins over a
        // borrower entry of the same name. The loop over `extra` assigns instead, and has to come
        // last for its entries to replace earlier ones.
        entries.merge(BorrowerEntries());
        entries["Lost.adr"] = ActorXml("Missing.dmod");
        for (const auto& [name, data] : extra) entries[name] = data;
        assets_ = TempPath("assets");
        std::string error;
        ASSERT_TRUE(WritePack(entries, assets_, error)) << error;
        // The output folder sits beside the assets folder, not inside it, so converted files never
        // mix with the packs being read.
        out_ = fs::path(assets_).parent_path().string() + "/out";
        fs::create_directories(out_);
    }

    // Puts the command and the assets folder in front, so a test lists only the arguments it is
    // about.
    clitest::CliResult Convert(std::vector<std::string> extra) {
        std::vector<std::string> args = {"convert", "--assets", assets_};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCli(args);
    }

    std::string assets_;
    std::string out_;
};

// The name given has no extension, and the file is written as hero.fbx. The line on stdout has to
// show the completed name, not the one typed.
TEST_F(CliConvert, OneActorToTheNamedFileWithFbxAdded) {
    const auto result = Convert({"Knight.adr", "-o", out_ + "/hero"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(out_ + "/hero.fbx"));
    EXPECT_TRUE(HasLine(result.out, "Knight.adr -> " + out_ + "/hero.fbx")) << result.out;
    EXPECT_NE(result.out.find("FBX file format version "), std::string::npos) << result.out;
#ifdef TARVOX_HAVE_ASSIMP
    EXPECT_TRUE(SkinnedToHand(out_ + "/hero.fbx"));
#endif
}

// The old text doubles as the evidence: it must survive the refused run byte for byte, and must be
// gone after the forced one.
TEST_F(CliConvert, ExistingFileIsKeptUnlessForced) {
    const std::string path = out_ + "/Knight.fbx";
    WriteText(path, "keep me");
    const auto kept = Convert({"Knight.adr", "-o", path});
    EXPECT_EQ(kept.exitCode, 1);
    EXPECT_NE(kept.err.find("exists"), std::string::npos) << kept.err;
    EXPECT_EQ(clitest::ReadText(path), "keep me");
    const auto forced = Convert({"Knight.adr", "-o", path, "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_NE(clitest::ReadText(path), "keep me");
}

// Lost.adr is in the pack but its model is not, so the failure comes from the conversion itself,
// and no partial file may stay behind. Nobody.adr isn't in the pack at all; both end with 1.
TEST_F(CliConvert, FailureLineOfTheWorkflowReachesStderr) {
    const auto result = Convert({"Lost.adr", "-o", out_ + "/lost.fbx"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(HasLine(result.err, "Error reading \"Missing.dmod\".")) << result.err;
    EXPECT_FALSE(fs::exists(out_ + "/lost.fbx"));
    const auto unknown = Convert({"Nobody.adr", "-o", out_ + "/nobody.fbx"});
    EXPECT_EQ(unknown.exitCode, 1);
}

// Without --rig the command can't choose, so it lists the candidates with their positions and ends
// with 2, as for a usage error. A --rig that names none of them ends with 1.
TEST_F(CliConvert, SeveralFittingSkeletonsNeedRig) {
    const std::string path = out_ + "/borrower.fbx";
    const auto listed = Convert({"Borrower.adr", "-o", path});
    EXPECT_EQ(listed.exitCode, 2);
    EXPECT_NE(listed.err.find("  0  Combat  (rig Knight_Rig"), std::string::npos) << listed.err;
    EXPECT_NE(listed.err.find("  1  Spare  (rig Second_Rig"), std::string::npos) << listed.err;
    EXPECT_FALSE(fs::exists(path));

    // Two skeletons fit, at positions 0 and 1, so "2" is the first position out of range. The
    // empty text must not count as if --rig had been left out.
    for (const char* bad : {"Nope", "2", "-1", ""}) {
        const auto refused = Convert({"Borrower.adr", "-o", path, "--rig", bad});
        EXPECT_EQ(refused.exitCode, 1) << bad << refused.err;
        EXPECT_FALSE(fs::exists(path)) << bad;
    }
    for (const char* pick : {"Spare", "1", "Combat", "0"}) {
        // A name and its position are both accepted. The first pick leaves borrower.fbx behind, so
        // the later ones need --force to get past the check for an existing file.
        const auto picked = Convert({"Borrower.adr", "-o", path, "--rig", pick, "--force"});
        EXPECT_EQ(picked.exitCode, 0) << pick << picked.err;
        EXPECT_TRUE(fs::exists(path)) << pick;
    }
}

// Adds a third fitting skeleton that shares the name "Spare". The name then stands for two
// candidates and is refused rather than settled by taking the first, while the position still
// tells them apart. Position 2, out of range with the standard title, is valid here.
TEST_F(CliConvert, RigNameOfSeveralCandidatesIsRefused) {
    titlegen::NetworkData twin;
    twin.skeletons = {StandardSkeleton(3)};
    twin.names = {{"Spare", 3}};
    WriteTitle({{"Twin_Rig.mrn", titlegen::WriteNetwork(twin)}});
    const std::string path = out_ + "/borrower.fbx";
    const auto ambiguous = Convert({"Borrower.adr", "-o", path, "--rig", "Spare"});
    EXPECT_EQ(ambiguous.exitCode, 1) << ambiguous.err;
    EXPECT_NE(ambiguous.err.find("--rig Spare names 2 of the skeletons that fit"), std::string::npos) << ambiguous.err;
    EXPECT_FALSE(fs::exists(path));
    const auto byPosition = Convert({"Borrower.adr", "-o", path, "--rig", "2"});
    EXPECT_EQ(byPosition.exitCode, 0) << byPosition.err;
    EXPECT_TRUE(fs::exists(path));
}

// Knight brings its own skeleton, so there is nothing for --rig to decide. The option is reported
// as unused on stderr, and the run still counts as a success.
TEST_F(CliConvert, RigWithoutAChoiceIsNotedAndTheActorConverts) {
    const auto result = Convert({"Knight.adr", "-o", out_ + "/knight.fbx", "--rig", "Spare"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(out_ + "/knight.fbx"));
    EXPECT_NE(result.err.find("--rig Spare was not used: Knight.adr had no skeletons to choose between"),
              std::string::npos)
        << result.err;
}

// A path that means a folder is a usage error, 2, while a file whose folder doesn't exist fails
// with 1 when it is opened. No missing folder is made for a single actor. --force only changes the
// wording from "cannot create" to "cannot write".
TEST_F(CliConvert, OutputThatCannotBeTheFileWritesNothing) {
    fs::create_directories(out_ + "/folder");
    const struct {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        const char* message;
        // For the folder cases this is the name that adding .fbx to the argument would give:
        // "/new/" would become "/new/.fbx".
        const char* absent;  // a file that must not appear
    } cases[] = {
        {"an existing folder", {"-o", out_ + "/folder"}, 2, "is a folder", "/folder.fbx"},
        {"a name ending in a slash", {"-o", out_ + "/new/"}, 2, "is a folder", "/new/.fbx"},
        {"a file in a missing folder", {"-o", out_ + "/missing/k.fbx"}, 1, "cannot create ", "/missing/k.fbx"},
        {"the same, forced", {"-o", out_ + "/missing/k.fbx", "--force"}, 1, "cannot write ", "/missing/k.fbx"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"Knight.adr"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto result = Convert(args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << ": " << result.err;
        EXPECT_FALSE(fs::exists(out_ + c.absent)) << c.what;
    }
    EXPECT_TRUE(fs::is_empty(out_ + "/folder"));
}

// One failed actor doesn't stop the others, but it does turn the exit code into 1. Of the three
// actors Knight converts, Lost has no model and Borrower would need a choice, which gives the 1
// and 2 of the summary. Successes and the summary go to stdout, failures to stderr.
TEST_F(CliConvert, AllActorsIntoAFolderWithASummaryLast) {
    const auto first = Convert({"--all", "-o", out_});
    EXPECT_EQ(first.exitCode, 1);
    const std::vector<std::string> lines = SplitLines(first.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "1 converted, 2 failed, 0 textures missing") << first.out;
    EXPECT_TRUE(HasLine(first.out, "converted Knight.adr -> " + out_ + "/Knight.fbx")) << first.out;
    EXPECT_NE(first.err.find("failed Lost.adr: Error reading \"Missing.dmod\"."), std::string::npos) << first.err;
    EXPECT_NE(first.err.find("failed Borrower.adr: several skeletons fit"), std::string::npos) << first.err;
    EXPECT_NE(first.err.find("1  Spare  (rig Second_Rig"), std::string::npos) << first.err;
    // Not on a terminal: no progress line.
    EXPECT_EQ(first.err.find("converting"), std::string::npos) << first.err;
    EXPECT_EQ(first.err.find('\r'), std::string::npos) << first.err;
    EXPECT_TRUE(fs::exists(out_ + "/Knight.fbx"));
    EXPECT_FALSE(fs::exists(out_ + "/Borrower.fbx"));
    EXPECT_FALSE(fs::exists(out_ + "/Lost.fbx"));
#ifdef TARVOX_HAVE_ASSIMP
    EXPECT_TRUE(SkinnedToHand(out_ + "/Knight.fbx"));
#endif
}

// Knight's material names a texture the packs hold and one they do not.
std::map<std::string, std::string> TexturedKnight() {
    // Starts from the standard model and changes only its palette, so the skeleton and the mesh
    // still suit the Knight actor.
    titlegen::ModelData model = StandardModel();
    titlegen::PaletteData palette;
    palette.textures = {"Knight_D.dds", "Gone_N.dds"};
    palette.materials = {titlegen::MaterialNamed("Skinned", "Knight_D.dds")};
    palette.materials[0].parameters.push_back(titlegen::TextureParameter("normalMap", "Gone_N.dds"));
    // The palette is turned into bytes here, so the material and its normalMap parameter must be
    // complete before this line.
    model.palette = titlegen::WritePalette(palette);
    // Gone_N.dds is left out on purpose: the palette names it, but no entry holds it. Passed to
    // WriteTitle, the Knight.dmod here takes the place of one already among the entries.
    return {{"Knight.dmod", ModelBytes(model)},
            {"Knight_D.dds", titlegen::WriteDdsBgra(titlegen::SolidImage(4, 4, {200, 10, 10, 255}))}};
}

// The pattern keeps the failing actors of the standard title out of the counts. A texture that
// can't be read is reported and counted, but it is no failure: the single run ends with 0.
TEST_F(CliConvert, TexturesGoBesideTheModelsAndMissingOnesAreCounted) {
    WriteTitle(TexturedKnight());
    const auto all = Convert({"--all", "-o", out_, "--pattern", "Knight"});
    EXPECT_EQ(SplitLines(all.out).back(), "1 converted, 0 failed, 1 textures missing") << all.out;
    EXPECT_TRUE(fs::exists(out_ + "/textures/Knight_D.png"));
    EXPECT_NE(all.err.find("Texture \"Gone_N.dds\" of \"Knight.adr\" cannot be read"), std::string::npos) << all.err;

    // The folder has to exist first, because converting one actor doesn't make the folder of its
    // output file.
    fs::create_directories(out_ + "/single");
    const auto one = Convert({"Knight.adr", "-o", out_ + "/single/Knight.fbx"});
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_TRUE(fs::exists(out_ + "/single/textures/Knight_D.png"));
    EXPECT_NE(one.err.find("Texture \"Gone_N.dds\" of \"Knight.adr\" cannot be read"), std::string::npos) << one.err;

    fs::create_directories(out_ + "/bare");
    const auto bare = Convert({"--all", "-o", out_ + "/bare", "--pattern", "Knight", "--no-textures"});
    // With --no-textures the summary drops its texture part altogether instead of showing 0, and
    // the missing texture isn't reported either.
    EXPECT_EQ(SplitLines(bare.out).back(), "1 converted, 0 failed") << bare.out;
    EXPECT_FALSE(fs::exists(out_ + "/bare/textures"));
    EXPECT_EQ(bare.err.find("Texture "), std::string::npos) << bare.err;
    const auto bareOne = Convert({"Knight.adr", "-o", out_ + "/bare/One.fbx", "--no-textures"});
    EXPECT_EQ(bareOne.exitCode, 0) << bareOne.err;
    EXPECT_FALSE(fs::exists(out_ + "/bare/textures"));
}

// The pattern matches anywhere in the name and in any letter case: "nig" and "NIG" both find
// Knight.adr. An existing file counts as a failed actor, so the run ends with 1. A pattern that
// matches nothing also ends with 1, though its summary shows no failures.
TEST_F(CliConvert, AllActorsKeepExistingFilesUnlessForced) {
    WriteText(out_ + "/Knight.fbx", "keep me");
    const auto kept = Convert({"--all", "-o", out_, "--pattern", "nig"});
    EXPECT_EQ(kept.exitCode, 1);
    EXPECT_EQ(SplitLines(kept.out).back(), "0 converted, 1 failed, 0 textures missing") << kept.out;
    EXPECT_NE(kept.err.find("failed Knight.adr: " + out_ + "/Knight.fbx exists; give --force"), std::string::npos)
        << kept.err;
    EXPECT_EQ(clitest::ReadText(out_ + "/Knight.fbx"), "keep me");

    const auto forced = Convert({"--all", "-o", out_, "--pattern", "NIG", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(SplitLines(forced.out).back(), "1 converted, 0 failed, 0 textures missing") << forced.out;
    EXPECT_NE(clitest::ReadText(out_ + "/Knight.fbx"), "keep me");

    const auto none = Convert({"--all", "-o", out_, "--pattern", "Nobody"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(SplitLines(none.out).back(), "0 converted, 0 failed, 0 textures missing") << none.out;
    EXPECT_NE(none.err.find("no actor matches *Nobody*"), std::string::npos) << none.err;
}

TEST_F(CliConvert, AllActorsOfOneBaseNameWriteOneFile) {
    // The C++ text holds one backslash, so the entry is Old\Knight.adr. Its base name is Knight as
    // well, and both actors would go to Knight.fbx. One is converted and the other fails with a
    // message about the shared file, so neither silently overwrites the other.
    WriteTitle({{"Old\\Knight.adr", ActorXml("Knight.dmod", "", "Knight_Rig.mrn", "combat")}});
    const auto result = Convert({"--all", "-o", out_, "--pattern", "Knight"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(SplitLines(result.out).back(), "1 converted, 1 failed, 0 textures missing") << result.out;
    EXPECT_NE(result.err.find(": same output file as "), std::string::npos) << result.err;
    EXPECT_TRUE(fs::exists(out_ + "/Knight.fbx"));
}

// A plain file stands where the folder should be. It must be neither replaced nor changed.
TEST_F(CliConvert, AllActorsIntoAFileFails) {
    WriteText(out_ + "/plain", "not a folder");
    const auto result = Convert({"--all", "-o", out_ + "/plain"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("cannot make the folder " + out_ + "/plain"), std::string::npos) << result.err;
    EXPECT_EQ(clitest::ReadText(out_ + "/plain"), "not a folder");
}

TEST_F(CliConvert, UsageErrors) {
    // In order: no output, no output for --all, one actor together with --all, --rig with --all,
    // --pattern with one actor, and a misspelled option. --rig and --pattern each belong to just
    // one of the two modes.
    const std::vector<std::vector<std::string>> cases = {
        {"Knight.adr"},
        {"--all"},
        {"Knight.adr", "--all", "-o", out_},
        {"--all", "-o", out_, "--rig", "0"},
        {"Knight.adr", "-o", out_ + "/k.fbx", "--pattern", "K"},
        {"Knight.adr", "-o", out_ + "/k.fbx", "--forse"},
    };
    for (const auto& args : cases) EXPECT_EQ(Convert(args).exitCode, 2) << ::testing::PrintToString(args);
    EXPECT_FALSE(fs::exists(out_ + "/k.fbx"));
}

}  // namespace
}  // namespace tarvox::exporttest

namespace tarvox::exporttest {
namespace {

// Returns the first four bytes, or an empty string if the file is missing or shorter, because a
// short read makes the stream fail. An empty string equals none of the expected starts, so such a
// file fails the comparison.
std::string FileStart(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string start(4, '\0');
    in.read(start.data(), 4);
    return in ? start : std::string();
}

// The extension decides in any letter case and stays as typed. Without one, --format decides, and
// FBX is the default for one actor as well as for --all.
TEST_F(CliConvert, ExtensionOrFormatPicksTheWriter) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* written;  // the file made, relative to the output folder
        const char* magic;    // its first four bytes
    } cases[] = {
        {"a .glb file", {"Knight.adr", "-o", "/k.glb"}, "/k.glb", "glTF"},
        {"in any letter case", {"Knight.adr", "-o", "/k.GLB"}, "/k.GLB", "glTF"},
        {"a .fbx file", {"Knight.adr", "-o", "/k.fbx"}, "/k.fbx", "Kayd"},
        {"no extension: FBX as before", {"Knight.adr", "-o", "/plain"}, "/plain.fbx", "Kayd"},
        {"no extension with --format glb", {"Knight.adr", "-o", "/named", "--format", "glb"}, "/named.glb", "glTF"},
        {"--all with --format glb",
         {"--all", "-o", "/all_glb", "--pattern", "Knight", "--format", "glb"},
         "/all_glb/Knight.glb",
         "glTF"},
        {"--all without --format", {"--all", "-o", "/all_fbx", "--pattern", "Knight"}, "/all_fbx/Knight.fbx", "Kayd"},
    };
    // Copied, not referenced: the table is const, and the loop below rewrites the arguments. Those
    // starting with a slash are outputs, so "/k.glb" becomes a path inside out_, while options and
    // actor names stay as they are.
    for (auto c : cases) {
        for (std::string& arg : c.args)
            if (!arg.empty() && arg[0] == '/') arg = out_ + arg;
        const auto result = Convert(c.args);
        EXPECT_EQ(result.exitCode, 0) << c.what << ": " << result.err;
        EXPECT_EQ(FileStart(out_ + c.written), c.magic) << c.what;
        // Only the GLB files go on to the glTF validator; for FBX the first bytes are all that is
        // checked.
        if (std::string(c.magic) != "glTF") continue;
        const gltftest::ValidatorRun run = gltftest::RunValidator(out_ + c.written);
        EXPECT_TRUE(gltftest::ValidatorPassed(run)) << c.what << ": " << run.output;
    }
}

// An extension that isn't supported, an unknown --format and a --format that contradicts the
// extension are all refused with 2 before a file is written. Neither side of a contradiction wins
// over the other.
TEST_F(CliConvert, FormatThatIsNotKnownOrDisagreesIsAUsageError) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"another extension", {"Knight.adr", "-o", "/k.obj"}, "give a .fbx or .glb file"},
        {"an unknown --format", {"--all", "-o", "/all", "--format", "obj"}, "--format obj: give fbx or glb"},
        {"--format against the extension", {"Knight.adr", "-o", "/k.fbx", "--format", "glb"}, "does not match"},
    };
    for (auto c : cases) {
        for (std::string& arg : c.args)
            if (!arg.empty() && arg[0] == '/') arg = out_ + arg;
        const auto result = Convert(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.what << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << ": " << result.err;
        EXPECT_FALSE(fs::exists(out_ + "/k.obj")) << c.what;
        EXPECT_FALSE(fs::exists(out_ + "/k.fbx")) << c.what;
    }
}

}  // namespace
}  // namespace tarvox::exporttest
