// A click on a topic button, as the main window receives it: a button
// command with id IdTopicButton that carries the clicked topic's id. The
// event holds the id, never the button: the next fill of a pane destroys its
// buttons, and the click is handled after the button's own handler returned.
#pragma once

#include <wx/event.h>

#include <cstdint>

// The event a click on a button of topicId posts to the main window.
wxCommandEvent TopicClickEvent(int64_t topicId);

// The topic a topic-button event stands for.
int64_t ClickedTopicId(const wxCommandEvent& event);

// Queues the click for the main window (g_MainFrame); nothing happens while
// there is none. GUI thread.
void PostTopicClick(int64_t topicId);
