// Runs the command-line tool as the user would and collects what it printed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace tarvox::clitest {

// The exit code stays -1 when the program could not be started or was ended by a signal, so no
// real exit status can be confused with it.
struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string, not
// an error.
inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What discovery reads beyond the user data folder, pointed away from the real home unless a
// test gives its own: a home that does not exist, no Wine prefix, no data folders.
inline const std::vector<std::string>& IsolatedDiscoveryEnvironment() {
    static const std::vector<std::string> entries = {"HOME=/nonexistent/tarvox-test-home",
                                                     "WINEPREFIX=", "TARVOX_DATA_DIRS="};
    return entries;
}

// Runs the built program `name` with `args`; `environment` entries ("NAME=value") replace or
// add variables.
inline CliResult RunProgram(const std::string& name, const std::vector<std::string>& args,
                            const std::vector<std::string>& given = {}) {
    // The caller's entries come first, and an isolation default is added just for names the caller
    // did not set. Every entry needs an "=", because the comparisons here and below use the text
    // up to and including it: "HOME=/x" replaces "HOME=/y" but leaves "HOMEPAGE=/y" alone.
    std::vector<std::string> environment = given;
    for (const std::string& entry : IsolatedDiscoveryEnvironment()) {
        bool overridden = false;
        for (const std::string& own : given)
            overridden = overridden || own.compare(0, own.find('=') + 1, entry, 0, entry.find('=') + 1) == 0;
        if (!overridden) environment.push_back(entry);
    }
    CliResult result;
    // mkstemp writes the chosen name over the X's, so these must be writable arrays.
    char outPath[] = "/tmp/tarvox-cli-out-XXXXXX";
    char errPath[] = "/tmp/tarvox-cli-err-XXXXXX";
    const int outFd = mkstemp(outPath);
    const int errFd = mkstemp(errPath);
    if (outFd < 0 || errFd < 0) return result;

    std::vector<std::string> env;
    // Inherited variables that are about to be set again are dropped, since a name listed twice
    // could be read with its old value.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& own : environment)
            replaced = replaced || entry.compare(0, own.find('=') + 1, own, 0, own.find('=') + 1) == 0;
        if (!replaced) env.push_back(entry);
    }
    for (const std::string& own : environment) env.push_back(own);
    // The pointers refer to the strings in `env`, which must not change or go away before the
    // spawn. The list ends with a null pointer, as does `argv`.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string program = TARVOX_BIN_DIR "/" + name;
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    pid_t pid = 0;
    // Returns 0 on success and an error number otherwise, without setting the result to -1.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(outFd);
    close(errFd);
    // Read after the wait, when the output is complete. Files also let the program fill both
    // streams without blocking, which two pipes read in turn would not.
    result.out = ReadText(outPath);
    result.err = ReadText(errPath);
    unlink(outPath);
    unlink(errPath);
    return result;
}

// Runs tarvox-cli with `args`, as RunProgram.
inline CliResult RunCli(const std::vector<std::string>& args, const std::vector<std::string>& environment = {}) {
    return RunProgram("tarvox-cli", args, environment);
}

// A final line end adds no empty line: "a\nb\n" gives two lines. Empty text gives an empty vector,
// so callers must not take front() without knowing there is output.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace tarvox::clitest
