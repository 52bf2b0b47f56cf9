// Converting many actors into one folder at once, spread over all cores: the command-line
// tool's `convert --all` and the window's Convert with several actors selected.
//
// Conversions of different actors share only data that does not change while they run (the
// packs, read positionally; the material library; the rig catalog) and the process-wide
// channels, which lock: the log, the debugger output, the exporter's standard output, the
// string cache and the pools. Each conversion has its own FBX manager.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/convert_command.h"
#include "app/rig_select.h"
#include "gamedata/listing.h"

namespace tarvox {

// One actor of a batch and the file it goes to.
struct BatchJob {
    ActorLine actor;
    std::string output;
    bool exists = false;  // the output file was there when the batch was planned
    bool skip = false;    // left out on purpose (an existing file kept); neither run nor failed
    std::string problem;  // set before converting: the job is not run and counts as failed
};

// ".fbx" or ".glb".
const char* OutputExtension(OutputFormat format);

// One job per actor, in the order given, each to FOLDER/BASENAME.EXT. Two actors whose files
// would be the same: the second fails with "same output file as ...". Existing files are only
// marked (see ApplyExistingFiles).
std::vector<BatchJob> PlanBatch(const std::vector<ActorLine>& actors, const std::string& folder, OutputFormat format);

bool AnyOutputExists(const std::vector<BatchJob>& jobs);

// What happens to the jobs whose file exists.
enum class ExistingFiles {
    kRefuse,   // they fail with "PATH exists" and `existsHint` after "; " when it is not empty
    kReplace,  // they run and replace the file
    kSkip,     // they are left out, reported as skipped
};
void ApplyExistingFiles(std::vector<BatchJob>& jobs, ExistingFiles policy, const std::string& existsHint = {});

// One job's end, as the progress sees it.
struct BatchReport {
    const BatchJob* job = nullptr;
    enum Kind { kWritten, kFailed, kSkipped } kind = kFailed;
    // "converted NAME -> PATH", "failed NAME: WHY" or "skipped NAME: PATH exists"; no line end.
    std::string line;
    // The lines a conversion that succeeded logged: textures that could not be had, pictures
    // that went under another name, textures connected to nothing.
    std::vector<std::string> notes;
    std::size_t done = 0;   // jobs ended so far, this one included
    std::size_t total = 0;  // jobs in the batch
};

// Decides between several fitting skeletons for one job; a kStop choice fails the job with
// `stopReason` (which the chooser may set) as its reason. Called on the job's thread.
using BatchRigChooser =
    std::function<RigChoice(const BatchJob& job, const std::vector<RigCandidate>& candidates, std::string& stopReason)>;

struct BatchOptions {
    // True: files that exist when a job writes are replaced (the jobs kept by ApplyExistingFiles
    // with kReplace). False: a job whose file appeared meanwhile fails and leaves it alone.
    bool replaceExisting = false;
    std::string existsHint;  // as for ApplyExistingFiles, for files that appear while running
    OutputFormat format = OutputFormat::kFbx;
    bool exportTextures = true;
    // The textures folder every job shares; when null, the batch uses FOLDER/textures beside the
    // first job's file, replacing pictures from before the batch only with replaceExisting.
    TextureFolder* textureFolder = nullptr;
    // Without a chooser, a job that several skeletons fit fails with "several skeletons fit".
    BatchRigChooser chooseRig;
    // Called once per job as it ends, one call at a time, from the thread that ran the job.
    std::function<void(const BatchReport& report)> onReport;
    // Set from any thread: no further job starts; those already started finish (a file is
    // either written whole or not at all).
    const std::atomic<bool>* cancel = nullptr;
    std::size_t threads = 0;  // 0: every lane of the shared pool (the cores the process may use)
};

struct BatchSummary {
    std::size_t converted = 0;
    std::size_t failed = 0;
    std::size_t skipped = 0;
    std::size_t notStarted = 0;       // left when the batch was cancelled
    bool textures = false;            // the jobs exported textures
    std::size_t texturesMissing = 0;  // over the actors converted
};

// Runs every job that is not skipped and has no problem, on up to `options.threads` threads;
// while it runs, the conversions' own log lines go into their reports instead of the log.
BatchSummary RunBatch(const ConvertSources& sources, const std::vector<BatchJob>& jobs, const BatchOptions& options);

// "C converted, F failed", then ", K textures missing" when textures were exported, then
// ", S skipped" and ", N not started (cancelled)" when not 0.
std::string SummaryLine(const BatchSummary& summary);

}  // namespace tarvox
