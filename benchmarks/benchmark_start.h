// The start every benchmark program shares: its own --smallest flag, then
// Google Benchmark's flags.
#pragma once

#include <benchmark/benchmark.h>

#include "smallest_run.h"

// False when an argument was not recognised (reported on stderr).
inline bool StartBenchmarkProgram(int* argc, char** argv, bool* smallest)
{
    *smallest = TakeSmallestFlag(argc, argv);
    benchmark::Initialize(argc, argv);
    return !benchmark::ReportUnrecognizedArguments(*argc, argv);
}
