// The command-line tool's commands. Each command is a file of its own that registers itself
// with TARVOX_COMMAND; main.cpp finds it by name.
#pragma once

#include <string>
#include <vector>

namespace tarvox::cli {

// Exit codes shared by every command.
enum ExitCode : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

// The words after the command name, split into options and positional arguments.
struct Arguments {
    std::vector<std::string> positional;
    // Options in the order given: name without the leading dashes, value ("" for flags).
    std::vector<std::pair<std::string, std::string>> options;

    bool Has(const std::string& name) const;
    // The last value given for an option, or fallback.
    std::string Value(const std::string& name, const std::string& fallback = "") const;
    // Every value given for an option, in order (for options that may repeat).
    std::vector<std::string> Values(const std::string& name) const;
};

struct Command {
    const char* name;
    const char* usage;  // one line, shown by "tarvox-cli help"
    // Options that take a value (the others are flags), e.g. {"assets", "title", "o"}.
    std::vector<std::string> valueOptions;
    int (*run)(const Arguments& args);
    // Options that take no value, e.g. {"all", "force"}. Any option in neither list is refused,
    // so a mistyped flag never passes unnoticed.
    std::vector<std::string> flagOptions = {};
};

void RegisterCommand(const Command& command);
const std::vector<Command>& Commands();

// Prints "tarvox-cli: MESSAGE" on stderr and returns kExitUsage.
int UsageError(const std::string& message);
// Prints "tarvox-cli: MESSAGE" on stderr and returns kExitFailure.
int Failure(const std::string& message);

// Marks that a command keeps objects until the process ends: once it has run, the process then
// ends at once, without destroying its static objects (see main).
void NoteKeptUntilExit();

// A new object that a command uses until the process ends and that is never destroyed: the
// system takes its memory back at the exit all at once, where freeing a title's index of half a
// million names piece by piece costs the listing commands a good part of their time.
template <class T>
T& KeptUntilExit() {
    static std::vector<T*>* kept = new std::vector<T*>;
    kept->push_back(new T);
    NoteKeptUntilExit();
    return *kept->back();
}

struct Registrar {
    explicit Registrar(const Command& command) { RegisterCommand(command); }
};

}  // namespace tarvox::cli

#define TARVOX_CLI_CONCAT2(a, b) a##b
#define TARVOX_CLI_CONCAT(a, b) TARVOX_CLI_CONCAT2(a, b)
#define TARVOX_COMMAND(...)                                                             \
    static const ::tarvox::cli::Registrar TARVOX_CLI_CONCAT(tarvoxCommand_, __LINE__) { \
        ::tarvox::cli::Command { __VA_ARGS__ }                                          \
    }
