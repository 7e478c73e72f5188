/*
 * Reads go through an atomic function pointer and fall back to std::time while it is null.
 */
#include "shell/platform/clock.h"

#include <atomic>

namespace {

std::atomic<ClockFn*> g_clock{nullptr};

}  // namespace

std::time_t CurrentTime()
{
    ClockFn* clock = g_clock.load(std::memory_order_acquire);
    return clock ? clock() : std::time(nullptr);
}

void SetClock(ClockFn* clock) { g_clock.store(clock, std::memory_order_release); }
