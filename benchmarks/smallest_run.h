// The flag every benchmark program takes besides Google Benchmark's own:
// --smallest runs each benchmark once, on its smallest size. That run shows
// that the program still works (the tests run it so); it measures nothing.
#pragma once

#include <cstring>

// Removes --smallest from the arguments; true when it was there.
inline bool TakeSmallestFlag(int* argc, char** argv)
{
    bool found = false;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], "--smallest") == 0)
            found = true;
        else
            argv[kept++] = argv[i];
    }
    argv[kept] = nullptr;
    *argc = kept;
    return found;
}
