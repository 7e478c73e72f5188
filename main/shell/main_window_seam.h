// What the shell reads of the main window: the scope filter in force, the
// topic on display, and the window itself as a toolkit frame (for posting it
// events and laying it out without the main window's own declaration). The main window fills the seam when it is built and
// empties it when it goes; without one, the filter reads 0 (any scope) and
// there is no topic on display.
#pragma once

#include <cstdint>
#include <functional>

#include "lodestore.h"

class wxFrame;

struct MainWindowSeam {
    const int64_t* scope_filter = nullptr;  // the main window's scope filter
    TopicRecord* current_topic = nullptr;   // the main window's topic on display
    wxFrame* frame = nullptr;               // the main window (g_MainFrame)
    std::function<void()> refill_scope_filter = {};  // lists the scope cache in the filter
};

// Called by the main window: with its members when built, with {} when gone.
void SetMainWindowSeam(const MainWindowSeam& seam);

int64_t CurrentScopeFilter();
// Null while no main window exists.
TopicRecord* CurrentTopic();
// Null while no main window exists.
wxFrame* MainFrameWindow();

// Posts the reload of the topic on display to the main window; nothing
// while no main window exists.
void RequestTopicRefresh();

// Lists the scope cache in the main window's scope filter again, at once;
// nothing while no main window exists.
void RefillScopeFilter();
