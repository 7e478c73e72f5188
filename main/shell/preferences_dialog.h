// The modal "User Preferences" dialog: the password and language of the
// logged-in user, the clean-up of the temporary folder and the colours of
// the connection. OK checks every page, then hands the choice to the
// opener's store function, whose refusal keeps the dialog open; the opener
// applies the rest after the dialog has ended. GUI thread only.
#pragma once

#include <wx/dialog.h>

#include <array>
#include <functional>
#include <vector>

#include "shell/platform/escape_key.h"
#include "shell/preferences_choice.h"

class BitmapPanel;
class ColorsPanel;
class wxCheckBox;
class wxChoice;
class wxNotebook;
class wxStaticText;
class wxTextCtrl;

inline constexpr int PrefsOkId = 1000;
inline constexpr int PrefsCleanupCheckId = 118;
inline constexpr int PrefsCleanupTypeId = 119;

class DlgPrefs : public wxDialog {
public:
    // Stores the part of the choice the store keeps; false, after saying
    // why over the dialog, when it refused.
    using StoreFunction = std::function<bool(const PreferencesChoice& choice, wxWindow* dialog)>;

    // Builds the dialog; the caller runs it modally. It ends with 0 after
    // OK, once store has taken the choice, or with wxID_CANCEL.
    DlgPrefs(wxWindow* parent, StoreFunction store);
    ~DlgPrefs() override;

    // What OK checked and stored; read it after the dialog ended with 0.
    const PreferencesChoice& Choice() const { return m_choice; }

    void OnEscapeHotKey(wxKeyEvent& event);
    void OnCleanupCheck(wxCommandEvent& event);
    void OnCleanupTypeChoice(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    BitmapPanel* m_background = nullptr;
    wxNotebook* m_notebook = nullptr;
    BitmapPanel* m_passwordPage = nullptr;
    BitmapPanel* m_tmpFilesPage = nullptr;
    wxTextCtrl* m_password = nullptr;
    wxTextCtrl* m_cleanupLimit = nullptr;
    wxTextCtrl* m_passwordConfirm = nullptr;
    wxChoice* m_cleanupTypeChoice = nullptr;
    wxChoice* m_languageChoice = nullptr;
    wxStaticText* m_cleanupUnit = nullptr;
    wxCheckBox* m_cleanupCheck = nullptr;
    ColorsPanel* m_colorsPanel = nullptr;
    // The rule whose limit the field shows: 1 by folder size, 2 by file age;
    // -1 until the page is first set up.
    int m_selectedCleanupType = -1;
    int m_initialLanguage = -1;
    // The last value typed for each rule.
    std::array<int, 3> m_cleanupLimits = {0, 0, 0};
    std::vector<wxString> m_languageDescriptions;
    std::vector<wxString> m_languageNames;

private:
    void BuildPasswordPage();
    void BuildTmpFilesPage();
    // Shows why OK cannot go on, if it cannot; true when it can.
    bool CheckBeforeStoring();
    // What the pages show, as OK hands it on.
    PreferencesChoice ReadChoice() const;
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    StoreFunction m_store;
    PreferencesChoice m_choice;
    EscapeKey m_escapeKey;

    wxDECLARE_EVENT_TABLE();
};
