// The main window as start-up builds it, for the application object, which
// knows it only as a toolkit frame. GUI thread.
#pragma once

#include "shell/window_layouts.h"

class wxFrame;

// Builds the main window at the layout's place, a pixel short of its size
// (the full size comes once start-up is over), shows it, makes it the
// program's main window (g_MainFrame) and binds start-up's handlers.
wxFrame* OpenProgramMainWindow(const WindowLayout& layout);

// Gives the main window its full size; from then on its own size handling
// stays out of the way of the pane manager.
void SizeProgramMainWindow(wxFrame* frame, const WindowLayout& layout);
