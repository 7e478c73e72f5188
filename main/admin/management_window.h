// What the user and group windows share: the panel under a row of New,
// Delete, Update, OK and Cancel and the states of that row, the save in the
// current mode with the refusals both word alike, the listening to the
// other window's saves, the registration as the one open window of its
// kind and the close that keeps its rectangle. GUI thread.
#pragma once

#include <wx/frame.h>

#include <cstdint>
#include <optional>
#include <string>

#include "admin/admin_changes.h"
#include "admin/admin_forms.h"

class wxButton;
class wxChoice;
class wxPanel;
class wxSizer;
class wxStaticText;

// Control ids of the row, the same in both windows.
inline constexpr int ManagementNewId = 118;
inline constexpr int ManagementDeleteId = 119;
inline constexpr int ManagementUpdateId = 120;
inline constexpr int ManagementOkId = 121;

// The command of a window: opens one at the rectangle of its layout slot,
// or raises the open one; nothing unless the session may administer.
template <class Window>
void OpenManagementWindow(wxWindow*& registered, int layoutSlot, const wxString& title)
{
    if (const std::optional<wxPoint> position = ManagementWindowPosition(registered, layoutSlot))
        registered = new Window(nullptr, title, *position, kManagementWindowStyle);
}

class ManagementWindow : public wxFrame {
public:
    ~ManagementWindow() override;

    virtual void OnNew(wxCommandEvent& event) = 0;
    virtual void OnDelete(wxCommandEvent& event) = 0;
    virtual void OnCancel(wxCommandEvent& event) = 0;
    // Update saves the loaded entry, whatever the mode was.
    void OnUpdate(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    // Saves in the current mode and tells the other window; true when
    // something was stored.
    virtual bool Save() = 0;

    wxPanel* m_panel;
    wxStaticText* m_replaceGroupLabel = nullptr;
    wxChoice* m_replaceGroupChoice = nullptr;
    wxButton* m_newButton = nullptr;
    wxButton* m_deleteButton = nullptr;
    wxButton* m_updateButton = nullptr;
    wxButton* m_okButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    char m_mode = 'A';

protected:
    // subject: what the window manages; it hears the changes of the other
    // subject. registered: the global that holds the open window, cleared
    // when it goes; layoutSlot: where its rectangle is kept.
    ManagementWindow(wxWindow* parent, const wxString& title, const wxPoint& position, long style,
                     AdminChange::Subject subject, int layoutSlot, wxWindow*& registered);

    // The refusals' texts, in the current language.
    struct Wording {
        wxString nameMandatory, noName;  // an empty name
        wxString nameUsed, wrongName;    // a name another entry holds
        wxString notSaved, notDeleted;   // the store refused
    };
    virtual Wording Words() const = 0;
    // A change of the other subject, saved in the other window.
    virtual void OnOtherSaved(const AdminChange& change) = 0;
    // Selects the loaded entry's line again, or none.
    virtual void SelectLoadedLine() = 0;
    virtual bool SaveNew(AdminChange& change) = 0;
    virtual bool SaveLoaded(AdminChange& change) = 0;
    virtual bool DeleteLoaded(AdminChange& change) = 0;

    // Lays content over the button row on the panel and binds the row.
    void AddButtonRow(wxSizer* content);
    // Fits the frame around the panel, shows it and gives focus the focus.
    void ShowBuilt(wxWindow* focus);
    // New, Delete and Update off, OK and Cancel on: a form being filled.
    void ShowFormButtons();
    // New on, OK and Cancel off; Update for a loaded entry, Delete where
    // allowed.
    void ShowListButtons(bool loaded, bool mayDelete);

    // The save of the current mode once the session may administer; the
    // change stored, or none after a refusal.
    std::optional<AdminChange> SaveInMode();
    // Each refuses and gives true when its case holds: an empty name (the
    // name field then takes the focus), a name taken (the loaded line is
    // selected again), no replacement group chosen.
    bool RefusedEmptyName(const std::string& name, wxWindow* nameField);
    bool RefusedTakenName(bool taken);
    bool RefusedNoReplacementGroup(int64_t* group);
    // A save the store refused: as a taken name where it holds the name in
    // other letter case, otherwise as a failure.
    void RefuseFailedSave(bool nameInOtherCase);
    void RefuseFailedDelete();

private:
    const AdminChange::Subject m_subject;
    const int m_layoutSlot;
    wxWindow*& m_registered;
};
