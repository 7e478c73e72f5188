// What the shell reads of the main window: the scope filter in force and the
// topic on display. The main window fills the seam when it is built and
// empties it when it goes; without one, the filter reads 0 (any scope) and
// there is no topic on display.
#pragma once

#include <cstdint>

#include "lodestore.h"

struct MainWindowSeam {
    const int64_t* scope_filter = nullptr;  // the main window's scope filter
    TopicRecord* current_topic = nullptr;   // the main window's topic on display
};

// Called by the main window: with its members when built, with {} when gone.
void SetMainWindowSeam(const MainWindowSeam& seam);

int64_t CurrentScopeFilter();
// Null while no main window exists.
TopicRecord* CurrentTopic();
