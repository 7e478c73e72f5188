/*
 * Builds, reads and posts the main window's topic-click command, carrying the topic's id in the
 * event's long.
 */
#include "browse/topic_click.h"

#include "browse/command_ids.h"
#include "browse/main_frame.h"
#include "shell/globals.h"

// On a platform whose long is narrower than 64 bits, this stops the build instead of cutting ids
// short.
static_assert(sizeof(long) >= sizeof(int64_t), "a topic id travels in the event's long");

wxCommandEvent TopicClickEvent(int64_t topicId)
{
    wxCommandEvent event(wxEVT_BUTTON, IdTopicButton);
    event.SetExtraLong(static_cast<long>(topicId));
    return event;
}

int64_t ClickedTopicId(const wxCommandEvent& event) { return event.GetExtraLong(); }

void PostTopicClick(int64_t topicId)
{
    if (g_MainFrame)
        wxPostEvent(g_MainFrame, TopicClickEvent(topicId));
}
