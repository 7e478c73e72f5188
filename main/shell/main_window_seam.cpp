#include "shell/main_window_seam.h"

#include <wx/frame.h>

#include "shell/globals.h"

namespace {
MainWindowSeam g_Seam;  // GUI thread only
}

void SetMainWindowSeam(const MainWindowSeam& seam) { g_Seam = seam; }

int64_t CurrentScopeFilter() { return g_Seam.scope_filter ? *g_Seam.scope_filter : 0; }

TopicRecord* CurrentTopic() { return g_Seam.current_topic; }

wxFrame* MainFrameWindow() { return g_Seam.frame; }

void RequestTopicRefresh()
{
    if (g_Seam.frame && g_RefreshTopicEvent)
        wxPostEvent(g_Seam.frame, *g_RefreshTopicEvent);
}

void RefillScopeFilter()
{
    if (g_Seam.refill_scope_filter)
        g_Seam.refill_scope_filter();
}
