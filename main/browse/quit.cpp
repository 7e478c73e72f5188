// The main window's orderly end, and the reopening of the windows that were
// open at the last one.
#include <wx/msgdlg.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include "browse/command_ids.h"
#include "browse/main_frame.h"
#include "browse/topic_header.h"
#include "shell/globals.h"
#include "shell/platform/process.h"
#include "shell/plugin_binding.h"
#include "shell/store_shutdown.h"
#include "shell/timestamp.h"
#include "shell/topic_tree.h"
#include "shell/window_layouts.h"

namespace {

// The number of files waiting in the upload queue.
size_t QueuedUploads()
{
    UploadLock lock;
    return g_UploadPaths.size();
}

}  // namespace

void MyFrame::OnQuit(wxCloseEvent&) { Quit(); }

void MyFrame::OnQuit(wxCommandEvent&) { Quit(); }

void MyFrame::Quit()
{
    const std::string perspective = m_auiManager.SavePerspective().utf8_string();
    // A title typed but not confirmed is kept, as leaving the topic keeps it.
    if (m_headerPane)
        m_headerPane->CommitEditedTitle();
    if (m_currentTopic.title_modified && m_currentTopic.node_id != 0) {
        int64_t id = m_currentTopic.node_id;
        if (store::ModifTitle(&id, m_currentTopic.name, MakeTimestamp) != 0)
            ReportTitleNotStored(this);
    }
    if (!PropertyNamesAllowLeaving(true))
        return;
    if (!EndDocumentEditing())
        return;
    // From here on the quit is final.
    const wxRect frame = GetRect();
    DestroyPanes();
    RecordWindowLayouts(g_WindowLayouts,
                        {frame.GetX(), frame.GetY(), frame.GetWidth(), frame.GetHeight()},
                        ShortcutsWindowRect(), SearchWindowRects());
    if (store::UpdateUserParms(g_CurrentUserId, g_HistoryPosition, &g_WindowLayouts,
                               perspective) != 0)
        wxMessageBox(_("The layout of your windows could not be saved !"), _("Error"),
                     wxOK | wxICON_ERROR, this);
    if (!g_StartingUp)
        FreeTopicTree(&m_currentTopic, false);
    // The upload thread goes on with the queue while the window is hidden;
    // no event is handled meanwhile.
    while (QueuedUploads() != 0) {
        Hide();
        wxMilliSleep(10);
    }
    ShutdownStore();
    EndProcess(0);
}

void MyFrame::OnRestoreWindows(wxCommandEvent&)
{
    for (int slot : SearchSlotsToRestore(g_WindowLayouts)) {
        const WindowLayout& layout = g_WindowLayouts[LayoutSearchFirst + slot];
        ReopenSearchWindow(slot, wxPoint(layout.x, layout.y), 0);
    }
    if (g_WindowLayouts.size() > LayoutShortcuts && g_WindowLayouts[LayoutShortcuts].status == 1) {
        wxCommandEvent open(wxEVT_MENU, IdShortcuts);
        OnShortcuts(open);
    }
}
