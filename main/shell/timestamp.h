// Timestamps as the database stores them: 14 digits of local time,
// year (4), month, day, hour, minute, second (2 each), no separators.
#pragma once

#include <wx/string.h>

inline constexpr size_t TimestampLength = 14;

// Writes the current local time (the program's clock) as a timestamp and a
// NUL into buffer, which holds at least 15 bytes. Also the time callback
// handed to the plug-in: any thread.
void MakeTimestamp(char* buffer);

// The display form of a timestamp: the locale's date, a blank and the
// locale's time. A text that is no valid timestamp (a null or empty one
// included) gives " ".
void FormatTimestamp(const char* timestamp, wxString* out);
