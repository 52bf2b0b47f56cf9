// Choosing the cores a scaling benchmark runs on. On a machine others use at the same time the
// first cores of the affinity may be the busy ones, and two hardware threads of one core share
// its units: a run "on 6 cores" means 6 whole cores, the ones that were idle the longest while
// the benchmark looked.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sched.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tarvox::bench {

struct CoreChoice {
    std::vector<int> cpus;     // quietest first
    std::vector<double> busy;  // the share of the look each was busy, in the same order
    bool siblingsLeftOut = false;
};

namespace quiet_detail {

// Busy and total time of every processor, in the kernel's ticks.
inline std::map<int, std::pair<long long, long long>> ReadTicks() {
    std::map<int, std::pair<long long, long long>> ticks;
    std::ifstream stat("/proc/stat");
    std::string line;
    while (std::getline(stat, line)) {
        if (line.rfind("cpu", 0) != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9') continue;
        std::istringstream fields(line.substr(3));
        int cpu = 0;
        fields >> cpu;
        long long total = 0;
        long long idle = 0;
        long long value = 0;
        for (int field = 0; fields >> value; ++field) {
            total += value;
            if (field == 3 || field == 4) idle += value;  // idle and waiting for I/O
        }
        ticks[cpu] = {total - idle, total};
    }
    return ticks;
}

// The processor's first hardware thread on the same core, or itself.
inline int CoreOf(int cpu) {
    std::ifstream list("/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/thread_siblings_list");
    int first = cpu;
    return list >> first ? first : cpu;
}

}  // namespace quiet_detail

// Up to `count` processors of the affinity, one per core, the least busy over `look` first.
inline CoreChoice QuietestCores(unsigned count, std::chrono::milliseconds look = std::chrono::milliseconds(500)) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    CoreChoice choice;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return choice;
    const auto before = quiet_detail::ReadTicks();
    std::this_thread::sleep_for(look);
    const auto after = quiet_detail::ReadTicks();
    struct Candidate {
        int cpu;
        double busy;
    };
    std::vector<Candidate> candidates;
    for (const auto& [cpu, ticks] : after) {
        if (cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &allowed)) continue;
        const auto was = before.find(cpu);
        if (was == before.end()) continue;
        const double total = static_cast<double>(ticks.second - was->second.second);
        const double busy = total > 0 ? static_cast<double>(ticks.first - was->second.first) / total : 0.0;
        candidates.push_back({cpu, busy});
    }
    // Without the kernel's counts every processor of the affinity looks idle, in order.
    if (candidates.empty())
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) candidates.push_back({cpu, 0.0});
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.busy < b.busy; });
    std::vector<int> coresTaken;
    for (const Candidate& c : candidates) {
        if (choice.cpus.size() >= count) break;
        const int core = quiet_detail::CoreOf(c.cpu);
        if (std::find(coresTaken.begin(), coresTaken.end(), core) != coresTaken.end()) {
            choice.siblingsLeftOut = true;
            continue;
        }
        coresTaken.push_back(core);
        choice.cpus.push_back(c.cpu);
        choice.busy.push_back(c.busy);
    }
    return choice;
}

// "cpus:3,5,8" of the first `count` processors of the choice, as the measuring process takes it.
inline std::string CpuArgument(const CoreChoice& choice, std::size_t count) {
    std::string list = "cpus:";
    for (std::size_t i = 0; i < count && i < choice.cpus.size(); ++i)
        list += (i == 0 ? "" : ",") + std::to_string(choice.cpus[i]);
    return list;
}

// "3 (2% busy), 5 (4% busy)" for the report.
inline std::string DescribeCores(const CoreChoice& choice) {
    std::string text;
    for (std::size_t i = 0; i < choice.cpus.size(); ++i) {
        char part[64];
        std::snprintf(part, sizeof part, "%s%d (%.0f%% busy)", i == 0 ? "" : ", ", choice.cpus[i],
                      100.0 * choice.busy[i]);
        text += part;
    }
    return text;
}

}  // namespace tarvox::bench
