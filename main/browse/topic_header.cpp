/*
 * Shows the header of the topic on display: its author (only when not single-user), its creation
 * and update dates, and its title in a field that is read-only except during a rename.
 * WindowBandeau rebuilds all of it from g_MainFrame's current record on each FillTopicHeader. The
 * NodeTitle it creates edits that record's name and title_modified flag directly. A rename begins
 * with a double click or the title menu. Enter ends it by storing the title first, and only then
 * renaming it in the lists and refreshing the scope filter and shortcuts window. Escape ends it by
 * restoring the text and the flag. CommitEditedTitle lets ShowTopic commit an edited field before
 * the topic is left.
 */
#include "browse/topic_header.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "browse/main_frame.h"
#include "browse/topic_rename.h"
#include "shell/bitmap_panel.h"
#include "shell/connection_background.h"
#include "shell/globals.h"
#include "shell/history.h"
#include "shell/plugin_binding.h"
#include "shell/rights.h"
#include "shell/timestamp.h"

// A double click starts a rename, Enter commits it, and the right button opens the title menu;
// Escape is bound in the constructor.
wxBEGIN_EVENT_TABLE(NodeTitle, wxTextCtrl)
    EVT_LEFT_DCLICK(NodeTitle::StartEditing)
    EVT_TEXT_ENTER(wxID_ANY, NodeTitle::CommitTitle)
    EVT_RIGHT_DOWN(NodeTitle::OnContextMenu)
wxEND_EVENT_TABLE()

namespace {

// The topic on display, or null while there is no main window.
TopicRecord* ShownTopic() { return g_MainFrame ? &g_MainFrame->m_currentTopic : nullptr; }

// Plain text on the header panel; the empty ones pad the title row.
wxStaticText* HeaderText(wxWindow* panel, const wxString& text)
{
    return new wxStaticText(panel, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0,
                            "staticText");
}

}  // namespace

// False while there is no main window, for topics below NodeIdFirstUserTopic, and without write
// access according to CheckRights.
bool CanRenameShownTopic()
{
    const TopicRecord* topic = ShownTopic();
    return topic && topic->node_id >= NodeIdFirstUserTopic &&
        CheckRights(topic->user_id, topic->group_id, topic->rights) == AccessWrite;
}

// Shared by the title commit here and by ShowTopic when it stores a title on leaving a topic.
void ReportTitleNotStored(wxWindow* parent)
{
    wxMessageBox(_("The title could not be stored."), _("Rename"), wxOK | wxICON_ERROR, parent);
}

// ---------------------------------------------------------------------------

NodeTitle::NodeTitle(wxWindow* parent, wxWindowID id, const wxString& value,
                     const wxPoint& position, const wxSize& size, long style)
    : wxTextCtrl(parent, id, value, position, size, style, wxDefaultValidator, "text"),
      m_savedTitle(value)
{
    // wxTE_CENTRE centres the one line of the field.
    Bind(wxEVT_MENU, &NodeTitle::OnAddToShortcuts, this, IdTitleAddToShortcuts);
    Bind(wxEVT_MENU, &NodeTitle::OnRename, this, IdTitleRename);
    // Key presses reach OnKeyDown first, so that Escape can be caught during a rename; every other
    // key is skipped on.
    Bind(wxEVT_KEY_DOWN, &NodeTitle::OnKeyDown, this);
}

NodeTitle::~NodeTitle() = default;

void NodeTitle::StartEditing(wxMouseEvent&) { BeginEditing(); }

void NodeTitle::OnRename(wxCommandEvent&) { BeginEditing(); }

void NodeTitle::BeginEditing()
{
    if (!CanRenameShownTopic())
        return;
    // Set at once: leaving the topic stores the title even when it was not
    // changed, which dates the topic's update.
    TopicRecord* topic = ShownTopic();
    // A second double click inside a rename keeps the title to go back to.
    if (!m_editing) {
        // Restored by CancelEditing, so Escape leaves the flag as it was before this rename.
        m_modifiedBefore = topic->title_modified;
        m_savedTitle = GetValue();
    }
    topic->title_modified = true;
    m_editing = true;
    // Outside a rename the field is read-only; selecting everything lets the first key typed
    // replace the whole title.
    SetEditable(true);
    SetFocus();
    SelectAll();
}

void NodeTitle::OnKeyDown(wxKeyEvent& event)
{
    // Escape with a modifier, or Escape outside a rename, gets the default handling.
    if (!m_editing || event.GetKeyCode() != WXK_ESCAPE || event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    CancelEditing();
}

void NodeTitle::CancelEditing()
{
    m_editing = false;
    SetEditable(false);
    // ChangeValue raises no text event, and DiscardEdits clears IsModified, so a later
    // CommitEditedTitle finds nothing to commit.
    ChangeValue(m_savedTitle);
    DiscardEdits();
    // Leaving the topic then stores nothing that this rename began.
    if (TopicRecord* topic = ShownTopic())
        topic->title_modified = m_modifiedBefore;
}

void NodeTitle::CommitTitle(wxCommandEvent&)
{
    // Read-only again whatever follows: refused, empty and failed renames all end the edit.
    SetEditable(false);
    const bool started = m_editing;
    m_editing = false;
    const wxString newTitle = GetValue();
    TopicRecord* topic = ShownTopic();
    // Enter reaches a field that is not being edited too: only a rename that
    // started, by a user who may rename, goes any further.
    const bool renames = started && topic && topic->node_id != 0 && CanRenameShownTopic();
    // An empty title is never stored. After a rename the field goes back to the title it had
    // before; for an Enter without a rename, it shows the record's name.
    if (!renames || newTitle.empty()) {
        if (started || !topic)
            ChangeValue(m_savedTitle);
        else
            ChangeValue(wxString::FromUTF8(topic->name));
        DiscardEdits();
        return;
    }
    DiscardEdits();
    const std::string name = newTitle.utf8_string();
    // A copy of the id is what ModifTitle receives, so nothing it writes through the pointer
    // reaches the record.
    int64_t id = topic->node_id;
    // The store first, so that a title it refuses never reaches the lists;
    // either way leaving the topic has nothing left to store.
    topic->title_modified = false;
    if (store::ModifTitle(&id, name, MakeTimestamp) != 0) {
        ChangeValue(m_savedTitle);
        ReportTitleNotStored(this);
        return;
    }
    // A true result refreshes the scope filter: its shown name when it filters by this topic, and
    // its choices either way.
    const bool isScope = RenameTopicInLists(topic->node_id, name);
    topic->name = name;
    if (isScope) {
        if (g_MainFrame->m_scopeFilterId == topic->node_id)
            g_MainFrame->m_scopeFilterName = name;
        g_MainFrame->FillScopeFilter();
    }
    // Rebuilt because shortcut buttons show titles.
    g_MainFrame->RebuildShortcutsWindow();
}

// Rename is offered only while the shown topic may be renamed; the caller owns the menu.
std::unique_ptr<wxMenu> NodeTitle::BuildContextMenu()
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(IdTitleAddToShortcuts, _("Add to shortcuts"),
                 _("Add this topic to the shortcuts list"));
    if (CanRenameShownTopic())
        menu->Append(IdTitleRename, _("Rename"), _("Rename this topic"));
    return menu;
}

void NodeTitle::OnContextMenu(wxMouseEvent&)
{
    std::unique_ptr<wxMenu> menu = BuildContextMenu();
    PopupMenu(menu.get());
}

void NodeTitle::OnAddToShortcuts(wxCommandEvent&)
{
    if (!g_MainFrame)
        return;
    // Adds the topic under the scope currently filtered, titled with the field's text; the window
    // is rebuilt before a failed store is reported.
    const bool stored = AddShortcut(g_CurrentTopicId, g_MainFrame->m_scopeFilterId, GetValue());
    g_MainFrame->RebuildShortcutsWindow();
    if (!stored)
        wxMessageBox(_("The shortcuts could not be saved !"), _("Error"), wxOK | wxICON_ERROR,
                     this);
}

// ---------------------------------------------------------------------------

WindowBandeau::WindowBandeau(wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxPoint(0, 0), wxSize(-1, 80), wxVSCROLL | wxHSCROLL,
                       "panel")
{
}

WindowBandeau::~WindowBandeau() = default;

void WindowBandeau::FillTopicHeader()
{
    // Every build starts empty, and m_title is reset so that CommitEditedTitle never reaches a
    // destroyed field.
    DestroyChildren();
    m_title = nullptr;
    if (!g_MainFrame)
        return;
    const TopicRecord& topic = g_MainFrame->m_currentTopic;

    auto* mainSizer = new wxBoxSizer(wxVERTICAL);
    const ConnectionFamily background =
        ConnectionBackground(g_HeaderBitmaps, g_HeaderColorRed, g_HeaderColorGreen, g_HeaderColorBlue);
    auto* panel = new BitmapPanel(this, wxID_ANY, background.image, background.red,
                                  background.green, background.blue);
    mainSizer->Add(panel, wxSizerFlags(1).Expand());
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(panelSizer);
    auto* infoRow = new wxBoxSizer(wxHORIZONTAL);
    auto* datesColumn = new wxBoxSizer(wxVERTICAL);

    // The author takes the room on the left, pushing the dates to the
    // right; without an author a stretch does.
    if (!g_SingleUser) {
        // EscapeMnemonics keeps an ampersand in the author's name from being taken as an
        // accelerator.
        infoRow->Add(HeaderText(panel, wxControl::EscapeMnemonics(_("Author") + " : " +
                                                              wxString::FromUTF8(topic.owner_name))),
                     wxSizerFlags(1).Border(wxALL, 5));
    } else {
        infoRow->AddStretchSpacer(1);
    }
    wxString created, updated;
    FormatTimestamp(topic.date_cre, &created);
    FormatTimestamp(topic.date_upd, &updated);
    auto* createdRow = new wxBoxSizer(wxHORIZONTAL);
    createdRow->Add(HeaderText(panel, _("Created: ")), wxSizerFlags(1).Border(wxTOP, 5));
    createdRow->Add(HeaderText(panel, created), wxSizerFlags(0).Border(wxTOP | wxRIGHT, 5));
    datesColumn->Add(createdRow, wxSizerFlags(0).Expand());
    auto* updatedRow = new wxBoxSizer(wxHORIZONTAL);
    updatedRow->Add(HeaderText(panel, _("Updated : ")), wxSizerFlags(1).Border(wxBOTTOM, 5));
    updatedRow->Add(HeaderText(panel, updated), wxSizerFlags(0).Border(wxBOTTOM | wxRIGHT, 5));
    datesColumn->Add(updatedRow, wxSizerFlags(1).Expand());
    infoRow->Add(datesColumn, wxSizerFlags(0));
    panelSizer->Add(infoRow, wxSizerFlags(0).Expand());

    auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
    // With proportion 1 on each side and 8 for the title, the title takes 8/10 of the row width,
    // centred.
    titleRow->Add(HeaderText(panel, wxEmptyString), wxSizerFlags(1));
    // wxTE_PROCESS_ENTER makes Enter raise the event that CommitTitle handles; BeginEditing lifts
    // wxTE_READONLY.
    m_title = new NodeTitle(panel, IdNodeTitle, wxString::FromUTF8(topic.name), wxDefaultPosition,
                            wxDefaultSize,
                            wxTE_READONLY | wxTE_PROCESS_TAB | wxTE_CENTRE | wxTE_PROCESS_ENTER);
    titleRow->Add(m_title, wxSizerFlags(8));
    titleRow->Add(HeaderText(panel, wxEmptyString), wxSizerFlags(1));
    panelSizer->Add(titleRow, wxSizerFlags(0).Expand());

    // SetSizer deletes the sizer of the previous build.
    SetSizer(mainSizer);
    SetAutoLayout(true);
    Layout();
}

// An edited field is committed as if Enter had been pressed; an unchanged one is left to
// ShowTopic's own title_modified check.
void WindowBandeau::CommitEditedTitle()
{
    if (!m_title || !m_title->IsModified())
        return;
    // Called directly rather than queued, so the store has finished before ShowTopic reads
    // title_modified.
    wxCommandEvent commit(wxEVT_TEXT_ENTER, m_title->GetId());
    m_title->CommitTitle(commit);
}
