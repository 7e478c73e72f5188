#include "shell/main_window_seam.h"

#include <wx/frame.h>

namespace {
MainWindowSeam g_Seam;  // GUI thread only
}

void SetMainWindowSeam(const MainWindowSeam& seam) { g_Seam = seam; }

int64_t CurrentScopeFilter() { return g_Seam.scope_filter ? *g_Seam.scope_filter : 0; }

TopicRecord* CurrentTopic() { return g_Seam.current_topic; }

wxFrame* MainFrameWindow() { return g_Seam.frame; }

std::string CurrentNoteText() { return g_Seam.note_text ? *g_Seam.note_text : std::string(); }

wxDEFINE_EVENT(g_EventTypeShowTopic, wxCommandEvent);

void PostShowTopic(int64_t topicId)
{
    static_assert(sizeof(long) >= sizeof(int64_t), "the topic id travels in a long");
    if (!g_Seam.frame)
        return;
    wxCommandEvent request(g_EventTypeShowTopic);
    request.SetExtraLong(static_cast<long>(topicId));
    g_Seam.frame->GetEventHandler()->AddPendingEvent(request);
}
