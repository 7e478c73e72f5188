// The association window: a modeless window that edits one association's
// type and members with their roles on a working copy, stored by "OK" with
// one UpdateAssociation. Topics dropped on the type choice, a role choice or
// a member's name change the copy. GUI thread.
#pragma once

#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/topic_drag.h"

// Opens a new association window on the association assocId, reached from the
// button of the related topic topicId: title "Modify association", at the
// stored position of the association window's layout slot, 660 x 360. The
// window is modeless and owns itself; any number may be open at once.
void OpenAssociationWindow(int64_t topicId, int64_t assocId);

class AssociationWindow;
class AssocMember_AssocType;
class AssocMember_Member;
class ComboType;
class ComboRole;

using DropTopicTarget_Type = DropTopicTargetFor<ComboType>;
using DropTopicTarget_Role = DropTopicTargetFor<ComboRole>;
using DropTopicTarget_MemberRole = DropTopicTargetFor<AssocMember_Member>;

// Command ids private to the window.
inline constexpr int AssocOkId = 1000;
inline constexpr int AssocSearchId = 1002;
inline constexpr int AssocRebuildRowsId = 1003;  // posted: rebuild the member list
inline constexpr int AssocCancelId = 5101;

class AssociationWindow : public wxDialog {
public:
    // Reads the association and shows the window. The rows of the topic on
    // display at this moment stay in the left column for the window's life.
    AssociationWindow(const wxString& title, const wxPoint& position, const wxSize& size,
                      int64_t topicId, int64_t assocId);
    ~AssociationWindow() override;

    // The working copy's operations: true when refused or not found, false
    // when the copy changed. The four member vectors change together.
    bool ReplaceMember(int64_t oldId, int64_t newId, std::string name);
    bool AddMember(int64_t id, std::string name);
    bool RemoveMember(int64_t id);
    bool SetMemberRole(int64_t memberId, int64_t roleId, std::string roleName);

    // Rebuilds the member list from the working copy. Never from a handler of
    // a row it destroys: post AssocRebuildRowsId instead.
    void RebuildMemberRows();
    void PostRebuild();

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnSearch(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnRebuildRows(wxCommandEvent& event);

    wxScrolledWindow* m_memberList = nullptr;
    wxBoxSizer* m_memberListSizer = nullptr;
    int64_t m_typeId = 0;  // 0: known by name only
    std::string m_typeName;  // UTF-8
    std::vector<int64_t> m_memberIds;
    std::vector<std::string> m_memberNames;  // UTF-8
    std::vector<int64_t> m_roleIds;  // 0: no known role
    std::vector<std::string> m_roleNames;  // UTF-8
    std::vector<char> m_accessChars;  // as read; never updated
    wxBoxSizer* m_windowSizer = nullptr;
    wxBoxSizer* m_outerSizer = nullptr;
    wxBoxSizer* m_columnsSizer = nullptr;
    wxBoxSizer* m_leftColumn = nullptr;
    wxBoxSizer* m_middleColumn = nullptr;
    wxBoxSizer* m_buttonRow = nullptr;
    wxPanel* m_listPanel = nullptr;
    int64_t m_topicId = 0;
    int64_t m_assocId = 0;
    int m_scrollPos = 0;  // scroll units, restored by the next rebuild
    wxButton* m_okButton = nullptr;
    int m_hiddenCount = 0;
    char m_accessMode = 'w';
    std::vector<AssocMember_Member*> m_rows;  // live rows with a role choice
    wxPanel* m_panel = nullptr;
    int64_t m_displayTopicId = 0;  // the topic on display at opening
    AssocMember_AssocType* m_typePanel = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// The type panel: "Association Type :", its choice and "Edit Scope".
class AssocMember_AssocType : public wxPanel {
public:
    AssocMember_AssocType(wxWindow* parent, AssociationWindow* owner, int64_t typeId,
                          const std::string& typeName);
    ~AssocMember_AssocType() override;

    void OnEditScope(wxCommandEvent& event);

    ComboType* m_typeCombo = nullptr;
    wxButton* m_scopeButton = nullptr;
    AssociationWindow* m_owner = nullptr;
};

// One member row: its name and, with a role choice, its role; the empty row
// (member 0) prompts for a dropped member.
class AssocMember_Member : public wxWindow {
public:
    AssocMember_Member(wxWindow* parent, int64_t memberId, const std::string& name,
                       int64_t roleId, const std::string& roleName, char accessMode,
                       AssociationWindow* owner, bool removable, bool withRole);
    ~AssocMember_Member() override;

    void OnRemove(wxCommandEvent& event);
    // A topic dropped on the name: replaces the member, or joins on the empty
    // row. True when refused (already a member).
    bool OnTopicDrop(int x, int y, TopicRef dropped);

    ComboRole* m_roleCombo = nullptr;
    AssociationWindow* m_owner = nullptr;
    wxStaticText* m_nameLabel = nullptr;
    int64_t m_memberId = 0;
    wxBitmapButton* m_removeButton = nullptr;
};

// The association type choice. Its text names the window's type: a known
// type's name (exactly) selects that type, any other text a type by name.
class ComboType : public wxComboBox {
public:
    ComboType(AssocMember_AssocType* parent, int id, const wxPoint& position, const wxSize& size,
              long style, int64_t typeId, const std::string& typeName);
    ~ComboType() override;

    void OnTextChanged(wxCommandEvent& event);
    // Escape closes the window (forced); other keys go on.
    void OnKey(wxKeyEvent& event);
    // Sets the type by the dropped topic's name; always false.
    bool OnTopicDrop(int x, int y, TopicRef dropped);

    AssocMember_AssocType* m_typePanel = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// A member's role choice, with the same text rule over the role names.
class ComboRole : public wxComboBox {
public:
    ComboRole(AssocMember_Member* row, int id, const wxPoint& position, const wxSize& size,
              long style, int64_t roleId, const std::string& roleName);
    ~ComboRole() override;

    void OnTextChanged(wxCommandEvent& event);
    // Makes the dropped topic the member's role by its id; always false.
    bool OnTopicDrop(int x, int y, TopicRef dropped);

    AssocMember_Member* m_row = nullptr;
};

// The plus button of a member row: creates a role.
class StaticBitmapButtonAddRole : public wxBitmapButton {
public:
    StaticBitmapButtonAddRole(wxWindow* parent, int id, const wxBitmap& bitmap,
                              const wxPoint& position, const wxSize& size);
    ~StaticBitmapButtonAddRole() override;
};

// Creates a role from a member row's plus button.
void NewRole(wxCommandEvent& event);
