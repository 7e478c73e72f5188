// The "Header" pane of the main window: the title, author and dates of the
// topic on display, rebuilt by each FillTopicHeader from the main window's
// m_currentTopic. The title field is also where a topic is renamed: the
// store takes the new title first, and only then does it reach every list
// of names in memory. A rename started and left without a new title is
// stored as it was when the topic is left or the program quits
// (title_modified). GUI thread.
#pragma once

#include <wx/scrolwin.h>
#include <wx/textctrl.h>

#include <memory>

class wxMenu;

// Menu ids of the title field's popup menu.
inline constexpr int IdTitleAddToShortcuts = 2001;
inline constexpr int IdTitleRename = 2002;
// The window id of the title field.
inline constexpr int IdNodeTitle = 112;

// The title field: read-only, but for the time between StartEditing and
// CommitTitle or CancelEditing.
class NodeTitle : public wxTextCtrl {
public:
    NodeTitle(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& position,
              const wxSize& size, long style);
    ~NodeTitle() override;

    // Double click: makes the title editable, when the topic on display is
    // not a built-in one and the user may write it.
    void StartEditing(wxMouseEvent& event);
    // Enter: stores the field's text as the topic's new title and applies
    // it in memory. Without a rename started by a user who may rename, an
    // empty text, or when the store refuses the title (said in a message
    // box), the title as it was comes back and nothing changes.
    void CommitTitle(wxCommandEvent& event);
    // Escape while renaming: the title as it was comes back, the field is
    // read-only again, and nothing is stored.
    void CancelEditing();
    // Right button: the menu of BuildContextMenu.
    void OnContextMenu(wxMouseEvent& event);
    // Adds the topic on display, under the scope filter and with the
    // field's text, to the shortcuts.
    void OnAddToShortcuts(wxCommandEvent& event);

    // "Add to shortcuts", and "Rename" where StartEditing would start.
    std::unique_ptr<wxMenu> BuildContextMenu();

    // The title as it was when editing started.
    wxString m_savedTitle;

private:
    void OnRename(wxCommandEvent& event);
    void BeginEditing();
    void OnKeyDown(wxKeyEvent& event);

    // Set by a rename that started, until its Enter or Escape.
    bool m_editing = false;
    // The topic's title_modified before the rename started.
    bool m_modifiedBefore = false;

    wxDECLARE_EVENT_TABLE();
};

class WindowBandeau : public wxScrolledWindow {
public:
    explicit WindowBandeau(wxWindow* parent);
    ~WindowBandeau() override;

    // Rebuilds the header from the topic on display; every fill makes new
    // windows.
    void FillTopicHeader();

    // Commits a title typed in the title field but not confirmed with
    // Enter, as Enter would.
    void CommitEditedTitle();

    // The title field of the last fill, or null before the first.
    NodeTitle* m_title = nullptr;
};

// Whether the logged-in user may give the topic on display a new title:
// not a built-in topic, and the write right on it.
bool CanRenameShownTopic();

// Tells the user, at parent, that the store did not take a title.
void ReportTitleNotStored(wxWindow* parent);
