// The start every benchmark program shares: its own --smallest flag, then
// Google Benchmark's flags.
#pragma once

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "built_as_program.h"
#include "smallest_run.h"

// False when an argument was not recognised (reported on stderr).
// The time since start, in milliseconds.
using BenchmarkClock = std::chrono::steady_clock;
inline double MillisecondsSince(BenchmarkClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchmarkClock::now() - start).count();
}

// The median of a list of times that is not empty.
inline double Median(std::vector<double> times)
{
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// The resident memory of this process in KiB, or -1 when it cannot be read.
inline double ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6));
    return -1;
}

inline bool StartBenchmarkProgram(int* argc, char** argv, bool* smallest)
{
    *smallest = TakeSmallestFlag(argc, argv);
    benchmark::Initialize(argc, argv);
    return !benchmark::ReportUnrecognizedArguments(*argc, argv);
}
