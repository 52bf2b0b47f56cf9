/*
 * Runs the command line tool. Commands are collected by RegisterCommand; main looks one up by the
 * first word, parses the words after it by that command's own option lists and returns the code
 * its run function gives. Results and requested help go to standard output here, while problems go
 * to standard error.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/command.h"
#include "tarvox_version.h"

namespace tarvox::cli {

namespace {

// Set through NoteKeptUntilExit and read by main once the command has returned.
bool keptUntilExit = false;

std::vector<Command>& Registry() {
    // Built at the first call, so a registration made while another file's static objects are set
    // up finds it ready.
    static std::vector<Command> commands;
    return commands;
}

void PrintHelp(FILE* out) {
    std::fprintf(out, "usage: tarvox-cli COMMAND [ARGS...]\n\ncommands:\n");
    // A copy is sorted, so the registry keeps its order and pointers into it still name the same
    // command.
    std::vector<Command> sorted = Registry();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const Command& command : sorted) std::fprintf(out, "  %s\n", command.usage);
    std::fprintf(out,
                 "\nEvery command that takes --assets DIR also takes --title NAME, an installed title found by\n"
                 "discovery, which also searches each --data-dir DIR and $TARVOX_DATA_DIRS (colon-separated).\n"
                 "  help COMMAND                     one command's usage\n"
                 "  --version                        the version\n");
}

// The pointer leads into the registry's vector and holds only until another command is registered.
// Of two commands with one name the first registered is found.
const Command* FindCommand(const std::string& name) {
    for (const Command& command : Registry())
        if (name == command.name) return &command;
    return nullptr;
}

bool TakesValue(const Command& command, const std::string& option) {
    return std::find(command.valueOptions.begin(), command.valueOptions.end(), option) != command.valueOptions.end();
}

// "help" is a flag of every command without being listed; main answers it after the parsing.
bool IsFlag(const Command& command, const std::string& option) {
    return option == "help" ||
           std::find(command.flagOptions.begin(), command.flagOptions.end(), option) != command.flagOptions.end();
}

// Splits argv into options and positionals. "--name=value", "--name value" and "-o value" are
// accepted; "--" ends the options.
bool ParseArguments(const Command& command, int argc, char** argv, Arguments& out, std::string& error) {
    bool optionsEnded = false;
    for (int i = 0; i < argc; ++i) {
        std::string word = argv[i];
        // A lone "-" is shorter than two characters and so counts as a positional, as does an
        // empty word.
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            out.positional.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // One dash or two give the same name: "-rig" and "--rig" are both "rig". Letters behind
        // one dash are not split into several options.
        std::string name = word.substr(word[1] == '-' ? 2 : 1);
        std::string value;
        const std::string shown = (word[1] == '-' ? "--" : "-");
        bool hasInlineValue = false;
        // The first '=' divides the word, so "--pattern=a=b" is the option "pattern" with the
        // value "a=b".
        if (std::size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasInlineValue = true;
        }
        if (!TakesValue(command, name) && !IsFlag(command, name)) {
            error = std::string(command.name) + " has no option " + shown + name;
            return false;
        }
        // The next word is the value even if it begins with a dash: "-o --all" gives "o" the value
        // "--all".
        if (TakesValue(command, name) && !hasInlineValue) {
            if (i + 1 >= argc) {
                error = "option " + word + " needs a value";
                return false;
            }
            value = argv[++i];
        } else if (!TakesValue(command, name) && hasInlineValue) {
            error = "option --" + name + " takes no value";
            return false;
        }
        // Repeated options are all kept in their order; Value and Values rely on it.
        out.options.emplace_back(name, value);
    }
    return true;
}

}  // namespace

bool Arguments::Has(const std::string& name) const {
    for (const auto& option : options)
        if (option.first == name) return true;
    return false;
}

// The last one given wins. The fallback comes back only when the option is absent; "--pattern="
// gives an empty text.
std::string Arguments::Value(const std::string& name, const std::string& fallback) const {
    std::string value = fallback;
    for (const auto& option : options)
        if (option.first == name) value = option.second;
    return value;
}

std::vector<std::string> Arguments::Values(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& option : options)
        if (option.first == name) values.push_back(option.second);
    return values;
}

void RegisterCommand(const Command& command) { Registry().push_back(command); }

void NoteKeptUntilExit() { keptUntilExit = true; }

const std::vector<Command>& Commands() { return Registry(); }

// Returns the code so that a caller can report and leave in one statement. Failure does the same
// for a command that was called properly but could not do its work.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "tarvox-cli: %s\n", message.c_str());
    return kExitUsage;
}

int Failure(const std::string& message) {
    std::fprintf(stderr, "tarvox-cli: %s\n", message.c_str());
    return kExitFailure;
}

}  // namespace tarvox::cli

int main(int argc, char** argv) {
    using namespace tarvox::cli;
    if (argc < 2) {
        PrintHelp(stderr);
        return kExitUsage;
    }
    std::string name = argv[1];
    if (name == "--version" || name == "version") {
        std::printf("tarvox-cli %s\n", TARVOX_VERSION);
        return kExitOk;
    }
    if (name == "help" || name == "--help" || name == "-h") {
        if (argc == 2) {
            PrintHelp(stdout);
            return kExitOk;
        }
        if (argc > 3) return UsageError("help takes at most one command");
        const Command* command = FindCommand(argv[2]);
        if (!command) {
            std::fprintf(stderr, "tarvox-cli: unknown command \"%s\"\n", argv[2]);
            return kExitUsage;
        }
        std::printf("usage: tarvox-cli %s\n", command->usage);
        return kExitOk;
    }
    const Command* command = FindCommand(name);
    if (!command) {
        std::fprintf(stderr, "tarvox-cli: unknown command \"%s\"\n", name.c_str());
        PrintHelp(stderr);
        return kExitUsage;
    }
    Arguments args;
    std::string error;
    if (!ParseArguments(*command, argc - 2, argv + 2, args, error)) {
        std::fprintf(stderr, "tarvox-cli: %s\nusage: tarvox-cli %s\n", error.c_str(), command->usage);
        return kExitUsage;
    }
    // Tested after the parsing, so an unknown option is reported even beside --help, but before
    // run, so the command's own checks of its arguments do not get in the way.
    if (args.Has("help")) {
        std::printf("usage: tarvox-cli %s\n", command->usage);
        return kExitOk;
    }
    const int code = command->run(args);
    // A command that kept its objects until the exit (a listing of a title) ends here: the end of
    // the static objects would only wake and join the pool's workers one by one, most of a
    // millisecond, before the system takes everything back anyway.
    if (keptUntilExit) {
        // _Exit writes out no stdio buffers, so without this flush the end of the output could be
        // lost.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
