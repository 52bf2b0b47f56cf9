// Converting many actors into a folder: the plan, what happens to existing files, the reports,
// the rig choice per actor and a cancel that stops after the actors already started.
#include "app/batch_convert.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>

#include "app/convert_title.h"

namespace tarvox::exporttest {
namespace {

namespace fs = std::filesystem;

// Runs batches of actor conversions on a small title and checks the report lines, the summary
// counts and the files left in the output folder. The fixture loads the title and makes the
// folder. A test turns actor names into lines with Actors, plans jobs from them with PlanBatch,
// may settle existing files with ApplyExistingFiles, and passes the jobs to Run, which calls
// RunBatch with a wrapped report callback. The plan records which outputs exist, so a file meant
// to count as existing must be written before PlanBatch is called.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which differs from the "old" marker used below.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BatchConvertTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::map<std::string, std::string> entries = StandardEntries();
        // merge moves over the entries whose names are not in the map yet, so a standard entry
        // wins over a borrower entry of the same name.
        entries.merge(BorrowerEntries());
        // The descriptor can be read but names a model the title does not hold, so the title loads
        // and the failure comes during conversion.
        entries["Lost.adr"] = ActorXml("Missing.dmod");
        // Equal actors under different names give the cancel test six jobs with six separate
        // output files.
        for (int i = 0; i < 6; ++i) entries["Copy" + std::to_string(i) + ".adr"] = entries["Knight.adr"];
        std::string error;
        ASSERT_TRUE(title_.Load(entries, error)) << error;
        out_ = TempPath("batch");
        fs::create_directories(out_);
    }

    // Copies the lines in the order of the names. An unknown name records a failure and is left
    // out, so the result can be shorter than the list.
    std::vector<ActorLine> Actors(const std::vector<std::string>& names) const {
        std::vector<ActorLine> actors;
        for (const std::string& name : names) {
            const ActorLine* line = title_.Actor(name);
            EXPECT_NE(line, nullptr) << name;
            if (line != nullptr) actors.push_back(*line);
        }
        return actors;
    }

    // Runs the batch with standard output swallowed; the reports' lines in `lines`.
    BatchSummary Run(const std::vector<BatchJob>& jobs, BatchOptions options,
                     std::vector<std::string>* lines = nullptr) {
        // The caller's callback is copied out before the member is replaced. Calling
        // options.onReport from inside the wrapper would call the wrapper again without end.
        auto outer = options.onReport;
        options.onReport = [&](const BatchReport& report) {
            // Appended without a lock, so this relies on reports arriving one at a time even when
            // the batch uses several threads.
            if (lines != nullptr) lines->push_back(report.line);
            if (outer) outer(report);
        };
        ::testing::internal::CaptureStdout();
        const BatchSummary summary = RunBatch(title_.Sources(), jobs, options);
        ::testing::internal::GetCapturedStdout();
        return summary;
    }

    // Does not descend into subfolders but lists them by name, so a stray textures folder would
    // show up in a comparison.
    std::set<std::string> FolderFiles() const {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(out_))
            names.insert(entry.path().filename().string());
        return names;
    }

    DiskTitle title_;
    std::string out_;
};

TEST_F(BatchConvertTest, PlanNamesOneFilePerBaseNameAndMarksExistingOnes) {
    WriteText(out_ + "/Knight.fbx", "old");
    ActorLine again = *title_.Actor("Knight.adr");
    // The part before the backslash does not reach the output name, so this actor also maps to
    // Knight.fbx and clashes with the first one.
    again.name = "Old\\Knight.adr";
    std::vector<ActorLine> actors = Actors({"Knight.adr", "Lost.adr"});
    actors.push_back(again);
    const std::vector<BatchJob> jobs = PlanBatch(actors, out_, OutputFormat::kFbx);
    // A clash does not shorten the plan: the later job stays in its place and carries the problem
    // text.
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].output, out_ + "/Knight.fbx");
    EXPECT_TRUE(jobs[0].exists);
    EXPECT_FALSE(jobs[1].exists);
    EXPECT_NE(jobs[2].problem.find("same output file as Knight.adr"), std::string::npos) << jobs[2].problem;
    EXPECT_TRUE(AnyOutputExists(jobs));
    EXPECT_EQ(PlanBatch(actors, out_, OutputFormat::kGlb)[0].output, out_ + "/Knight.glb");
}

TEST_F(BatchConvertTest, EachWayWithExistingFiles) {
    const struct {
        const char* what;
        ExistingFiles policy;
        bool replace;
        const char* knightLine;
        const char* summary;
        bool kept;
    } cases[] = {
        {"refuse", ExistingFiles::kRefuse, false, "failed Knight.adr: {out}/Knight.fbx exists; ask first",
         "1 converted, 1 failed, 0 textures missing", true},
        {"replace", ExistingFiles::kReplace, true, "converted Knight.adr -> {out}/Knight.fbx",
         "2 converted, 0 failed, 0 textures missing", false},
        {"skip", ExistingFiles::kSkip, false, "skipped Knight.adr: {out}/Knight.fbx exists",
         "1 converted, 0 failed, 0 textures missing, 1 skipped", true},
    };
    for (const auto& c : cases) {
        // Starts from an empty folder, since Copy0.fbx from the previous case would otherwise
        // count as existing and change the counts.
        fs::remove_all(out_);
        fs::create_directories(out_);
        WriteText(out_ + "/Knight.fbx", "old");
        std::vector<BatchJob> jobs = PlanBatch(Actors({"Knight.adr", "Copy0.adr"}), out_, OutputFormat::kFbx);
        ApplyExistingFiles(jobs, c.policy, "ask first");
        BatchOptions options;
        options.replaceExisting = c.replace;
        std::vector<std::string> lines;
        const BatchSummary summary = Run(jobs, options, &lines);
        std::string expected = c.knightLine;
        // Puts the real folder in place of the five characters "{out}", which occur once in each
        // table line.
        expected.replace(expected.find("{out}"), 5, out_);
        // Searched for instead of indexed, because the order in which the two actors finish is not
        // fixed.
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end())
            << c.what << ": " << ::testing::PrintToString(lines);
        EXPECT_EQ(SummaryLine(summary), c.summary) << c.what;
        EXPECT_EQ(ReadText(out_ + "/Knight.fbx") == "old", c.kept) << c.what;
        EXPECT_TRUE(fs::exists(out_ + "/Copy0.fbx")) << c.what;
    }
}

// No chooser is set, so Borrower.adr, which fits two skeletons, fails instead of getting one of
// them by guess.
TEST_F(BatchConvertTest, EveryActorReportsOneLineWithItsReason) {
    std::vector<BatchJob> jobs =
        PlanBatch(Actors({"Knight.adr", "Lost.adr", "Borrower.adr"}), out_, OutputFormat::kFbx);
    std::vector<std::string> lines;
    std::vector<std::size_t> done;
    BatchOptions options;
    options.onReport = [&](const BatchReport& report) {
        done.push_back(report.done);
        EXPECT_EQ(report.total, 3u);
    };
    const BatchSummary summary = Run(jobs, options, &lines);
    EXPECT_EQ(SummaryLine(summary), "1 converted, 2 failed, 0 textures missing");
    EXPECT_EQ(done, (std::vector<std::size_t>{1, 2, 3}));
    // Compared as a set because the lines come in finishing order. The done values 1, 2, 3 already
    // show that there were three reports.
    const std::set<std::string> got(lines.begin(), lines.end());
    EXPECT_EQ(got, (std::set<std::string>{"converted Knight.adr -> " + out_ + "/Knight.fbx",
                                          "failed Lost.adr: Error reading \"Missing.dmod\".",
                                          "failed Borrower.adr: several skeletons fit"}));
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"Knight.fbx"}));
}

TEST_F(BatchConvertTest, TheRigChooserDecidesPerActor) {
    std::vector<BatchJob> jobs = PlanBatch(Actors({"Borrower.adr"}), out_, OutputFormat::kFbx);
    std::vector<std::string> asked;
    BatchOptions options;
    options.chooseRig = [&](const BatchJob& job, const std::vector<RigCandidate>& candidates, std::string&) {
        asked.push_back(job.actor.name + ":" + std::to_string(candidates.size()));
        // Indexes count from 0, so this takes the second of the two candidates.
        return RigChoice{RigChoice::kChosen, 1};
    };
    EXPECT_EQ(SummaryLine(Run(jobs, options)), "1 converted, 0 failed, 0 textures missing");
    EXPECT_EQ(asked, std::vector<std::string>{"Borrower.adr:2"});
#ifdef TARVOX_HAVE_ASSIMP
    EXPECT_TRUE(SkinnedToHand(out_ + "/Borrower.fbx"));
#endif

    options.chooseRig = [](const BatchJob&, const std::vector<RigCandidate>&, std::string& reason) {
        // This text becomes the end of the failure line, after "failed Borrower.adr: ".
        reason = "cancelled in the rig dialog";
        return RigChoice{RigChoice::kStop, 0};
    };
    std::vector<std::string> lines;
    jobs = PlanBatch(Actors({"Borrower.adr"}), out_ + "/again", OutputFormat::kFbx);
    // The stopped job writes nothing, but fs::is_empty throws for a path that does not exist, so
    // the folder is made here.
    fs::create_directories(out_ + "/again");
    Run(jobs, options, &lines);
    EXPECT_EQ(lines, std::vector<std::string>{"failed Borrower.adr: cancelled in the rig dialog"});
    EXPECT_TRUE(fs::is_empty(out_ + "/again"));
}

TEST_F(BatchConvertTest, UnwritableFolderGivesTheWritersReasonWithThePath) {
    std::vector<BatchJob> jobs = PlanBatch(Actors({"Knight.adr"}), out_ + "/missing", OutputFormat::kFbx);
    BatchOptions options;
    options.replaceExisting = true;  // straight to the writer, which cannot create the file
    std::vector<std::string> lines;
    EXPECT_EQ(SummaryLine(Run(jobs, options, &lines)), "0 converted, 1 failed, 0 textures missing");
    ASSERT_EQ(lines.size(), 1u);
    // rfind with start 0 can match at index 0 or not at all, which makes it a prefix test.
    EXPECT_EQ(lines[0].rfind("failed Knight.adr: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(out_ + "/missing/Knight.fbx"), std::string::npos) << lines[0];
}

TEST_F(BatchConvertTest, CancelStopsAfterTheStartedActorsAndLeavesNoPartialFile) {
    std::vector<ActorLine> actors =
        Actors({"Copy0.adr", "Copy1.adr", "Copy2.adr", "Copy3.adr", "Copy4.adr", "Copy5.adr"});
    std::vector<BatchJob> jobs = PlanBatch(actors, out_, OutputFormat::kFbx);
    // Atomic because the report callback sets it while the batch threads read it.
    std::atomic<bool> cancel{false};
    BatchOptions options;
    options.threads = 2;
    options.cancel = &cancel;
    options.onReport = [&](const BatchReport& report) {
        if (report.done == 2) cancel = true;
    };
    std::vector<std::string> lines;
    const BatchSummary summary = Run(jobs, options, &lines);
    // The two threads each had one actor in hand when the cancel came, at most.
    EXPECT_GE(summary.converted, 2u);
    // Two actors finished before the flag was set, and two more in hand give 2 + 2 = 4. At least
    // two of the six are therefore not started.
    EXPECT_LE(summary.converted, 4u);
    EXPECT_EQ(summary.failed, 0u);
    EXPECT_EQ(summary.converted + summary.notStarted, 6u);
    // Actors that were not started get no report line.
    EXPECT_EQ(lines.size(), summary.converted);
    EXPECT_NE(SummaryLine(summary).find(" not started (cancelled)"), std::string::npos) << SummaryLine(summary);
    // Every file there is whole, and nothing else is.
    const std::set<std::string> files = FolderFiles();
    EXPECT_EQ(files.size(), summary.converted);
    for (const std::string& name : files) {
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
        EXPECT_GT(fs::file_size(out_ + "/" + name), 1000u) << name;
    }
}

}  // namespace
}  // namespace tarvox::exporttest
