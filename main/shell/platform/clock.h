// The program's clock: the system's, or one a test puts in its place.
#pragma once

#include <ctime>

using ClockFn = std::time_t();

// The current calendar time. Any thread.
std::time_t CurrentTime();

// Replaces the clock; null restores the system clock. Set it before the
// threads that read the time exist.
void SetClock(ClockFn* clock);
