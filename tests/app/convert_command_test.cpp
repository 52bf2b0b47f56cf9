// The conversion workflow end to end on a title written to disk: every failure is one log line
// and writes nothing; the quiet outcomes log nothing.
#include <filesystem>
#include <gtest/gtest.h>

#include "app/convert_title.h"

namespace tarvox::exporttest {
namespace {

// Drives ConvertCommand from an actor line to a written file and checks its outcome, log lines,
// standard output and the file itself. Convert wraps one call: it supplies a file chooser that
// hands out a temporary path, captures log and output, and returns them together. The failure
// suite lays a few changed entries over the standard title and expects one exact log line per
// case, while the fixture tests cover quiet outcomes, the rig choice and writing. Whether the file
// name was asked for shows how far a conversion got before it ended.
struct ConvertRun {
    ConvertOutcome outcome = ConvertOutcome::kIgnored;
    std::vector<std::string> log;
    bool asked = false;  // the file name was asked for
    std::string path;
    std::string printed;  // standard output
};

// Passing false for choose plays a user who cancels the file choice. The default sources stand for
// those of the title, and a null chooseRig leaves the rig callback unset.
ConvertRun Convert(const DiskTitle& title, const ActorLine* actor, bool choose = true,
                   const RigChooser& chooseRig = nullptr, ConvertSources sources = {}) {
    ConvertRun run;
    run.path = TempPath("out.fbx");
    // A null store marks the defaulted argument. Sources a caller has changed, as in the case
    // where the data is not ready, are kept.
    if (sources.store == nullptr) sources = title.Sources();
    ConvertChoices choices;
    choices.chooseFileName = [&](std::string& fileName) {
        run.asked = true;
        // Filled in even when the answer is false, so a command that ignored the answer would
        // write to the very path the tests look at.
        fileName = run.path;
        return choose;
    };
    choices.chooseRig = chooseRig;
    // Must exist before the command runs to catch its lines. They are copied into the result
    // before it goes out of scope.
    LogCapture capture;
    ::testing::internal::CaptureStdout();
    run.outcome = ConvertCommand(sources, actor, choices);
    run.printed = ::testing::internal::GetCapturedStdout();
    run.log = capture.lines;
    return run;
}

// A title whose entries differ from the standard ones, and the actor to convert.
struct FailureCase {
    const char* what;
    // A name the standard title already has replaces that entry; a new name adds one.
    std::map<std::string, std::string> changes;
    // Need not be among the changed entries: the last case changes the rig file and converts
    // Knight.adr.
    const char* actor;
    // The whole line, including the line break that some of the messages end with.
    const char* line;
};

class ConvertFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ConvertFailures, LogOneLineAndWriteNothing) {
    const FailureCase& c = GetParam();
    std::map<std::string, std::string> entries = StandardEntries();
    for (const auto& [name, data] : c.changes) entries[name] = data;
    DiskTitle title;
    std::string error;
    ASSERT_TRUE(title.Load(entries, error)) << error;
    const ActorLine* actor = title.Actor(c.actor);
    ASSERT_NE(actor, nullptr) << c.actor;
    const ConvertRun run = Convert(title, actor);
    EXPECT_EQ(run.outcome, ConvertOutcome::kFailed) << c.what;
    // Comparing the whole vector also rules out a second line, such as a general message following
    // the specific one.
    EXPECT_EQ(run.log, std::vector<std::string>{c.line}) << c.what;
    // These failures are found before the file name is asked for, so the user is not asked to name
    // a file that cannot be written.
    EXPECT_FALSE(run.asked) << c.what;
    EXPECT_FALSE(std::filesystem::exists(run.path)) << c.what;
    EXPECT_EQ(run.printed, "") << c.what;
}

// The outer materials can be resolved and the middle one cannot, so the conversion breaks off
// after a good mesh. This shows that the meshes already done are not written as a partial model.
titlegen::ModelData ThreeMeshesSecondUnknown() {
    titlegen::ModelData model = StandardModel(3);
    titlegen::PaletteData palette;
    palette.materials = {titlegen::MaterialNamed("Skinned"), titlegen::MaterialNamed("Unknown"),
                         titlegen::MaterialNamed("Skinned")};
    // The model carries its palette as serialized bytes, so the materials must be complete before
    // this call; later changes to palette would not reach the model.
    model.palette = titlegen::WritePalette(palette);
    return model;
}

// One material for two meshes leaves the second mesh without one.
titlegen::ModelData TwoMeshesOneMaterial() {
    titlegen::ModelData model = StandardModel(2);
    titlegen::PaletteData palette;
    palette.materials = {titlegen::MaterialNamed("Skinned")};
    model.palette = titlegen::WritePalette(palette);
    return model;
}

std::string NetworkNamingSpineTwice() {
    titlegen::NetworkData network;
    network.skeletons = {StandardSkeleton(7)};
    // Repeats a bone name within the skeleton. The id stays 7 and "Combat" still refers to it, so
    // the skeleton is found and the failure comes from the repeated bone.
    network.skeletons[0].bones.push_back({"spine", 4, {0, 0, 0, 0}, {0, 0, 0, 1}});
    network.names = {{"Combat", 7}};
    return titlegen::WriteNetwork(network);
}

// Bytes for a palette entry of its own, used beside a model whose embedded palette has been
// removed.
std::string PaletteBytes() {
    titlegen::PaletteData palette;
    palette.materials = {titlegen::MaterialNamed("Skinned")};
    return titlegen::WritePalette(palette);
}

// Messages about reading and parsing name the entry at fault, which may be the descriptor, its
// model or its palette. Messages about meshes and the rig name no entry and end in a line break.
// Tests are called Case0 to Case8 after their position, because the descriptions hold spaces,
// which GoogleTest does not take in names; a case inserted in the middle renumbers those behind
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertFailures,
    ::testing::Values(FailureCase{"descriptor that does not parse",
                                  {{"Broken.adr", "<ActorRuntime><Base"}},
                                  "Broken.adr",
                                  "Error parsing \"Broken.adr\"."},
                      FailureCase{"descriptor without a model name",
                                  {{"Broken.adr", "<ActorRuntime><Base/></ActorRuntime>"}},
                                  "Broken.adr",
                                  "Error parsing \"Broken.adr\"."},
                      FailureCase{"model missing from the packs",
                                  {{"Lost.adr", ActorXml("Missing.dmod")}},
                                  "Lost.adr",
                                  "Error reading \"Missing.dmod\"."},
                      FailureCase{"model that does not parse",
                                  {{"Bad.adr", ActorXml("Bad.dmod")}, {"Bad.dmod", "DMOD"}},
                                  "Bad.adr",
                                  "Error parsing \"Bad.dmod\"."},
                      FailureCase{"palette missing from the packs",
                                  {{"Tinted.adr", ActorXml("Knight.dmod", "Missing.dmat")}},
                                  "Tinted.adr",
                                  "Error reading \"Missing.dmat\"."},
                      FailureCase{"palette that does not parse",
                                  {{"Tinted.adr", ActorXml("Knight.dmod", "Bad.dmat")}, {"Bad.dmat", "DMAT\x02"}},
                                  "Tinted.adr",
                                  "Error parsing \"Bad.dmat\"."},
                      FailureCase{"second of three meshes without definition",
                                  {{"Three.adr", ActorXml("Three.dmod")},
                                   {"Three.dmod", ModelBytes(ThreeMeshesSecondUnknown())}},
                                  "Three.adr",
                                  "Failed to convert mesh.\n"},
                      FailureCase{"more meshes than palette materials",
                                  {{"Two.adr", ActorXml("Two.dmod")}, {"Two.dmod", ModelBytes(TwoMeshesOneMaterial())}},
                                  "Two.adr",
                                  "Failed to convert mesh.\n"},
                      FailureCase{"two rig bones of one name",
                                  {{"Knight_Rig.mrn", NetworkNamingSpineTwice()}},
                                  "Knight.adr",
                                  "Failed to initialize rig state.\n"}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return "Case" + std::to_string(param.index); });

class ConvertCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::map<std::string, std::string> entries = StandardEntries();
        entries.merge(BorrowerEntries());
        titlegen::ModelData bare = StandardModel();
        // Without an embedded palette the model has to take its material from Tinted.dmat, so a
        // written file shows that the separate palette was used.
        bare.palette.clear();
        entries["Tinted.adr"] = ActorXml("Bare.dmod", "Tinted.dmat");
        entries["Bare.dmod"] = ModelBytes(bare);
        entries["Tinted.dmat"] = PaletteBytes();
        std::string error;
        ASSERT_TRUE(title_.Load(entries, error)) << error;
    }

    DiskTitle title_;
};

TEST_F(ConvertCommandTest, NothingSelectedOrNoDataDoesNothingQuietly) {
    const ActorLine* knight = title_.Actor("Knight.adr");
    ASSERT_NE(knight, nullptr);
    ConvertSources notReady = title_.Sources();
    notReady.gameDataReady = false;
    // The name is one the title knows, but with a null entry there is nothing to read.
    ActorLine noEntry{"Knight.adr", nullptr};
    const struct {
        const char* what;
        const ActorLine* actor;
        ConvertSources sources;
    } cases[] = {{"no selection", nullptr, title_.Sources()},
                 {"line without entry", &noEntry, title_.Sources()},
                 {"data not ready", knight, notReady}};
    for (const auto& c : cases) {
        const ConvertRun run = Convert(title_, c.actor, true, nullptr, c.sources);
        // ConvertRun also starts as kIgnored, but Convert overwrites that with the command's
        // return value, so this checks a real result.
        EXPECT_EQ(run.outcome, ConvertOutcome::kIgnored) << c.what;
        EXPECT_TRUE(run.log.empty()) << c.what;
        EXPECT_FALSE(run.asked) << c.what;
    }
}

// An entry that is present but unreadable is a failure with a log line, unlike the null entry
// above, which is passed over quietly.
TEST_F(ConvertCommandTest, UnreadableActorEntryLogsTheActorName) {
    PackEntry broken;
    broken.length = 16;  // no pack behind it
    const ActorLine line{"Ghost.adr", &broken};
    const ConvertRun run = Convert(title_, &line);
    EXPECT_EQ(run.outcome, ConvertOutcome::kFailed);
    EXPECT_EQ(run.log, std::vector<std::string>{"Error reading \"Ghost.adr\"."});
}

TEST_F(ConvertCommandTest, CancelledFileChoiceEndsQuietly) {
    const ConvertRun run = Convert(title_, title_.Actor("Knight.adr"), false);
    // The question was asked and declined, which sets this outcome apart from kIgnored although
    // both leave the log empty.
    EXPECT_EQ(run.outcome, ConvertOutcome::kCancelled);
    EXPECT_TRUE(run.asked);
    EXPECT_TRUE(run.log.empty());
    EXPECT_FALSE(std::filesystem::exists(run.path));
}

TEST_F(ConvertCommandTest, SeparatePaletteTakesThePlaceOfTheEmbeddedOne) {
    const ConvertRun run = Convert(title_, title_.Actor("Tinted.adr"));
    EXPECT_EQ(run.outcome, ConvertOutcome::kWritten);
    EXPECT_TRUE(run.log.empty());
#ifdef TARVOX_HAVE_ASSIMP
    Assimp::Importer importer;
    const aiScene* scene = ImportFbx(importer, run.path);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    EXPECT_NE(FindMesh(scene, "Mesh_0"), nullptr);
    // The node is named after the actor, Tinted, and not after its model entry, Bare.dmod.
    EXPECT_NE(FindNode(scene->mRootNode, "Tinted"), nullptr);
#endif
}

TEST_F(ConvertCommandTest, BorrowingActorOffersTheFittingSkeletonsInCatalogOrder) {
    std::vector<std::string> offered;
    // Notes each candidate as rig and skeleton name, then stops. The order of the notes is the
    // order in which they were offered.
    const RigChooser stop = [&](const std::vector<RigCandidate>& candidates) {
        for (const RigCandidate& candidate : candidates) offered.push_back(candidate.rigName + ":" + candidate.name);
        return RigChoice{RigChoice::kStop, 0};
    };
    const ConvertRun stopped = Convert(title_, title_.Actor("Borrower.adr"), true, stop);
    EXPECT_EQ(stopped.outcome, ConvertOutcome::kStopped);
    EXPECT_TRUE(stopped.log.empty());
    // Stopping in the rig choice ends the conversion before a file name is asked for.
    EXPECT_FALSE(stopped.asked);
    EXPECT_EQ(offered, (std::vector<std::string>{"Knight_Rig:Combat", "Second_Rig:Spare"}));

    // Declining differs from stopping: the conversion goes on and writes the model without a
    // skeleton, hence no bones and no Hand node below.
    const ConvertRun declined =
        Convert(title_, title_.Actor("Borrower.adr"), true, [](const std::vector<RigCandidate>&) {
            return RigChoice{RigChoice::kDeclined, 0};
        });
    EXPECT_EQ(declined.outcome, ConvertOutcome::kWritten);
#ifdef TARVOX_HAVE_ASSIMP
    Assimp::Importer importer;
    const aiMesh* bare = ImportedMesh(importer, declined.path);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->mNumBones, 0u);
    EXPECT_EQ(FindNode(importer.GetScene()->mRootNode, "Hand"), nullptr);
#endif

    // Index 1 is the second skeleton offered above, Second_Rig:Spare.
    const ConvertRun chosen = Convert(title_, title_.Actor("Borrower.adr"), true, [](const std::vector<RigCandidate>&) {
        return RigChoice{RigChoice::kChosen, 1};
    });
    EXPECT_EQ(chosen.outcome, ConvertOutcome::kWritten);
#ifdef TARVOX_HAVE_ASSIMP
    EXPECT_TRUE(SkinnedToHand(chosen.path));
#endif
}

TEST_F(ConvertCommandTest, WrittenFileReportsTheFormatVersionOnStandardOutput) {
    const ConvertRun run = Convert(title_, title_.Actor("Knight.adr"));
    ASSERT_EQ(run.outcome, ConvertOutcome::kWritten);
    EXPECT_TRUE(run.log.empty());
    int major = 0, minor = 0, revision = 0;
    // Asks the library for its version so that the test holds no fixed number. Values 1, 2 and 3
    // would give "FBX file format version 1.2.3" followed by a blank line.
    fbx::FbxManager::GetFileFormatVersion(major, minor, revision);
    EXPECT_EQ(run.printed, "FBX file format version " + std::to_string(major) + "." + std::to_string(minor) + "." +
                               std::to_string(revision) + "\n\n");
#ifdef TARVOX_HAVE_ASSIMP
    Assimp::Importer importer;
    const aiMesh* mesh = ImportedMesh(importer, run.path);
    ASSERT_NE(mesh, nullptr);
    EXPECT_NE(FindBone(mesh, "Hand"), nullptr);
    EXPECT_NE(FindNode(importer.GetScene()->mRootNode, "Knight"), nullptr);
#endif
}

TEST_F(ConvertCommandTest, UnwritableFileIsAWriteFailureWithoutLogLine) {
    ConvertChoices choices;
    const std::string path = TempPath("x") + "/no/such/folder/out.fbx";
    choices.chooseFileName = [&](std::string& fileName) {
        fileName = path;
        return true;
    };
    LogCapture capture;
    ::testing::internal::CaptureStdout();
    std::string problem;
    // Called directly because the Convert helper does not pass a problem string.
    EXPECT_EQ(ConvertCommand(title_.Sources(), title_.Actor("Knight.adr"), choices, &problem),
              ConvertOutcome::kWriteFailed);
    // The reason the window logs names the file.
    EXPECT_NE(problem.find(path), std::string::npos) << problem;
    const std::string printed = ::testing::internal::GetCapturedStdout();
    const std::string first = "Call to FbxExporter::Initialize() failed.\nError returned: ";
    EXPECT_EQ(printed.compare(0, first.size(), first), 0) << printed;
    // The 2 stands for the closing line breaks, so a larger size means at least one character of
    // error text. It also keeps the substr below within the string.
    ASSERT_GT(printed.size(), first.size() + 2) << "the error text is missing: " << printed;
    EXPECT_EQ(printed.substr(printed.size() - 2), "\n\n") << printed;
    // The search starts behind the prefix, which has a line break of its own. With a prefix of 50
    // characters and an error text of 10, printed has 62 and the next break must be at 60; an
    // earlier one would mean a further line.
    EXPECT_EQ(printed.find('\n', first.size()), printed.size() - 2) << "more than the two lines: " << printed;
    // The command leaves the log alone here and hands the reason back through problem.
    EXPECT_TRUE(capture.lines.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace tarvox::exporttest
