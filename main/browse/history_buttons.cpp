/*
 * Back and forward buttons that move a cursor over the shared history globals: topic ids, titles,
 * scope ids and position. A button steps the cursor by its step of -1 or +1. Its context menu
 * lists nearby entries in that direction, each under the id menu base plus the entry's index.
 * ShowEntry sets the cursor, applies the entry's scope, then loads the topic, and steps back if
 * the load fails. The main window's side builds the buttons and records visits. After each move it
 * syncs the scope filter and the button states, then saves the history.
 */
#include "browse/history_buttons.h"

#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <climits>
#include <cstdlib>

#include "browse/history_start.h"
#include "browse/main_frame.h"
#include "shell/shown_text.h"
#include "browse/status_bar.h"
#include "shell/globals.h"
#include "shell/history.h"
#include "shell/plugin_binding.h"
#include "shell/program_images.h"

wxBEGIN_EVENT_TABLE(HistoryButton, wxBitmapButton)
    EVT_CONTEXT_MENU(HistoryButton::OnContextMenu)
wxEND_EVENT_TABLE()

namespace {

int HistoryCount() { return static_cast<int>(g_HistoryTopicIds.size()); }

}  // namespace

// Walks away from the cursor in the step's direction, starting with the next entry. It stops at
// either end of the history or once it is more than HistoryPopupLength entries from the cursor.
// Example: cursor 2 and step -1 give 1, 0 when HistoryPopupLength is at least 2.
std::vector<int> HistoryPopupEntries(int cursor, int count, int step)
{
    std::vector<int> entries;
    for (int i = cursor + step; i >= 0 && i < count && std::abs(i - cursor) <= HistoryPopupLength;
         i += step)
        entries.push_back(i);
    return entries;
}

HistoryButton::HistoryButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, int step,
                             int menuBase)
    : wxBitmapButton(parent, id, bitmap, wxDefaultPosition, wxSize(50, -1), wxBU_AUTODRAW,
                     wxDefaultValidator, "button"),
      m_step(step),
      m_menuBase(menuBase)
{
    // Enabled only when one step from the current cursor stays inside the history;
    // ShowHistoryEntry sets both buttons again after each move.
    const int target = g_HistoryPosition + step;
    Enable(target >= 0 && target < HistoryCount());
    Bind(wxEVT_BUTTON, &HistoryButton::OnClick, this, GetId());
    Bind(wxEVT_MENU, &HistoryButton::OnResetHistory, this, IdHistoryReset);
    // Entry i has the id base + i, whatever the length of the history.
    Bind(wxEVT_MENU, &HistoryButton::OnHistoryItem, this, menuBase, INT_MAX);
}

HistoryButton::~HistoryButton() = default;

std::unique_ptr<wxMenu> HistoryButton::BuildPopupMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    const int count = HistoryCount();
    menu->Append(IdHistoryReset,
                 wxString::Format(wxPLURAL("Reset History (%d item)", "Reset History (%d items)",
                                           count),
                                  count),
                 _("Reset History"));
    menu->AppendSeparator();
    // There may be fewer titles than topic ids; an entry without a title gets an empty menu item.
    for (int i : HistoryPopupEntries(g_HistoryPosition, HistoryCount(), m_step)) {
        const std::string& title = i < static_cast<int>(g_HistoryTitles.size())
            ? g_HistoryTitles[i]
            : std::string();
        menu->Append(m_menuBase + i, MenuItemText(title), wxString::FromUTF8(title));
    }
    return menu;
}

void HistoryButton::OnClick(wxCommandEvent&)
{
    const int target = g_HistoryPosition + m_step;
    if (target < 0 || target >= HistoryCount() || !g_MainFrame)
        return;
    // When the main window's check returns false, the cursor is left where it is.
    if (!g_MainFrame->PropertyNamesAllowLeaving(true))
        return;
    ShowEntry(target);
}

void HistoryButton::OnContextMenu(wxContextMenuEvent&)
{
    if (!IsEnabled())
        return;
    std::unique_ptr<wxMenu> menu = BuildPopupMenu();
    PopupMenu(menu.get());
}

void HistoryButton::OnHistoryItem(wxCommandEvent& event)
{
    const int index = event.GetId() - m_menuBase;
    // The history may have changed since the menu was built.
    if (index < 0 || index >= HistoryCount() || !g_MainFrame)
        return;
    ShowEntry(index);
}

void HistoryButton::OnResetHistory(wxCommandEvent&)
{
    // Only a Yes resets: closing the box keeps the history.
    if (wxMessageBox(_("Really reset your history ?"), _("History Reset"),
                     wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, g_MainFrame) != wxYES)
        return;
    ResetHistory();
    if (g_MainFrame)
        g_MainFrame->ShowHistoryEntry();
}

void HistoryButton::ShowEntry(int index)
{
    // The old cursor is kept so that a failed load can restore it. This happens only when the
    // topic still shown is the topic of that old entry.
    const int left = g_HistoryPosition;
    g_HistoryPosition = index;
    // The filter is set before the load, so that the topic shows its links
    // under the entry's scope.
    g_MainFrame->ShowHistoryEntry();
    // A read that failed keeps the topic shown before on display: the
    // cursor goes back to its entry.
    if (!g_MainFrame->ShowTopic(g_HistoryTopicIds[index]) && left >= 0 && left < HistoryCount() &&
        g_HistoryTopicIds[left] == g_MainFrame->m_currentTopic.node_id) {
        g_HistoryPosition = left;
        g_MainFrame->ShowHistoryEntry();
    }
}

CBackButton::CBackButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap)
    : HistoryButton(parent, id, bitmap, -1, IdHistoryBackBase)
{
}

CBackButton::~CBackButton() = default;

void CBackButton::GoToTopic(int64_t topicId, wxString title)
{
    PushHistory(topicId, title.utf8_string());
    if (g_MainFrame)
        g_MainFrame->ShowHistoryEntry();
}

CForwardButton::CForwardButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap)
    : HistoryButton(parent, id, bitmap, +1, IdHistoryForwardBase)
{
}

CForwardButton::~CForwardButton() = default;

// ---------------------------------------------------------------------------
// The main window's side of the history.

void MyFrame::BuildHistoryButtons(wxSizer* sizer)
{
    const wxSizerFlags item = wxSizerFlags(0).CentreVertical();
    m_backButton = new CBackButton(m_toolbarPanel, wxID_ANY, ProgramBitmap("back.png"));
    sizer->Add(m_backButton, item);
    sizer->AddSpacer(5);
    m_forwardButton = new CForwardButton(m_toolbarPanel, wxID_ANY, ProgramBitmap("forward.png"));
    sizer->Add(m_forwardButton, item);
    sizer->AddSpacer(8);
}

void MyFrame::RecordVisit(int64_t topicId, const wxString& title)
{
    // Each visit goes through the back button, which pushes the entry and then syncs the window.
    m_backButton->GoToTopic(topicId, title);
}

void MyFrame::ShowHistoryEntry()
{
    // An out-of-range cursor, or a scope list shorter than the cursor needs, leaves the window as
    // it is and saves nothing.
    if (g_HistoryPosition < 0 || g_HistoryPosition >= HistoryCount() ||
        static_cast<size_t>(g_HistoryPosition) >= g_HistoryScopeIds.size())
        return;
    // The filter is reloaded only when the entry's scope differs from the one in force, using the
    // scope id and name from HistoryEntryAtCursor.
    if (g_HistoryScopeIds[g_HistoryPosition] != m_scopeFilterId) {
        const HistoryStart entry = HistoryEntryAtCursor();
        m_scopeFilterId = entry.scope_id;
        m_scopeFilterName = entry.scope_name;
        ShowScopeFilter();
    }
    // With a single entry the cursor is both first and last, so both buttons are disabled.
    m_forwardButton->Enable(g_HistoryPosition != HistoryCount() - 1);
    m_backButton->Enable(g_HistoryPosition != 0);
    // Stored on every move: a failure is noted in the status bar, not in a
    // message box in the way of the navigation.
    const wxString unsaved = _("Your history could not be saved");
    if (store::SaveHistory(g_HistoryTopicIds, g_HistoryScopeIds, g_HistoryPosition,
                           g_CurrentUserId) != 0)
        m_statusBar->SetStatusText(unsaved);
    else if (m_statusBar->GetStatusText() == unsaved)
        m_statusBar->SetStatusText(wxEmptyString);
}
