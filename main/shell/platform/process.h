// Ending this process and starting others.
#pragma once

#include <wx/string.h>

#include <vector>

// Flushes the configuration store (g_Config) and ends the process with the
// given exit code. GUI thread.
[[noreturn]] void EndProcess(int exitCode);

// Replaces how EndProcess ends the process, after the flush; null restores
// std::exit. A replacement must not return (tests throw): should it return,
// the process ends anyway.
using ProcessEndHandler = void(int exitCode);
void SetProcessEndHandler(ProcessEndHandler* handler);

// Starts a program without waiting for it: arguments[0] is the program (a
// path, or a name looked up in PATH), the rest its arguments, each passed
// as it stands; no shell ever reads them. The new process's id, or 0 when it
// could not be started (also for an empty vector). GUI thread.
long RunCommand(const std::vector<wxString>& arguments);
