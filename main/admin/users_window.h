// "Users Management": the modeless window in which an administrator of a
// multi-user repository creates, changes and deletes users. It works on the
// shared user and group caches, keeps them in step with what it stores, and
// tells the group window of each save. At most one exists, in
// g_UsersWindow. GUI thread.
#pragma once

#include <wx/frame.h>

#include <cstdint>
#include <string>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxListBox;
class wxPanel;
class wxStaticText;
class wxTextCtrl;

// Control ids of the window.
inline constexpr int UserNameId = 110;
inline constexpr int UserPasswordId = 111;
inline constexpr int UserVerifyId = 112;
inline constexpr int UserNewId = 118;
inline constexpr int UserDeleteId = 119;
inline constexpr int UserUpdateId = 120;
inline constexpr int UserOkId = 121;
inline constexpr int UserListId = 122;
inline constexpr int UserAdminId = 1001;
inline constexpr int UserChoiceId = 1007;

// The "Users" command: opens the window at the rectangle of layout slot 14,
// or raises the open one; nothing unless the user is an administrator on a
// multi-user connection.
void OpenUsersManagement();

class DlgUser : public wxFrame {
public:
    DlgUser(wxWindow* parent, const wxString& title, const wxPoint& position, long style);
    ~DlgUser() override;

    void OnUserSelected(wxCommandEvent& event);
    void OnNew(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnUpdate(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    // Saves in the current mode; true when something was stored.
    bool SaveUser();
    void OnSaveUser(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    // A save of the group window: 'A' a new group, 'U' a new name, 'D' a
    // deleted group; name in UTF-8.
    void OnGroupsChanged(char mode, int64_t groupId, std::string name);

    wxPanel* m_panel;
    wxListBox* m_userList;
    wxTextCtrl* m_nameText;
    wxTextCtrl* m_passwordText;
    wxTextCtrl* m_verifyText;
    wxCheckBox* m_adminCheck;
    wxChoice* m_mainGroupChoice;
    wxChoice* m_replaceUserChoice;
    wxChoice* m_replaceGroupChoice;
    wxStaticText* m_replaceUserLabel;
    wxStaticText* m_replaceGroupLabel;
    wxButton* m_newButton;
    wxButton* m_deleteButton;
    wxButton* m_updateButton;
    wxButton* m_okButton;
    wxButton* m_cancelButton;
    int64_t m_loadedUserId = 0;  // the user loaded last; 0 before any
    char m_mode = 'A';

private:
    bool SaveNewUser(int64_t* id, std::string* name, int64_t* mainGroup);
    bool SaveLoadedUser(int64_t* id, std::string* name);
    bool DeleteLoadedUser(int64_t* id, std::string* name);
    // Refuses passwords that differ or no main group; otherwise gives the
    // selected main group.
    bool CheckPasswordsAndMainGroup(int64_t* mainGroup);
    // The states after a save or a Cancel: the form emptied and closed.
    void CloseForm(bool focusList);
    void EmptyForm();
    // The name, password and verification fields, the box and the main group.
    void EnableInputs(bool enable);
    void ShowReplacement(bool show);
    void SelectLoadedLine();
    // The list line of a user, or wxNOT_FOUND.
    int LineOf(int64_t userId) const;
    // Whether the user may be renamed and deleted from here: not the
    // logged-in user, not the built-in account, not the only user.
    bool MayRenameOrDelete(int64_t userId) const;

    wxDECLARE_EVENT_TABLE();
};
