// What the operating system reports about memory.
#pragma once

#include <cstdint>
#include <optional>

// The physical memory the kernel reports as available to new allocations
// (page cache it can drop included), in bytes; empty when it cannot be read.
// Any thread.
std::optional<uint64_t> AvailablePhysicalMemory();
