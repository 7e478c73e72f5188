// "Groups Management": the modeless window in which an administrator
// creates, renames and deletes groups and sets their members, moving users
// between "Available Users" and "Assigned Users". Members whose main group
// is the loaded group are drawn in red and stay members. It keeps the shared
// group cache in step with what it stores and tells the user window of each
// save through NotifyAdminChange. At most one exists, in g_GroupsWindow.
// GUI thread.
#pragma once

#include <wx/colour.h>

#include <cstdint>
#include <string>
#include <vector>

#include "admin/management_window.h"

class ListUsers;
class wxListBox;
class wxListEvent;
class wxTextCtrl;

inline constexpr int GroupNameId = 110;
inline constexpr int GroupNewId = ManagementNewId;
inline constexpr int GroupDeleteId = ManagementDeleteId;
inline constexpr int GroupUpdateId = ManagementUpdateId;
inline constexpr int GroupOkId = ManagementOkId;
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

class DlgGroups : public ManagementWindow {
public:
    DlgGroups(wxWindow* parent, const wxString& title, const wxPoint& position, long style);

    void OnGroupSelected(wxCommandEvent& event);
    void OnNew(wxCommandEvent& event) override;
    void OnDelete(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    bool Save() override;

    void OnAssignUsers(wxCommandEvent& event);
    void OnUnassignUsers(wxCommandEvent& event);
    void OnAvailableActivated(wxListEvent& event);
    void OnAssignedActivated(wxListEvent& event);

    wxListBox* m_groupList;
    wxTextCtrl* m_nameText;
    ListUsers* m_availableList;
    ListUsers* m_assignedList;
    wxColour m_mainGroupColour;
    // The group whose members the lists show; 0 for none or a new group.
    int64_t m_loadedGroupId = 0;
    // The lists hold a form (a new group's or a loaded one's).
    bool m_listsFilled = false;

private:
    Wording Words() const override;
    // A user saved in the user window: 'A' a new user (placed by his main
    // group), 'U' a new name, 'D' a deleted user.
    void OnOtherSaved(const AdminChange& change) override;
    void SelectLoadedLine() override;
    bool SaveNew(AdminChange& change) override;
    bool SaveLoaded(AdminChange& change) override;
    bool DeleteLoaded(AdminChange& change) override;
    std::vector<int64_t> AssignedMembers() const;
    void EnableInputs(bool name, bool replacement, bool lists);
    // Delete is offered for a loaded group while another one exists.
    bool MayDeleteLoadedGroup() const;

    wxDECLARE_EVENT_TABLE();
};
