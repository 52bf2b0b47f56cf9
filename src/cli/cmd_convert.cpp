// tarvox-cli convert: one actor to an FBX file, or every actor (or those matching a pattern)
// into a folder, spread over all cores.
//
// Conversions of different actors share only data that does not change while they run (the
// packs, read positionally; the material library; the rig catalog) and the process-wide
// channels, which lock: the log, the debugger output, the exporter's standard output, the
// string cache and the pools. Each conversion has its own FBX manager.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/convert_command.h"
#include "app/log.h"
#include "cli/command.h"
#include "cli/title_load.h"
#include "descriptors/descriptors.h"
#include "gamedata/gamedata.h"
#include "gamedata/listing.h"
#include "gamedata/rig_catalog.h"
#include "scene/file_base_name.h"

namespace tarvox::cli {

namespace {

// The title's data as a conversion reads it.
struct LoadedTitle {
    GameData data;
    SortedActorList actors;
};

ConvertSources SourcesOf(const LoadedTitle& title) {
    ConvertSources sources;
    sources.store = &title.data.store;
    sources.materials = &title.data.materials;
    sources.rigs = &title.data.rigs;
    sources.gameDataReady = title.data.ready;
    return sources;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// A name typed without extension gets ".fbx", as the save dialog's default extension does.
std::string WithFbxExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (path.find('.', start) != std::string::npos) return path;
    return path + ".fbx";
}

// The output file of one conversion. Without --force it is created, empty, when the conversion
// asks for its name, so that no file that appeared since the first look is replaced; the empty
// file goes again unless the conversion wrote the file.
class OutputFile {
  public:
    OutputFile(std::string path, bool force) : path_(std::move(path)), force_(force) {}
    ~OutputFile() {
        if (claimed_ && !kept_) std::remove(path_.c_str());
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The file-name choice of the conversion: false (nothing is written) when the file cannot be
    // claimed; Problem() then says why.
    FbxFileNameChooser Chooser() {
        return [this](std::string& fileName) {
            if (!force_ && !Claim()) return false;
            fileName = path_;
            return true;
        };
    }
    void Keep() { kept_ = true; }
    const std::string& Problem() const { return problem_; }

  private:
    bool Claim() {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            const int error = errno;
            problem_ = error == EEXIST ? path_ + " exists; give --force to replace it"
                                       : "cannot create " + path_ + ": " + std::strerror(error);
            return false;
        }
        ::close(fd);
        claimed_ = true;
        return true;
    }

    std::string path_;
    bool force_;
    bool claimed_ = false;
    bool kept_ = false;
    std::string problem_;
};

std::string CandidateLabel(const RigCandidate& candidate) {
    return candidate.hasName ? candidate.name : std::string("(unnamed)");
}

std::string DescribeCandidates(const std::vector<RigCandidate>& candidates, const char* indent) {
    std::string text;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        text += indent + std::to_string(i) + "  " + CandidateLabel(candidates[i]) + "  (rig " + candidates[i].rigName +
                ", " + std::to_string(candidates[i].skeleton->bones.size()) + " bones)\n";
    }
    return text;
}

// The candidate --rig names: the one candidate of that name, else the one at that position
// from 0. Empty, with the reason in `problem`, when it names none or several.
std::optional<std::size_t> FindRigPick(const std::vector<RigCandidate>& candidates, const std::string& pick,
                                       std::string& problem) {
    std::optional<std::size_t> named;
    std::size_t sameName = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!candidates[i].hasName || candidates[i].name != pick) continue;
        if (!named) named = i;
        ++sameName;
    }
    if (sameName > 1) {
        problem = "names " + std::to_string(sameName) + " of the skeletons that fit; pick one by its position";
        return std::nullopt;
    }
    if (named) return named;
    problem = "names none of the skeletons that fit";
    if (pick.empty() || pick.find_first_not_of("0123456789") != std::string::npos || pick.size() > 9)
        return std::nullopt;
    const std::size_t index = std::stoul(pick);
    if (index < candidates.size()) return index;
    return std::nullopt;
}

// -o of one actor names the file; a folder there is a slip for --all.
bool NamesFolder(const std::string& path) {
    std::error_code ec;
    return path.back() == '/' || std::filesystem::is_directory(path, ec);
}

// --- one actor ----------------------------------------------------------------------------

int ConvertOne(const Arguments& args, const LoadedTitle& title) {
    const std::string actorName = args.positional.front();
    const std::vector<ActorLine>& lines = title.actors.Lines();
    auto found =
        std::find_if(lines.begin(), lines.end(), [&](const ActorLine& line) { return line.name == actorName; });
    if (found == lines.end()) return Failure("no actor named \"" + actorName + "\" (see tarvox-cli actors)");

    if (NamesFolder(args.Value("o")))
        return UsageError("-o " + args.Value("o") + " is a folder; give the file to write (--all fills a folder)");
    const std::string output = WithFbxExtension(args.Value("o"));
    const bool force = args.Has("force");
    // A first look, so that an existing file is reported before the work of converting.
    if (!force && FileExists(output)) return Failure(output + " exists; give --force to replace it");

    OutputFile file(output, force);
    int stopCode = kExitOk;
    bool rigAsked = false;
    ConvertChoices choices;
    choices.chooseFileName = file.Chooser();
    choices.exportTextures = !args.Has("no-textures");
    choices.replaceTextures = force;
    const bool hasPick = args.Has("rig");
    const std::string pick = args.Value("rig");
    choices.chooseRig = [&](const std::vector<RigCandidate>& candidates) {
        rigAsked = true;
        RigChoice choice;
        choice.kind = RigChoice::kStop;
        if (!hasPick) {
            std::fprintf(stderr, "tarvox-cli: several skeletons fit %s; pick one with --rig NAME or --rig INDEX:\n%s",
                         actorName.c_str(), DescribeCandidates(candidates, "  ").c_str());
            stopCode = kExitUsage;
            return choice;
        }
        std::string problem;
        const std::optional<std::size_t> index = FindRigPick(candidates, pick, problem);
        if (!index) {
            std::fprintf(stderr, "tarvox-cli: --rig %s %s %s:\n%s", pick.c_str(), problem.c_str(), actorName.c_str(),
                         DescribeCandidates(candidates, "  ").c_str());
            stopCode = kExitFailure;
            return choice;
        }
        choice.kind = RigChoice::kChosen;
        choice.index = *index;
        return choice;
    };

    switch (ConvertCommand(SourcesOf(title), &*found, choices)) {
        case ConvertOutcome::kWritten:
            file.Keep();
            std::printf("%s -> %s\n", actorName.c_str(), output.c_str());
            if (hasPick && !rigAsked)
                std::fprintf(stderr, "tarvox-cli: --rig %s was not used: %s had no skeletons to choose between\n",
                             pick.c_str(), actorName.c_str());
            return kExitOk;
        case ConvertOutcome::kStopped:
            return stopCode;
        case ConvertOutcome::kCancelled:
            return Failure(file.Problem());
        case ConvertOutcome::kWriteFailed:
            return Failure("cannot write " + output);
        default:
            return kExitFailure;  // the log line that stopped it is on stderr
    }
}

// --- every actor --------------------------------------------------------------------------

struct ActorJob {
    const ActorLine* actor = nullptr;
    std::string output;
    std::string problem;  // set before converting: the job is not run and counts as failed
};

// The log lines of the conversion running on this thread, so that each actor reports its own.
thread_local std::vector<std::string>* tCapturedLog = nullptr;

class Reporter {
  public:
    Reporter(std::size_t total, bool progress) : total_(total), progress_(progress) {}

    void Finished(const std::string& line, bool toStdout, const std::string& notes = std::string()) {
        std::lock_guard<std::mutex> guard(lock_);
        ++done_;
        ClearProgress();
        if (!notes.empty()) {
            std::fputs(notes.c_str(), stderr);
            std::fflush(stderr);
        }
        std::fputs(line.c_str(), toStdout ? stdout : stderr);
        std::fflush(toStdout ? stdout : stderr);
        DrawProgress();
    }
    void Close() {
        std::lock_guard<std::mutex> guard(lock_);
        ClearProgress();
    }

  private:
    void ClearProgress() {
        if (!progress_) return;
        std::fputs("\r\033[K", stderr);
    }
    // The cursor goes back to the start of the line, so that what the conversions print
    // meanwhile on standard output (the exporter's version lines, longer than this text) writes
    // over the progress instead of running on after it.
    void DrawProgress() {
        if (!progress_ || done_ >= total_) return;
        std::fprintf(stderr, "converting %zu/%zu\r", done_, total_);
        std::fflush(stderr);
    }

    std::mutex lock_;
    std::size_t total_;
    std::size_t done_ = 0;
    bool progress_;
};

std::vector<ActorJob> PlanJobs(const LoadedTitle& title, const std::string& folder, const std::string& pattern,
                               bool force) {
    std::vector<ActorJob> jobs;
    std::map<std::string, const ActorLine*> taken;
    const std::string wildcard = "*" + pattern + "*";
    for (const ActorLine& line : title.actors.Lines()) {
        if (!pattern.empty() && !MatchWildcard(line.name.c_str(), wildcard.c_str())) continue;
        ActorJob job;
        job.actor = &line;
        job.output = (std::filesystem::path(folder) / (FileBaseName(line.name.c_str()) + ".fbx")).string();
        auto [place, fresh] = taken.emplace(job.output, &line);
        if (!fresh)
            job.problem = "same output file as " + place->second->name + " (" + job.output + ")";
        else if (!force && FileExists(job.output))
            job.problem = job.output + " exists; give --force to replace it";
        jobs.push_back(std::move(job));
    }
    return jobs;
}

// What every conversion of a batch shares.
struct BatchSettings {
    bool force = false;
    bool exportTextures = true;
    TextureFolder* textures = nullptr;
    const fbx::FbxWriteOptions* options = nullptr;
};

// Converts one planned actor; returns whether a file was written and the line that reports it.
// The log lines of a conversion that succeeded (textures that could not be had, pictures that
// went under another name) come first in the report; `notes` says whether there are any.
bool RunJob(const ActorJob& job, const ConvertSources& sources, const BatchSettings& batch, std::string& report,
            std::string& notes, std::size_t& texturesMissing) {
    const std::string& name = job.actor->name;
    if (!job.problem.empty()) {
        report = "failed " + name + ": " + job.problem + "\n";
        return false;
    }
    std::vector<std::string> logLines;
    tCapturedLog = &logLines;
    std::string stopReason;
    OutputFile file(job.output, batch.force);

    ConvertChoices choices;
    choices.writeOptions = batch.options;
    choices.chooseFileName = file.Chooser();
    choices.exportTextures = batch.exportTextures;
    choices.textureFolder = batch.textures;
    choices.texturesMissing = &texturesMissing;
    choices.chooseRig = [&](const std::vector<RigCandidate>& candidates) {
        stopReason = "several skeletons fit; convert it alone with --rig NAME or --rig INDEX:\n" +
                     DescribeCandidates(candidates, "    ");
        RigChoice choice;
        choice.kind = RigChoice::kStop;
        return choice;
    };
    const ConvertOutcome outcome = ConvertCommand(sources, job.actor, choices);
    tCapturedLog = nullptr;

    std::string why;
    switch (outcome) {
        case ConvertOutcome::kWritten:
            file.Keep();
            for (std::string line : logLines) {
                while (!line.empty() && line.back() == '\n') line.pop_back();
                notes += line + "\n";
            }
            report = "converted " + name + " -> " + job.output + "\n";
            return true;
        case ConvertOutcome::kStopped:
            why = stopReason;
            break;
        case ConvertOutcome::kCancelled:
            why = file.Problem();
            break;
        case ConvertOutcome::kWriteFailed:
            why = "cannot write " + job.output;
            break;
        default:
            why = logLines.empty() ? std::string("not converted") : logLines.back();
            break;
    }
    while (!why.empty() && why.back() == '\n') why.pop_back();
    report = "failed " + name + ": " + why + "\n";
    return false;
}

int ConvertAll(const Arguments& args, const LoadedTitle& title) {
    const std::string folder = args.Value("o");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::error_code notFolder;
    if (!std::filesystem::is_directory(folder, notFolder))
        return Failure("cannot make the folder " + folder + (ec ? ": " + ec.message() : std::string()));

    const bool force = args.Has("force");
    const std::string pattern = args.Value("pattern");
    const std::vector<ActorJob> jobs = PlanJobs(title, folder, pattern, force);
    if (jobs.empty() && !pattern.empty()) {
        std::fprintf(stderr, "tarvox-cli: no actor matches *%s*\n", pattern.c_str());
        std::printf(args.Has("no-textures") ? "0 converted, 0 failed\n"
                                            : "0 converted, 0 failed, 0 textures missing\n");
        return kExitFailure;
    }
    const ConvertSources sources = SourcesOf(title);
    // The actors already spread over the cores; each file compresses on its own thread.
    fbx::FbxWriteOptions options;
    options.threads = 1;
    // One textures folder for the whole batch: actors that share a texture share its file.
    TextureFolder textures((std::filesystem::path(folder) / "textures").string(), force);
    BatchSettings batch;
    batch.force = force;
    batch.exportTextures = !args.Has("no-textures");
    batch.textures = &textures;
    batch.options = &options;

    const LogSink previousSink = SetLogSink([](const std::string& line) {
        if (tCapturedLog != nullptr) {
            tCapturedLog->push_back(line);
            return;
        }
        std::fprintf(stderr, "%s%s", line.c_str(), !line.empty() && line.back() == '\n' ? "" : "\n");
    });

    Reporter reporter(jobs.size(), ::isatty(STDERR_FILENO) == 1);
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> converted{0};
    std::atomic<std::size_t> missingTextures{0};
    auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            std::string report;
            std::string notes;
            std::size_t missing = 0;
            const bool written = RunJob(jobs[i], sources, batch, report, notes, missing);
            if (written) {
                ++converted;
                missingTextures += missing;
            }
            reporter.Finished(report, written, notes);
        }
    };
    const std::size_t cores = std::max<std::size_t>(1, std::thread::hardware_concurrency());
    const std::size_t threadCount = std::min(cores, std::max<std::size_t>(1, jobs.size()));
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < threadCount; ++t) threads.emplace_back(work);
    work();
    for (std::thread& thread : threads) thread.join();
    reporter.Close();
    SetLogSink(previousSink);

    const std::size_t failed = jobs.size() - converted.load();
    if (batch.exportTextures)
        std::printf("%zu converted, %zu failed, %zu textures missing\n", converted.load(), failed,
                    missingTextures.load());
    else
        std::printf("%zu converted, %zu failed\n", converted.load(), failed);
    return failed == 0 ? kExitOk : kExitFailure;
}

int RunConvert(const Arguments& args) {
    const bool all = args.Has("all");
    if (!args.Has("o") || args.Value("o").empty()) return UsageError("give the output with -o");
    if (all && !args.positional.empty()) return UsageError("give either an actor or --all, not both");
    if (!all && args.positional.size() != 1) return UsageError("give one actor (or --all)");
    if (all && args.Has("rig")) return UsageError("--rig picks the skeleton of one actor; it does not go with --all");
    if (!all && args.Has("pattern")) return UsageError("--pattern goes with --all");

    LoadedTitle title;
    if (const int code = LoadTitle(args, title.data, title.actors); code != kExitOk) return code;
    return all ? ConvertAll(args, title) : ConvertOne(args, title);
}

}  // namespace

TARVOX_COMMAND("convert",
               "convert (--assets DIR | --title NAME) (ACTOR -o FILE.fbx [--rig NAME|INDEX] | --all -o OUTDIR "
               "[--pattern TEXT]) [--force] [--no-textures]",
               {"assets", "title", "o", "rig", "pattern"}, RunConvert, {"all", "force", "no-textures"});

}  // namespace tarvox::cli
