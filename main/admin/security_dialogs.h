// The "Access Rights" dialogs: the owner (a user), the group and the three
// rights characters (owner, group, others) of one object. DlgSecurity builds
// the window; each subclass presets it from its source, decides whether the
// choices may be changed, and stores the values on OK. Every opener places
// the dialog at the mouse pointer. GUI thread.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

    // Writes the chosen owner and group behind their pointers and each
    // chosen rights character into the buffer, then NUL as its fourth;
    // whatever has no selection stays as it was.
    void WriteChosenValues(int64_t* owner, int64_t* group, char* rights) const;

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

// The topic on display (g_MainFrame->m_currentTopic). The choices may be
// changed by its owner while the owner's character is 'w', and by an
// administrator; otherwise OK stores nothing. OK stores through
// SaveTopicRights and, for a user who is not administrator, posts the
// reload of the topic, which deals with a topic the user may no longer
// read. On the root topic "Not Allowed" is stored as 'r'. A write the store
// refuses is told and leaves the dialog open, the record untouched. Runs
// modally in its constructor.
class DlgTopicSecurity : public DlgSecurity {
public:
    DlgTopicSecurity(wxWindow* parent, const wxPoint& pos);
    ~DlgTopicSecurity() override;

    void OnOK(wxCommandEvent& event);

private:
    int64_t m_presetOwner = 0;
    int64_t m_presetGroup = 0;
    std::string m_presetRights;
    bool m_reload = false;
};

// One document, preset from the values its documents list shows: they may
// be changed by the document's owner, whatever its rights, and by an
// administrator. OK stores through SaveDocumentRights, updates the entry of
// the topic on display's document lists when the document is among them
// and, for a user who is not administrator, posts the reload of the topic.
// A write the store refuses is told and leaves the dialog open, nothing
// changed. Runs modally in its constructor.
class DlgOccurrenceSecurity : public DlgSecurity {
public:
    DlgOccurrenceSecurity(wxWindow* parent, int64_t documentId, int64_t owner, int64_t group,
                          const std::string& rights, const wxPoint& pos);
    ~DlgOccurrenceSecurity() override;

    void OnOK(wxCommandEvent& event);

    // Whether OK stored values, and the values stored.
    bool m_stored = false;
    int64_t m_storedOwner = 0;
    int64_t m_storedGroup = 0;
    std::string m_storedRights;

    int64_t m_documentId;
    // The document's place in the current topic's document lists; -1 when
    // it is not among them (opened from a search window).
    int m_documentIndex = -1;

private:
    int64_t m_presetOwner;
    int64_t m_presetGroup;
    std::string m_presetRights;
    bool m_reload = false;
};

// A topic not yet created: preset from the opener's owner id, group id and
// rights buffer (at least four characters). OK writes back the owner and
// group that were chosen and each rights character with a selection, then
// NUL as the fourth; Cancel leaves the three untouched. Always editable.
class DlgNewTopicSecurity : public DlgSecurity {
public:
    // Runs modally in the constructor.
    DlgNewTopicSecurity(wxWindow* parent, const wxPoint& pos, int64_t* owner, int64_t* group,
                        char* rights);
    ~DlgNewTopicSecurity() override;

    void OnOK(wxCommandEvent& event);

    int64_t* m_ownerTarget;
    int64_t* m_groupTarget;
    char* m_rightsTarget;
};

// The same for every topic of an XTM import; the opener runs ShowModal.
class DlgImportSecurity : public DlgSecurity {
public:
    DlgImportSecurity(wxWindow* parent, const wxPoint& pos, int64_t* owner, int64_t* group,
                      char* rights);
    ~DlgImportSecurity() override;

    void OnOK(wxCommandEvent& event);

    int64_t* m_ownerTarget;
    int64_t* m_groupTarget;
    char* m_rightsTarget;
};
