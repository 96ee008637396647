#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// What one run of a program may take.
struct ProcessBounds {
    double cpuSeconds = 30;  ///< CPU time (RLIMIT_CPU), then SIGKILL
    std::int64_t memoryBytes =
        0;                     ///< resident memory, watched while it runs and checked at its peak; 0: none
    double wallSeconds = 120;  ///< real time, for a program that waits instead of working
    std::size_t outputBytes = 65536;  ///< kept of each of stdout and stderr
};

struct ProcessResult {
    bool started = false;
    int exitCode = -1;  ///< when it exited
    int signal = 0;     ///< when a signal ended it
    bool overCpu = false;
    bool overMemory = false;
    bool overWall = false;
    std::int64_t peakMemoryBytes = 0;
    double cpuSeconds = 0;  ///< user and system time it took
    std::string out;
    std::string err;
    std::string why;  ///< why it could not start
};

/// Runs `argv` in a process group of its own, in `folder` (its home and data folder too), with
/// no input, a small environment and no descriptor of ours, and ends it when it passes a bound.
/// A crash or a hostile input harms only that process.
ProcessResult RunBounded(const std::vector<std::string>& argv, const std::string& folder,
                         const ProcessBounds& bounds);
