/*
 * Keeps the pointers the main window registers and answers reads and posts through them. A read
 * gives 0, null or an empty string while its pointer is unset. MainWindow, MainWindowParent and
 * every post also need g_MainFrame, so they do nothing before start-up makes this window the
 * program's main window, even when the seam is already set.
 */
#include "shell/main_window_seam.h"

#include <wx/frame.h>

#include "shell/globals.h"

namespace {
MainWindowSeam g_Seam;  // written on the GUI thread only
}

wxDEFINE_EVENT(g_EventTypeShowTopic, wxCommandEvent);

void SetMainWindowSeam(const MainWindowSeam& seam) { g_Seam = seam; }

int64_t CurrentScopeFilter() { return g_Seam.scope_filter ? *g_Seam.scope_filter : 0; }

TopicRecord* CurrentTopic() { return g_Seam.current_topic; }

wxFrame* MainFrameWindow() { return g_Seam.frame; }

std::string CurrentNoteText() { return g_Seam.services ? g_Seam.services->ShownNoteText() : std::string(); }

MainWindowServices* MainWindow() { return g_MainFrame ? g_Seam.services : nullptr; }

wxWindow* MainWindowParent() { return g_MainFrame ? g_Seam.frame : nullptr; }

void PostToMainWindow(const wxCommandEvent* event)
{
    // AddPendingEvent queues a copy, so passing a stack event, as PostShowTopic does, is fine.
    if (g_MainFrame && g_Seam.frame && event)
        g_Seam.frame->GetEventHandler()->AddPendingEvent(*event);
}

void PostRefreshTopic() { PostToMainWindow(g_RefreshTopicEvent); }

void PostRefreshProperties() { PostToMainWindow(g_RefreshPropertiesEvent); }

void PostRelabel() { PostToMainWindow(g_LanguageChangedEvent); }

void PostUploadsFinished() { PostToMainWindow(g_UploadsFinishedEvent); }

void PostShowTopic(int64_t topicId)
{
    wxCommandEvent event(g_EventTypeShowTopic);
    event.SetExtraLong(static_cast<long>(topicId));
    PostToMainWindow(&event);
}

void RefillScopeFilter()
{
    if (g_Seam.services)
        g_Seam.services->FillScopeFilter();
}
