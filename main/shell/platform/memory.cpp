#include "shell/platform/memory.h"

#include <unistd.h>

#include <cstdio>

std::optional<uint64_t> AvailablePhysicalMemory()
{
    // MemAvailable counts what the kernel can hand out without swapping;
    // the free pages alone leave out the cache and would refuse documents
    // that easily fit.
    if (FILE* meminfo = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kilobytes = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, meminfo))
            found = std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1;
        std::fclose(meminfo);
        if (found)
            return static_cast<uint64_t>(kilobytes) * 1024;
    }
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages < 0 || pageSize <= 0)
        return std::nullopt;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}
