// What the programs that time real windows share around their benchmarks:
// the toolkit started without the program's own application object, and
// the window that the benchmarks use opened before and closed after them.
#pragma once

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <memory>

// False (said on stderr) when the toolkit cannot start, as without a display.
inline bool StartToolkit(int argc, char** argv)
{
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit: no display?\n");
        return false;
    }
    wxInitAllImageHandlers();
    delete wxLog::SetActiveTarget(new wxLogStderr);
    return true;
}

// Makes the window, opens it, runs the registered benchmarks, closes it and
// ends the toolkit. The program's exit status.
template <class Window>
int RunBenchmarksOnWindow(std::unique_ptr<Window>& window)
{
    window = std::make_unique<Window>();
    int status = 0;
    if (window->Open()) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        std::fprintf(stderr, "cannot open the main window on a repository in a temporary folder\n");
        status = 1;
    }
    benchmark::Shutdown();
    window->Close();
    window.reset();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
