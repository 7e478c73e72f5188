// What the shell reads of the main window: the scope filter in force, the
// topic on display, and the window itself as a toolkit frame (for posting it
// events and laying it out without the main window's own declaration). The main window fills the seam when it is built and
// empties it when it goes; without one, the filter reads 0 (any scope) and
// there is no topic on display.
#pragma once

#include <wx/event.h>

#include <cstdint>
#include <string>

#include "lodestore.h"

class wxFrame;

struct MainWindowSeam {
    const int64_t* scope_filter = nullptr;  // the main window's scope filter
    TopicRecord* current_topic = nullptr;   // the main window's topic on display
    wxFrame* frame = nullptr;               // the main window (g_MainFrame)
    const std::string* note_text = nullptr;  // the note of the topic on display
};

// Called by the main window: with its members when built, with {} when gone.
void SetMainWindowSeam(const MainWindowSeam& seam);

int64_t CurrentScopeFilter();
// Null while no main window exists.
TopicRecord* CurrentTopic();
// Null while no main window exists.
wxFrame* MainFrameWindow();
// "" while no main window exists.
std::string CurrentNoteText();

// The request to read a topic again and show it; the topic id travels in
// the event's extra long. The main window binds it.
wxDECLARE_EVENT(g_EventTypeShowTopic, wxCommandEvent);
// Posts that request to the main window, which handles it once the caller's
// handler has returned; nothing while no main window exists.
void PostShowTopic(int64_t topicId);
