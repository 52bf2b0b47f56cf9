/*
 * Plans and runs the conversion of many actors into one folder. PlanBatch gives each actor an
 * output path and marks clashes and existing files; ApplyExistingFiles turns the marks of existing
 * files into skips or problems, so it belongs between PlanBatch and RunBatch. RunBatch spreads the
 * jobs over the shared thread pool, where RunJob passes each through ConvertCommand and turns the
 * outcome into one report. The lanes share the locked counters in Reports and one texture folder,
 * while log lines are gathered per thread.
 */
#include "app/batch_convert.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "app/claimed_output_file.h"
#include "app/log.h"
#include "fbx_export/actor_fbx.h"
#include "foundation/thread_pool.h"
#include "scene/file_base_name.h"

namespace tarvox {

namespace {

bool FileExists(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as an
    // existing file.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// The log lines of the conversion running on this thread, so that each actor reports its own.
thread_local std::vector<std::string>* tCapturedLog = nullptr;

// While it exists, lines logged by a batch's conversions are kept for their reports; other
// lines go where they went before.
class LogCapture {
  public:
    LogCapture() {
        previous_ = SetLogSink([this](const std::string& line) {
            // The pointer is thread-local, so a thread that is not inside RunJob finds null here
            // and its line goes on to the earlier sink.
            if (tCapturedLog != nullptr) {
                tCapturedLog->push_back(line);
                return;
            }
            if (previous_) {
                previous_(line);
                return;
            }
            // With no earlier sink the line goes to stderr, given a line end only if it lacks one:
            // "a" and "a\n" print alike.
            std::fprintf(stderr, "%s%s", line.c_str(), !line.empty() && line.back() == '\n' ? "" : "\n");
        });
    }
    ~LogCapture() { SetLogSink(std::move(previous_)); }
    // The installed sink holds this object's address, so a copy would restore the earlier sink
    // twice.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

  private:
    LogSink previous_;
};

// Serialises the reports and counts the jobs that ended.
class Reports {
  public:
    Reports(const BatchOptions& options, std::size_t total) : options_(options), total_(total) {}

    void Add(const BatchJob& job, BatchReport::Kind kind, std::string line, std::vector<std::string> notes = {},
             std::size_t texturesMissing = 0) {
        // The lock is held through onReport as well, which keeps the done counts in rising order
        // for the receiver; a slow receiver holds up the other lanes' reports.
        std::lock_guard<std::mutex> guard(lock_);
        ++done_;
        summary_.texturesMissing += texturesMissing;
        if (kind == BatchReport::kWritten) ++summary_.converted;
        if (kind == BatchReport::kFailed) ++summary_.failed;
        if (kind == BatchReport::kSkipped) ++summary_.skipped;
        if (!options_.onReport) return;
        BatchReport report;
        // Points into the caller's job list, so it is valid only as long as that list.
        report.job = &job;
        report.kind = kind;
        report.line = std::move(line);
        report.notes = std::move(notes);
        report.done = done_;
        report.total = total_;
        options_.onReport(report);
    }
    BatchSummary Summary() {
        std::lock_guard<std::mutex> guard(lock_);
        BatchSummary summary = summary_;
        // Each job that runs reports exactly once and a cancelled one not at all, so the
        // difference is what never started: 10 jobs with 7 reports leave 3.
        summary.notStarted = total_ - done_;
        return summary;
    }

  private:
    const BatchOptions& options_;
    std::mutex lock_;
    std::size_t total_;
    std::size_t done_ = 0;
    BatchSummary summary_;
};

std::string StripLineEnds(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Converts one planned actor and reports it.
void RunJob(const BatchJob& job, const ConvertSources& sources, const BatchOptions& options,
            const FbxFileOptions& writeOptions, TextureFolder* textures, Reports& reports) {
    const std::string& name = job.actor.name;
    if (job.skip) {
        reports.Add(job, BatchReport::kSkipped, "skipped " + name + ": " + job.output + " exists");
        return;
    }
    if (!job.problem.empty()) {
        reports.Add(job, BatchReport::kFailed, "failed " + name + ": " + job.problem);
        return;
    }
    std::vector<std::string> logLines;
    tCapturedLog = &logLines;
    std::string stopReason;
    // Declared outside the conversion so that every way out of this function runs its destructor,
    // which removes a claimed file that was not kept.
    ClaimedOutputFile file(job.output, options.replaceExisting, options.existsHint);

    ConvertChoices choices;
    choices.writeOptions = &writeOptions;
    choices.format = options.format;
    choices.exportTextures = options.exportTextures;
    choices.textureFolder = textures;
    std::size_t texturesMissing = 0;
    choices.texturesMissing = &texturesMissing;
    choices.chooseFileName = file.Chooser();
    choices.chooseRig = [&](const std::vector<RigCandidate>& candidates) {
        RigChoice choice;
        choice.kind = RigChoice::kStop;
        if (options.chooseRig) return options.chooseRig(job, candidates, stopReason);
        stopReason = "several skeletons fit";
        return choice;
    };
    std::string writeProblem;
    const ConvertOutcome outcome = ConvertCommand(sources, &job.actor, choices, &writeProblem);
    // The lane's thread goes on to other work, so the pointer must not outlive logLines.
    tCapturedLog = nullptr;

    std::string why;
    switch (outcome) {
        case ConvertOutcome::kWritten:
            // Without this the destructor would delete the file just written.
            file.Keep();
            for (std::string& line : logLines) line = StripLineEnds(std::move(line));
            reports.Add(job, BatchReport::kWritten, "converted " + name + " -> " + job.output, std::move(logLines),
                        texturesMissing);
            return;
        case ConvertOutcome::kStopped:
            why = stopReason.empty() ? std::string("stopped") : stopReason;
            break;
        case ConvertOutcome::kCancelled:
            // ConvertCommand cancels only when the file-name choice fails, which here means that
            // the claim failed and left its reason in Problem().
            why = file.Problem();
            break;
        case ConvertOutcome::kWriteFailed:
            why = writeProblem.empty() ? "cannot write " + job.output : writeProblem;
            break;
        default:
            // Failures inside ConvertCommand are logged rather than returned, so the last captured
            // line serves as the reason. An ignored actor logs nothing and gets "not converted".
            why = logLines.empty() ? std::string("not converted") : logLines.back();
            break;
    }
    reports.Add(job, BatchReport::kFailed, "failed " + name + ": " + StripLineEnds(why));
}

}  // namespace

const char* OutputExtension(OutputFormat format) { return format == OutputFormat::kGlb ? ".glb" : ".fbx"; }

std::vector<BatchJob> PlanBatch(const std::vector<ActorLine>& actors, const std::string& folder, OutputFormat format) {
    std::vector<BatchJob> jobs;
    jobs.reserve(actors.size());
    std::map<std::string, std::string> taken;  // output file -> the actor that has it
    for (const ActorLine& line : actors) {
        BatchJob job;
        job.actor = line;
        job.output =
            (std::filesystem::path(folder) / (FileBaseName(line.name.c_str()) + OutputExtension(format))).string();
        // emplace keeps the first owner of a path, so a later actor with the same file finds that
        // owner's name in place->second. Its exists flag stays false, and only the first actor
        // counts as meeting an existing file.
        auto [place, fresh] = taken.emplace(job.output, line.name);
        if (!fresh)
            job.problem = "same output file as " + place->second + " (" + job.output + ")";
        else
            job.exists = FileExists(job.output);
        jobs.push_back(std::move(job));
    }
    return jobs;
}

bool AnyOutputExists(const std::vector<BatchJob>& jobs) {
    return std::any_of(jobs.begin(), jobs.end(), [](const BatchJob& job) { return job.exists; });
}

void ApplyExistingFiles(std::vector<BatchJob>& jobs, ExistingFiles policy, const std::string& existsHint) {
    for (BatchJob& job : jobs) {
        if (!job.exists || !job.problem.empty()) continue;
        // kReplace matches neither test and leaves the job as it is; the file is then replaced
        // only if RunBatch also gets replaceExisting.
        if (policy == ExistingFiles::kSkip) job.skip = true;
        if (policy == ExistingFiles::kRefuse)
            job.problem = job.output + " exists" + (existsHint.empty() ? std::string() : "; " + existsHint);
    }
}

BatchSummary RunBatch(const ConvertSources& sources, const std::vector<BatchJob>& jobs, const BatchOptions& options) {
    ThreadPool& pool = ThreadPool::Shared();
    // With a pool of 8 lanes, 0 gives 8, 3 gives 3 and 16 is cut to 8.
    const std::size_t lanes =
        options.threads == 0 ? pool.Lanes() : std::min<std::size_t>(options.threads, pool.Lanes());
    // While the actors fill the lanes each file compresses on its own; fewer actors than lanes
    // leave the rest to their conversions' own loops on the same pool. The lanes that run out of
    // actors at the end take arrays of the last files.
    FbxFileOptions writeOptions;
    // With 8 lanes, 20 jobs give 1 and 3 jobs give 0.
    writeOptions.threads = jobs.size() >= lanes ? 1 : 0;
    writeOptions.idleLanesHelp = true;

    // One textures folder for the whole batch: actors that share a texture share its file.
    std::string texturePath = "textures";
    // PlanBatch puts all its jobs in one folder, so the first job's parent stands for the whole
    // batch.
    if (!jobs.empty()) texturePath = (std::filesystem::path(jobs.front().output).parent_path() / "textures").string();
    TextureFolder ownTextures(texturePath, options.replaceExisting);
    TextureFolder* textures = options.textureFolder != nullptr ? options.textureFolder : &ownTextures;

    LogCapture capture;
    Reports reports(options, jobs.size());
    pool.ParallelFor(jobs.size(), static_cast<unsigned>(lanes), [&](unsigned, std::size_t i) {
        // Returns without a report, which is how Summary comes to count the job as not started.
        if (options.cancel != nullptr && options.cancel->load()) return;
        RunJob(jobs[i], sources, options, writeOptions, textures, reports);
    });
    BatchSummary summary = reports.Summary();
    // SummaryLine mentions missing textures only when this is set, so a GLB batch leaves that
    // count out.
    summary.textures = options.exportTextures && options.format == OutputFormat::kFbx;
    return summary;
}

std::string SummaryLine(const BatchSummary& summary) {
    // For example, "5 converted, 1 failed, 2 textures missing, 3 not started (cancelled)" when
    // nothing was skipped.
    std::string line = std::to_string(summary.converted) + " converted, " + std::to_string(summary.failed) + " failed";
    if (summary.textures) line += ", " + std::to_string(summary.texturesMissing) + " textures missing";
    if (summary.skipped != 0) line += ", " + std::to_string(summary.skipped) + " skipped";
    if (summary.notStarted != 0) line += ", " + std::to_string(summary.notStarted) + " not started (cancelled)";
    return line;
}

}  // namespace tarvox
