// "Users Management": the modeless window in which an administrator of a
// multi-user repository creates, changes and deletes users. It works on the
// shared user and group caches, keeps them in step with what it stores, and
// tells the group window of each save through NotifyAdminChange. At most
// one exists, in g_UsersWindow. GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "admin/management_window.h"

class wxCheckBox;
class wxChoice;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

// Control ids of the window.
inline constexpr int UserNameId = 110;
inline constexpr int UserPasswordId = 111;
inline constexpr int UserVerifyId = 112;
inline constexpr int UserNewId = ManagementNewId;
inline constexpr int UserDeleteId = ManagementDeleteId;
inline constexpr int UserUpdateId = ManagementUpdateId;
inline constexpr int UserOkId = ManagementOkId;
inline constexpr int UserListId = 122;
inline constexpr int UserAdminId = 1001;
inline constexpr int UserChoiceId = 1007;

// The "Users" command: opens the window at the rectangle of layout slot 14,
// or raises the open one; nothing unless the user is an administrator on a
// multi-user connection.
void OpenUsersManagement();

class DlgUser : public ManagementWindow {
public:
    DlgUser(wxWindow* parent, const wxString& title, const wxPoint& position, long style);

    void OnUserSelected(wxCommandEvent& event);
    void OnNew(wxCommandEvent& event) override;
    void OnDelete(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    bool Save() override;

    wxListBox* m_userList;
    wxTextCtrl* m_nameText;
    wxTextCtrl* m_passwordText;
    wxTextCtrl* m_verifyText;
    wxCheckBox* m_adminCheck;
    wxChoice* m_mainGroupChoice;
    wxChoice* m_replaceUserChoice;
    wxStaticText* m_replaceUserLabel;
    int64_t m_loadedUserId = 0;  // the user loaded last; 0 before any

private:
    Wording Words() const override;
    // A group saved in the group window: a new one joins the choices, a
    // renamed one is renamed there, a deleted one leaves them.
    void OnOtherSaved(const AdminChange& change) override;
    void SelectLoadedLine() override;
    bool SaveNew(AdminChange& change) override;
    bool SaveLoaded(AdminChange& change) override;
    bool DeleteLoaded(AdminChange& change) override;
    // Refuses passwords that differ or no main group; otherwise gives the
    // selected main group.
    bool CheckPasswordsAndMainGroup(int64_t* mainGroup);
    // The states after a save or a Cancel: the form emptied and closed.
    void CloseForm(bool focusList);
    void EmptyForm();
    // The name, password and verification fields, the box and the main group.
    void EnableInputs(bool enable);
    void ShowReplacement(bool show);
    // The list line of a user, or wxNOT_FOUND.
    int LineOf(int64_t userId) const;
    // Whether the user may be renamed and deleted from here: not the
    // logged-in user, not the built-in account, not the only user.
    bool MayRenameOrDelete(int64_t userId) const;

    wxDECLARE_EVENT_TABLE();
};
