// tarvox-cli convert: one actor to an FBX file, or every actor (or those matching a pattern)
// into a folder, spread over all cores (app/batch_convert.h).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "app/batch_convert.h"
#include "app/claimed_output_file.h"
#include "app/convert_command.h"
#include "app/log.h"
#include "cli/command.h"
#include "cli/output_format_option.h"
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

// The result points into title.data, so the title must be loaded first and must outlive the
// conversion or batch that uses the sources.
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
    // symlink_status does not follow a link, so a link whose target is gone still counts as a file
    // that is there.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::string CandidateLabel(const RigCandidate& candidate) {
    // The label is for reading only. FindRigPick passes over candidates without a name, so such a
    // one can be picked by its position alone.
    return candidate.hasName ? candidate.name : std::string("(unnamed)");
}

// One line for each candidate, such as "0  (unnamed)  (rig hero, 52 bones)" after the indent. The
// number is the position --rig INDEX takes, so the list must be in the order FindRigPick gets.
// Every line ends in a line break, which is why the callers' messages add none.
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
    // The first candidate of that name; sameName goes on counting to tell one match from several.
    std::optional<std::size_t> named;
    std::size_t sameName = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!candidates[i].hasName || candidates[i].name != pick) continue;
        if (!named) named = i;
        ++sameName;
    }
    // Names go before positions: with a skeleton called "2", the pick "2" means that one and not
    // position 2. If two are called "2" the pick is refused and is not tried as a position.
    if (sameName > 1) {
        problem = "names " + std::to_string(sameName) + " of the skeletons that fit; pick one by its position";
        return std::nullopt;
    }
    if (named) return named;
    // Set before the position is tried, so it is filled even when a position is found; callers
    // read it only when the result is empty.
    problem = "names none of the skeletons that fit";
    // Digits only, and nine at most, keep std::stoul from throwing: 999999999 fits in 32 bits. It
    // would also read "1x" as 1, and "-1" as a huge number.
    if (pick.empty() || pick.find_first_not_of("0123456789") != std::string::npos || pick.size() > 9)
        return std::nullopt;
    const std::size_t index = std::stoul(pick);
    if (index < candidates.size()) return index;
    return std::nullopt;
}

// -o of one actor names the file; a folder there is a slip for --all.
bool NamesFolder(const std::string& path) {
    std::error_code ec;
    // back() needs a path that is not empty, which RunConvert has made sure of. A closing slash
    // means a folder even if nothing exists there yet.
    return path.back() == '/' || std::filesystem::is_directory(path, ec);
}

// --- one actor ----------------------------------------------------------------------------

int ConvertOne(const Arguments& args, const LoadedTitle& title, OutputFormat formatOption) {
    const std::string actorName = args.positional.front();
    // A reference and not a copy, since ConvertCommand is later given a pointer to the line found
    // in it.
    const std::vector<ActorLine>& lines = title.actors.Lines();
    auto found =
        std::find_if(lines.begin(), lines.end(), [&](const ActorLine& line) { return line.name == actorName; });
    if (found == lines.end()) return Failure("no actor named \"" + actorName + "\" (see tarvox-cli actors)");

    if (NamesFolder(args.Value("o")))
        return UsageError("-o " + args.Value("o") + " is a folder; give the file to write (--all fills a folder)");
    std::string output;
    OutputFormat format = OutputFormat::kFbx;
    std::string formatProblem;
    // Whether --format was given is passed apart from its value, because formatOption is kFbx both
    // when asked for and when left out.
    if (!ChooseOutputFile(args.Value("o"), formatOption, args.Has("format"), output, format, formatProblem))
        return UsageError(formatProblem);
    const bool force = args.Has("force");
    // A first look, so that an existing file is reported before the work of converting.
    if (!force && FileExists(output)) return Failure(output + " exists; give --force to replace it");

    // Supplies the file name chooser and must live until the switch below is done: Keep is called
    // only after a written file, and Problem tells why a conversion was cancelled.
    ClaimedOutputFile file(output, force, "give --force to replace it");
    // stopCode and rigAsked are set inside chooseRig, which captures by reference, and read after
    // ConvertCommand has returned.
    int stopCode = kExitOk;
    bool rigAsked = false;
    ConvertChoices choices;
    choices.chooseFileName = file.Chooser();
    choices.exportTextures = !args.Has("no-textures");
    choices.replaceTextures = force;
    choices.format = format;
    const bool hasPick = args.Has("rig");
    const std::string pick = args.Value("rig");
    choices.chooseRig = [&](const std::vector<RigCandidate>& candidates) {
        rigAsked = true;
        RigChoice choice;
        // Stopping is the preset answer, so each early return below ends the conversion; only a
        // pick that was found changes it.
        choice.kind = RigChoice::kStop;
        if (!hasPick) {
            std::fprintf(stderr, "tarvox-cli: several skeletons fit %s; pick one with --rig NAME or --rig INDEX:\n%s",
                         actorName.c_str(), DescribeCandidates(candidates, "  ").c_str());
            // A choice that was not made is a usage error, while a --rig that fits no candidate is
            // a failure, so scripts can tell them apart by the exit code.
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

    std::string writeProblem;
    switch (ConvertCommand(SourcesOf(title), &*found, choices, &writeProblem)) {
        case ConvertOutcome::kWritten:
            file.Keep();
            std::printf("%s -> %s\n", actorName.c_str(), output.c_str());
            // The chooser never ran, so the pick had no effect. This is only a notice: the file is
            // written and the exit code stays kExitOk.
            if (hasPick && !rigAsked)
                std::fprintf(stderr, "tarvox-cli: --rig %s was not used: %s had no skeletons to choose between\n",
                             pick.c_str(), actorName.c_str());
            return kExitOk;
        case ConvertOutcome::kStopped:
            // chooseRig has already printed the reason and the candidates, so only its code is
            // handed on.
            return stopCode;
        case ConvertOutcome::kCancelled:
            return Failure(file.Problem());
        case ConvertOutcome::kWriteFailed:
            return Failure("cannot write " + output + (writeProblem.empty() ? std::string() : ": " + writeProblem));
        default:
            return kExitFailure;  // the log line that stopped it is on stderr
    }
}

// --- every actor --------------------------------------------------------------------------

// The progress line on a terminal, with the per-actor lines printed above it.
class Reporter {
  public:
    Reporter(std::size_t total, bool progress) : total_(total), progress_(progress) {}

    // The old progress is wiped first and drawn again last, so the lines in between stand on their
    // own. It takes no lock, so reports must come one at a time.
    void Finished(const BatchReport& report) {
        ClearProgress();
        // What a conversion that succeeded logged (textures missing or renamed) comes first.
        for (const std::string& note : report.notes) std::fprintf(stderr, "%s\n", note.c_str());
        const bool toStdout = report.kind == BatchReport::kWritten;
        std::fprintf(toStdout ? stdout : stderr, "%s\n", report.line.c_str());
        // Standard output may be buffered; unless it is flushed here, the line could appear after
        // the progress drawn next on the other stream.
        std::fflush(toStdout ? stdout : stderr);
        done_ = report.done;
        DrawProgress();
    }
    void Close() { ClearProgress(); }

  private:
    void ClearProgress() {
        if (!progress_) return;
        // Goes to the start of the line and erases to its end.
        std::fputs("\r\033[K", stderr);
    }
    // The cursor goes back to the start of the line, so that what the conversions print
    // meanwhile on standard output (the exporter's version lines, longer than this text) writes
    // over the progress instead of running on after it.
    void DrawProgress() {
        // After the last job nothing is drawn, so no "converting 5/5" is left behind.
        if (!progress_ || done_ >= total_) return;
        std::fprintf(stderr, "converting %zu/%zu\r", done_, total_);
        std::fflush(stderr);
    }

    std::size_t total_;
    std::size_t done_ = 0;
    bool progress_;
};

int ConvertAll(const Arguments& args, const LoadedTitle& title, OutputFormat format) {
    const std::string folder = args.Value("o");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A second error code keeps the message of the first. The test for a folder decides, whatever
    // create_directories reported.
    std::error_code notFolder;
    if (!std::filesystem::is_directory(folder, notFolder))
        return Failure("cannot make the folder " + folder + (ec ? ": " + ec.message() : std::string()));

    const bool force = args.Has("force");
    const std::string pattern = args.Value("pattern");
    // The text may stand anywhere in the name: "elf" becomes "*elf*" and finds "shelf_01".
    const std::string wildcard = "*" + pattern + "*";
    std::vector<ActorLine> actors;
    for (const ActorLine& line : title.actors.Lines())
        if (pattern.empty() || MatchWildcard(line.name.c_str(), wildcard.c_str())) actors.push_back(line);
    // A pattern without a match is a failure, but a summary is still printed for whoever reads
    // standard output. A title without actors and without a pattern goes on to an empty batch.
    if (actors.empty() && !pattern.empty()) {
        std::fprintf(stderr, "tarvox-cli: no actor matches *%s*\n", pattern.c_str());
        std::printf(args.Has("no-textures") ? "0 converted, 0 failed\n"
                                            : "0 converted, 0 failed, 0 textures missing\n");
        return kExitFailure;
    }
    const char* existsHint = "give --force to replace it";
    std::vector<BatchJob> jobs = PlanBatch(actors, folder, format);
    // Existing files are dealt with before any job runs. The same rule goes into
    // options.replaceExisting for the running batch, and the two must agree.
    ApplyExistingFiles(jobs, force ? ExistingFiles::kReplace : ExistingFiles::kRefuse, existsHint);

    // Standard error is tested because the progress is drawn there; sent to a file, it gets no
    // control codes, even when standard output is a terminal.
    Reporter reporter(jobs.size(), ::isatty(STDERR_FILENO) == 1);
    BatchOptions options;
    options.replaceExisting = force;
    options.existsHint = existsHint;
    options.exportTextures = !args.Has("no-textures");
    options.format = format;
    // Nobody can be asked during a batch, so an actor with several fitting skeletons is stopped
    // and the candidates are listed in its reason.
    options.chooseRig = [](const BatchJob&, const std::vector<RigCandidate>& candidates, std::string& stopReason) {
        stopReason = "several skeletons fit; convert it alone with --rig NAME or --rig INDEX:\n" +
                     DescribeCandidates(candidates, "    ");
        RigChoice choice;
        choice.kind = RigChoice::kStop;
        return choice;
    };
    options.onReport = [&reporter](const BatchReport& report) { reporter.Finished(report); };
    const BatchSummary summary = RunBatch(SourcesOf(title), jobs, options);
    // A batch that ends with jobs not started leaves a progress line, which must go before the
    // summary is printed.
    reporter.Close();

    std::printf("%s\n", SummaryLine(summary).c_str());
    // Jobs that were never started count against success too, so a batch cut short does not return
    // kExitOk.
    return summary.failed == 0 && summary.notStarted == 0 ? kExitOk : kExitFailure;
}

// All checks of the options come before LoadTitle, so a wrong call is answered without waiting for
// the title. The later code relies on them: ConvertOne on exactly one positional, and NamesFolder
// on an -o that is not empty.
int RunConvert(const Arguments& args) {
    const bool all = args.Has("all");
    if (!args.Has("o") || args.Value("o").empty()) return UsageError("give the output with -o");
    if (all && !args.positional.empty()) return UsageError("give either an actor or --all, not both");
    if (!all && args.positional.size() != 1) return UsageError("give one actor (or --all)");
    if (all && args.Has("rig")) return UsageError("--rig picks the skeleton of one actor; it does not go with --all");
    if (!all && args.Has("pattern")) return UsageError("--pattern goes with --all");

    // Stays kFbx without --format. ConvertAll uses it as it is, while ConvertOne lets
    // ChooseOutputFile weigh it against the file name.
    OutputFormat format = OutputFormat::kFbx;
    std::string problem;
    if (args.Has("format") && !ParseOutputFormat(args.Value("format"), format, problem)) return UsageError(problem);

    LoadedTitle title;
    if (const int code = LoadTitle(args, title.data, title.actors); code != kExitOk) return code;
    return all ? ConvertAll(args, title, format) : ConvertOne(args, title, format);
}

}  // namespace

// The first list holds the options with a value, the second the plain flags. Names stand without
// dashes, as ParseArguments strips them, and must match the texts given to Has and Value above.
TARVOX_COMMAND("convert",
               "convert (--assets DIR | --title NAME) (ACTOR -o FILE.fbx|FILE.glb [--rig NAME|INDEX] | --all -o OUTDIR "
               "[--pattern TEXT] [--format fbx|glb]) [--force] [--no-textures]",
               {"assets", "title", "data-dir", "o", "rig", "pattern", "format"}, RunConvert,
               {"all", "force", "no-textures"});

}  // namespace tarvox::cli
