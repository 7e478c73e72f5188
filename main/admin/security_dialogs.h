// The "Access Rights" dialogs: the owner (a user), the group and the three
// rights characters (owner, group, others) of one object. DlgSecurity builds
// the window; DlgRightsChoice presets it from the opener's values and hands
// back the choice. Every opener places the dialog at the mouse pointer and
// applies the choice itself. GUI thread.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "admin/rights_values.h"
#include "shell/platform/escape_key.h"

class wxBoxSizer;
class wxChoice;
class wxFlexGridSizer;
class wxPanel;
class wxStaticText;

inline constexpr int IdSecurityOk = 1000;
inline constexpr int IdSecurityUserLabel = 1002;
inline constexpr int IdSecurityGroupLabel = 1003;
inline constexpr int IdSecurityOthersLabel = 1004;
inline constexpr int IdSecurityUserChoice = 1005;
inline constexpr int IdSecurityGroupChoice = 1006;
inline constexpr int IdSecurityRightsChoice = 1008;

// The window, never opened alone. Fills the user and group caches when they
// are empty and lists them; no choice is selected yet. Holds the Escape key
// from construction until it closes (its first press only releases it).
// Cancel and the close box end the modal run with wxID_CANCEL and store
// nothing.
class DlgSecurity : public wxDialog {
public:
    DlgSecurity(wxWindow* parent, const wxPoint& pos);
    ~DlgSecurity() override;

    void OnHotKey(wxKeyEvent& event);

    wxFlexGridSizer* m_gridSizer = nullptr;
    wxButton* m_okButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxStaticText* m_userLabel = nullptr;
    wxStaticText* m_groupLabel = nullptr;
    wxStaticText* m_othersLabel = nullptr;
    wxChoice* m_userChoice = nullptr;
    wxChoice* m_groupChoice = nullptr;
    wxChoice* m_ownerRightsChoice = nullptr;
    wxChoice* m_groupRightsChoice = nullptr;
    wxChoice* m_othersRightsChoice = nullptr;
    wxPanel* m_panel = nullptr;
    wxBoxSizer* m_topSizer = nullptr;
    wxBoxSizer* m_buttonSizer = nullptr;
    wxBoxSizer* m_panelSizer = nullptr;

protected:
    // Creates OK after Cancel, its click bound to handler; expand lets it
    // grow with the row.
    template <typename Dialog>
    void AddOkButton(void (Dialog::*handler)(wxCommandEvent&), bool expand)
    {
        CreateOkButton(expand);
        m_okButton->Bind(wxEVT_BUTTON, handler, static_cast<Dialog*>(this));
    }
    // Selects the owner's and group's names and the rights' labels; an id
    // not cached or another character leaves that choice unselected.
    void Preset(int64_t owner, int64_t group, const std::string& rights);
    void EnableChoices(bool enable);
    bool ChoicesEnabled() const;
    // Lays the window out around its controls.
    void FitToControls();

    // The user or group chosen; nothing without a selection.
    std::optional<int64_t> ChosenOwner() const;
    std::optional<int64_t> ChosenGroup() const;
    // The positions of the three rights choices: owner, group, others.
    std::array<int, 3> ChosenRightsPositions() const;

    // Gives the Escape key back and ends the modal run.
    void Finish(int code);

private:
    void CreateOkButton(bool expand);
    void OnCancel(wxCommandEvent& event);

    // The ids behind the entries of the user and group choices.
    std::vector<int64_t> m_userIds;
    std::vector<int64_t> m_groupIds;
    EscapeKey m_escapeKey;
};

// An existing object or one not made yet, preset from the opener's values.
// While the choices are enabled, OK builds the choice (a choice without a
// selection keeps the preset value; keepReadable as ChosenRights) and hands
// it to the opener's store: taken, the dialog ends with 0; refused, it stays
// open as it was (the store has told the user why). With the choices
// disabled OK ends the dialog with 0 and chooses nothing. The opener builds
// the dialog, runs ShowModal, then reads Choice and applies it.
class DlgRightsChoice : public DlgSecurity {
public:
    // The opener's store: whether it took the choice. A refusal is told
    // by the store, over the dialog it is given.
    using Store = std::function<bool(const RightsChoice& choice, wxWindow* dialog)>;

    DlgRightsChoice(wxWindow* parent, const wxPoint& pos, const RightsChoice& preset,
                    bool mayChange, bool keepReadable, Store store, bool expandOk);
    ~DlgRightsChoice() override;

    void OnOK(wxCommandEvent& event);

    // The choice the store took; nothing after Cancel or without a change
    // allowed.
    const std::optional<RightsChoice>& Choice() const { return m_choice; }

private:
    RightsChoice m_preset;
    bool m_keepReadable;
    Store m_store;
    std::optional<RightsChoice> m_choice;
};

// The topic on display. The opener decides whether its choices may be
// changed (its owner while the owner's character is 'w', or an
// administrator) and keeps the root readable.
class DlgTopicSecurity : public DlgRightsChoice {
public:
    DlgTopicSecurity(wxWindow* parent, const wxPoint& pos, const RightsChoice& preset,
                     bool mayChange, bool keepReadable, Store store);
    ~DlgTopicSecurity() override;
};

// One document, preset from the values its documents list shows; the
// opener decides whether they may be changed (the document's owner or an
// administrator).
class DlgOccurrenceSecurity : public DlgRightsChoice {
public:
    DlgOccurrenceSecurity(wxWindow* parent, const wxPoint& pos, const RightsChoice& preset,
                          bool mayChange, Store store);
    ~DlgOccurrenceSecurity() override;
};

// A topic not yet created, and every topic of an XTM import: always
// editable, nothing stored; the opener writes the choice back.
class DlgNewTopicSecurity : public DlgRightsChoice {
public:
    DlgNewTopicSecurity(wxWindow* parent, const wxPoint& pos, const RightsChoice& preset);
    ~DlgNewTopicSecurity() override;
};

class DlgImportSecurity : public DlgRightsChoice {
public:
    DlgImportSecurity(wxWindow* parent, const wxPoint& pos, const RightsChoice& preset);
    ~DlgImportSecurity() override;
};

// Tells the user that the store refused the access rights, over the dialog.
void SayRightsNotStored(wxWindow* dialog);
// The dialog's store out of a plain one: a refusal is told over the dialog.
DlgRightsChoice::Store TellingRefusal(std::function<bool(const RightsChoice&)> store);
