// "Groups Management": the modeless window in which an administrator
// creates, renames and deletes groups and sets their members, moving users
// between "Available Users" and "Assigned Users". Members whose main group
// is the loaded group are drawn in red and stay members. It keeps the shared
// group cache in step with what it stores and tells the user window of each
// save. At most one exists, in g_GroupsWindow. GUI thread.
#pragma once

#include <wx/colour.h>
#include <wx/frame.h>

#include <cstdint>
#include <string>
#include <vector>

class ListUsers;
class wxButton;
class wxChoice;
class wxListBox;
class wxListEvent;
class wxPanel;
class wxStaticText;
class wxTextCtrl;

inline constexpr int GroupNameId = 110;
inline constexpr int GroupNewId = 118;
inline constexpr int GroupDeleteId = 119;
inline constexpr int GroupUpdateId = 120;
inline constexpr int GroupOkId = 121;
inline constexpr int GroupListId = 122;
inline constexpr int AvailableUsersId = 124;
inline constexpr int AssignedUsersId = 125;
inline constexpr int AssignUsersId = 1000;
inline constexpr int UnassignUsersId = 1001;
inline constexpr int GroupChoiceId = 1007;

// The "Groups" command: opens the window at the rectangle of layout slot
// 15, or raises the open one; nothing unless the user is an administrator
// on a multi-user connection.
void OpenGroupsManagement();

class DlgGroups : public wxFrame {
public:
    DlgGroups(wxWindow* parent, const wxString& title, const wxPoint& position, long style);
    ~DlgGroups() override;

    void OnGroupSelected(wxCommandEvent& event);
    void OnNew(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnUpdate(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    // Saves in the current mode; true when something was stored.
    bool SaveGroup();
    void OnSaveGroup(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    // A save of the user window: 'A' a new user (with his main group), 'U' a
    // new name, 'D' a deleted user; name in UTF-8.
    void OnUsersChanged(char mode, int64_t userId, std::string name, int64_t mainGroupId);

    void OnAssignUsers(wxCommandEvent& event);
    void OnUnassignUsers(wxCommandEvent& event);
    void OnAvailableActivated(wxListEvent& event);
    void OnAssignedActivated(wxListEvent& event);

    wxPanel* m_panel;
    wxListBox* m_groupList;
    wxTextCtrl* m_nameText;
    ListUsers* m_availableList;
    ListUsers* m_assignedList;
    wxStaticText* m_replaceGroupLabel;
    wxChoice* m_replaceGroupChoice;
    wxButton* m_newButton;
    wxButton* m_deleteButton;
    wxButton* m_updateButton;
    wxButton* m_okButton;
    wxButton* m_cancelButton;
    wxColour m_mainGroupColour;
    // The group whose members the lists show; 0 for none or a new group.
    int64_t m_loadedGroupId = 0;
    // The lists hold a form (a new group's or a loaded one's).
    bool m_listsFilled = false;
    char m_mode = 'A';

private:
    bool SaveNewGroup(int64_t* id, std::string* name);
    bool SaveLoadedGroup(int64_t* id, std::string* name);
    bool DeleteLoadedGroup(int64_t* id, std::string* name);
    std::vector<int64_t> AssignedMembers() const;
    void EnableInputs(bool name, bool replacement, bool lists);
    void SelectLoadedLine();
    // Delete is offered for a loaded group while another one exists.
    bool MayDeleteLoadedGroup() const;

    wxDECLARE_EVENT_TABLE();
};
