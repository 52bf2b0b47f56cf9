// Running a whole process side by side with a peer's: its wall time and its peak resident
// memory, as the system counts them for the process from start to exit.
//
// A process started from a large one inherits that one's peak on the way (the kernel keeps the
// peak across exec), so each run goes through a small measuring process of its own: this
// benchmark started again with --measure, which starts the program and reports on it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tarvox::bench {

struct ProcessRun {
    double ms = 1e300;     // the best wall time of the rounds
    double peakMiB = 0;    // the largest peak resident set of the rounds
    double cpuMs = 1e300;  // the least processor time (user and system) of the rounds
    bool ok = true;        // every round exited with 0
};

namespace peer_detail {

inline bool Spawn(const std::vector<std::string>& argv, bool quiet, int& status, struct rusage& usage) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) return false;
    return wait4(pid, &status, 0, &usage) == pid;
}

inline std::string SelfPath() {
    char self[4096] = {};
    return readlink("/proc/self/exe", self, sizeof self - 1) > 0 ? std::string(self) : std::string();
}

}  // namespace peer_detail

// The measuring process: argv is {self, "--measure", REPORT, CORES, PROGRAM, ARGS...}; runs the
// program on the first CORES cores the process may use (0: all of them), or on exactly the
// processors CORES lists as "cpus:3,5,8", and writes "MILLISECONDS PEAK_KIB STATUS CPU_MS" to
// REPORT. Returns its exit code.
inline int MeasureMain(int argc, char** argv) {
    if (argc < 5) return 2;
    if (std::strncmp(argv[3], "cpus:", 5) == 0) {
        cpu_set_t chosen;
        CPU_ZERO(&chosen);
        for (const char* at = argv[3] + 5; *at != '\0';) {
            char* end = nullptr;
            const long cpu = std::strtol(at, &end, 10);
            if (end == at || cpu < 0 || cpu >= CPU_SETSIZE) return 2;
            CPU_SET(static_cast<int>(cpu), &chosen);
            at = *end == ',' ? end + 1 : end;
        }
        if (sched_setaffinity(0, sizeof chosen, &chosen) != 0) return 1;
    }
    const int cores = std::strncmp(argv[3], "cpus:", 5) == 0 ? 0 : std::atoi(argv[3]);
    if (cores > 0) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
        cpu_set_t chosen;
        CPU_ZERO(&chosen);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &chosen);
                ++taken;
            }
        if (sched_setaffinity(0, sizeof chosen, &chosen) != 0) return 1;
    }
    const std::vector<std::string> target(argv + 4, argv + argc);
    int status = 0;
    struct rusage usage {};
    const auto start = std::chrono::steady_clock::now();
    const bool ran = peer_detail::Spawn(target, true, status, usage);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    FILE* report = std::fopen(argv[2], "w");
    if (report == nullptr) return 1;
    const int code = ran && WIFEXITED(status) ? WEXITSTATUS(status) : 255;
    const double cpuMs =
        (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::fprintf(report, "%f %ld %d %f\n", ms, usage.ru_maxrss, code, cpuMs);
    std::fclose(report);
    return 0;
}

inline bool IsMeasureCall(int argc, char** argv) { return argc >= 2 && std::strcmp(argv[1], "--measure") == 0; }

// As RunProcess, with the cores given as the measuring process takes them: a count, or
// "cpus:LIST".
inline ProcessRun RunProcessOn(const std::vector<std::string>& argv, int rounds, const std::string& cores) {
    ProcessRun run;
    char reportPath[] = "/tmp/tarvox-bench-run-XXXXXX";
    const int fd = mkstemp(reportPath);
    if (fd < 0) {
        run.ok = false;
        return run;
    }
    close(fd);
    std::vector<std::string> measure = {peer_detail::SelfPath(), "--measure", reportPath, cores};
    measure.insert(measure.end(), argv.begin(), argv.end());
    for (int r = 0; r < rounds; ++r) {
        int status = 0;
        struct rusage usage {};
        double ms = 0;
        long peakKiB = 0;
        int code = 255;
        double cpuMs = 0;
        FILE* report = nullptr;
        if (!peer_detail::Spawn(measure, false, status, usage) || (report = std::fopen(reportPath, "r")) == nullptr ||
            std::fscanf(report, "%lf %ld %d %lf", &ms, &peakKiB, &code, &cpuMs) != 4 || code != 0)
            run.ok = false;
        if (report != nullptr) std::fclose(report);
        run.ms = std::min(run.ms, ms);
        run.cpuMs = std::min(run.cpuMs, cpuMs);
        run.peakMiB = std::max(run.peakMiB, static_cast<double>(peakKiB) / 1024.0);
    }
    std::remove(reportPath);
    return run;
}

// Runs argv (argv[0] a path) `rounds` times with its output thrown away, on `cores` of the
// process's cores (0: all).
inline ProcessRun RunProcess(const std::vector<std::string>& argv, int rounds = 7, int cores = 0) {
    return RunProcessOn(argv, rounds, std::to_string(cores));
}

}  // namespace tarvox::bench
