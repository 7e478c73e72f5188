// The start every benchmark program shares: its own --smallest flag, then
// Google Benchmark's flags.
#pragma once

#include <chrono>

#include <benchmark/benchmark.h>

#include "smallest_run.h"

// False when an argument was not recognised (reported on stderr).
// The time since start, in milliseconds.
using BenchmarkClock = std::chrono::steady_clock;
inline double MillisecondsSince(BenchmarkClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchmarkClock::now() - start).count();
}

inline bool StartBenchmarkProgram(int* argc, char** argv, bool* smallest)
{
    *smallest = TakeSmallestFlag(argc, argv);
    benchmark::Initialize(argc, argv);
    return !benchmark::ReportUnrecognizedArguments(*argc, argv);
}
