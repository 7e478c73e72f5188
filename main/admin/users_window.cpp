#include "admin/users_window.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "admin/admin_changes.h"
#include "admin/admin_forms.h"
#include "admin/login_groups.h"
#include "browse/open_windows.h"
#include "browse/window_layouts.h"
#include "shell/bitmap_panel.h"
#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/plugin_binding.h"
#include "shell/program_images.h"
#include "shell/user_names.h"

namespace {

// The cache index of a user, or none.
std::optional<size_t> CachedUser(int64_t userId)
{
    for (size_t i = 0; i < g_UserIds.size(); ++i)
        if (g_UserIds[i] == userId)
            return i;
    return std::nullopt;
}

std::string CachedUserName(int64_t userId)
{
    const std::optional<size_t> index = CachedUser(userId);
    return index && *index < g_UserNames.size() ? g_UserNames[*index] : std::string();
}

bool IsBuiltInAccount(const std::string& name)
{
    return wxString::FromUTF8(name).IsSameAs(wxString::FromUTF8(kSingleUserAccount), false);
}

size_t AdministratorCount()
{
    return static_cast<size_t>(std::count(g_UserAdminFlags.begin(), g_UserAdminFlags.end(), true));
}

}  // namespace

void OpenUsersManagement()
{
    if (const std::optional<wxPoint> position =
            ManagementWindowPosition(g_UsersWindow, LayoutUsers))
        g_UsersWindow =
            new DlgUser(nullptr, _("Users Management"), *position, kManagementWindowStyle);
}

wxBEGIN_EVENT_TABLE(DlgUser, wxFrame)
    EVT_CLOSE(DlgUser::OnClose)
    EVT_LISTBOX_DCLICK(UserListId, DlgUser::OnUserSelected)
wxEND_EVENT_TABLE()

DlgUser::DlgUser(wxWindow* parent, const wxString& title, const wxPoint& position, long style)
    : wxFrame(parent, wxID_ANY, title, position, wxDefaultSize, style, "frame")
{
    SetIcon(ProgramIcon());
    ListenToAdminChanges(this, [this](const AdminChange& change) {
        if (change.subject == AdminChange::Subject::Group)
            OnGroupsChanged(change.mode, change.id, change.name);
    });
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    m_panel = NewDefaultBackgroundPanel(this);
    frameSizer->Add(m_panel, 1, wxEXPAND);
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_userList = new wxListBox(m_panel, UserListId, wxDefaultPosition, wxSize(100, 240), 0,
                               nullptr, wxLB_SINGLE);
    row->Add(m_userList, 1, wxEXPAND);

    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    const wxSizerFlags label = wxSizerFlags(1).Border(wxALL, 5);
    const wxSizerFlags input = wxSizerFlags(1).Expand().Border(wxALL, 5);
    auto addRow = [&](wxWindow* left, wxWindow* right) {
        grid->Add(left, label);
        grid->Add(right, input);
    };
    m_nameText = new wxTextCtrl(m_panel, UserNameId);
    addRow(new wxStaticText(m_panel, wxID_ANY, _("Name") + " :"), m_nameText);
    m_passwordText = new wxTextCtrl(m_panel, UserPasswordId, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, wxTE_PASSWORD);
    addRow(new wxStaticText(m_panel, wxID_ANY, _("Password") + " :"), m_passwordText);
    m_verifyText = new wxTextCtrl(m_panel, UserVerifyId, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, wxTE_PASSWORD);
    addRow(new wxStaticText(m_panel, wxID_ANY, _("Verif. password :")), m_verifyText);
    m_adminCheck = new wxCheckBox(m_panel, UserAdminId, _("Administrator"));
    addRow(m_adminCheck, new wxStaticText(m_panel, wxID_ANY, " "));
    m_mainGroupChoice = new wxChoice(m_panel, UserChoiceId);
    addRow(new wxStaticText(m_panel, wxID_ANY, _("Main group :")), m_mainGroupChoice);
    m_replaceUserLabel = new wxStaticText(m_panel, wxID_ANY, _("Replace by user :"));
    m_replaceUserChoice = new wxChoice(m_panel, UserChoiceId);
    addRow(m_replaceUserLabel, m_replaceUserChoice);
    m_replaceGroupLabel = new wxStaticText(m_panel, wxID_ANY, _("Replace by group :"));
    m_replaceGroupChoice = new wxChoice(m_panel, UserChoiceId);
    addRow(m_replaceGroupLabel, m_replaceGroupChoice);
    row->Add(grid, 2, wxEXPAND);

    EnsureGroupCache();
    AppendWithIds(m_mainGroupChoice, g_GroupNames, g_GroupIds);
    AppendWithIds(m_replaceGroupChoice, g_GroupNames, g_GroupIds);
    EnsureUserCache();
    AppendWithIds(m_userList, g_UserNames, g_UserIds);

    panelSizer->Add(row, 5, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const wxSizerFlags button = wxSizerFlags(1).Border(wxALL, 5);
    m_newButton = new wxButton(m_panel, UserNewId, _("New"));
    m_deleteButton = new wxButton(m_panel, UserDeleteId, _("Delete"));
    m_updateButton = new wxButton(m_panel, UserUpdateId, _("Update"));
    m_okButton = new wxButton(m_panel, UserOkId, _("OK"));
    m_cancelButton = new wxButton(m_panel, wxID_CANCEL, _("Cancel"));
    for (wxButton* each : {m_newButton, m_deleteButton, m_updateButton, m_okButton, m_cancelButton})
        buttons->Add(each, button);
    panelSizer->Add(buttons, 0, wxALIGN_CENTER);
    m_panel->SetSizer(panelSizer);

    m_newButton->Bind(wxEVT_BUTTON, &DlgUser::OnNew, this);
    m_deleteButton->Bind(wxEVT_BUTTON, &DlgUser::OnDelete, this);
    m_updateButton->Bind(wxEVT_BUTTON, &DlgUser::OnUpdate, this);
    m_okButton->Bind(wxEVT_BUTTON, &DlgUser::OnSaveUser, this);
    m_cancelButton->Bind(wxEVT_BUTTON, &DlgUser::OnCancel, this);

    EmptyForm();
    m_adminCheck->SetValue(true);
    ShowReplacement(false);
    EnableInputs(false);
    for (wxButton* each : {m_okButton, m_cancelButton, m_updateButton, m_deleteButton})
        each->Disable();

    SetSizer(frameSizer);
    frameSizer->SetSizeHints(this);
    Fit();
    Show();
    m_userList->SetFocus();
}

DlgUser::~DlgUser()
{
    StopListeningToAdminChanges(this);
    if (g_UsersWindow == this)
        g_UsersWindow = nullptr;
}

int DlgUser::LineOf(int64_t userId) const { return EntryOf(m_userList, userId); }

bool DlgUser::MayRenameOrDelete(int64_t userId) const
{
    return g_UserIds.size() > 1 && userId != g_CurrentUserId &&
           !IsBuiltInAccount(CachedUserName(userId));
}

void DlgUser::EmptyForm()
{
    wxString password = m_passwordText->GetValue();
    Wipe(password);
    m_nameText->ChangeValue(wxEmptyString);
    m_passwordText->ChangeValue(wxEmptyString);
    m_verifyText->ChangeValue(wxEmptyString);
    m_adminCheck->SetValue(false);
    m_mainGroupChoice->SetSelection(m_mainGroupChoice->IsEmpty() ? wxNOT_FOUND : 0);
}

void DlgUser::EnableInputs(bool enable)
{
    for (wxWindow* each : std::initializer_list<wxWindow*>{m_nameText, m_passwordText, m_verifyText,
                                                           m_adminCheck, m_mainGroupChoice})
        each->Enable(enable);
}

void DlgUser::ShowReplacement(bool show)
{
    for (wxWindow* each : std::initializer_list<wxWindow*>{m_replaceUserLabel, m_replaceUserChoice,
                                                           m_replaceGroupLabel, m_replaceGroupChoice})
        each->Show(show);
    m_panel->Layout();
}

void DlgUser::SelectLoadedLine()
{
    const int line = m_loadedUserId != 0 ? LineOf(m_loadedUserId) : wxNOT_FOUND;
    if (line == wxNOT_FOUND)
        m_userList->SetSelection(wxNOT_FOUND);
    else
        m_userList->SetSelection(line);
}

void DlgUser::CloseForm(bool focusList)
{
    EmptyForm();
    EnableInputs(false);
    ShowReplacement(false);
    m_newButton->Enable();
    m_deleteButton->Disable();
    m_updateButton->Disable();
    m_okButton->Disable();
    m_cancelButton->Disable();
    if (focusList)
        m_userList->SetFocus();
}

void DlgUser::OnNew(wxCommandEvent&)
{
    m_mode = 'A';
    EmptyForm();
    ShowReplacement(false);
    EnableInputs(true);
    m_newButton->Disable();
    m_deleteButton->Disable();
    m_updateButton->Disable();
    m_okButton->Enable();
    m_cancelButton->Enable();
    m_nameText->SetFocus();
}

void DlgUser::OnUserSelected(wxCommandEvent&)
{
    const int line = m_userList->GetSelection();
    if (line == wxNOT_FOUND)
        return;
    m_mode = 'U';
    m_loadedUserId = IdAt(m_userList, line);
    std::string name;
    bool admin = false;
    int64_t mainGroup = 0;
    std::vector<int64_t> groups;
    store::GetUser(m_loadedUserId, &name, &admin, &mainGroup, &groups);

    ShowReplacement(false);
    m_nameText->ChangeValue(wxString::FromUTF8(name));
    // The stored password is never shown; empty fields keep it.
    m_passwordText->ChangeValue(wxEmptyString);
    m_verifyText->ChangeValue(wxEmptyString);
    m_adminCheck->SetValue(admin);
    const int entry = EntryOf(m_mainGroupChoice, mainGroup);
    m_mainGroupChoice->SetSelection(entry != wxNOT_FOUND ? entry
                                    : m_mainGroupChoice->IsEmpty() ? wxNOT_FOUND : 0);

    m_passwordText->Enable();
    m_verifyText->Enable();
    m_mainGroupChoice->Enable();
    // Nobody takes his own administrator flag away.
    m_adminCheck->Enable(m_loadedUserId != g_CurrentUserId);
    m_newButton->Enable();
    m_okButton->Disable();
    m_cancelButton->Disable();
    m_updateButton->Enable();
    const bool mayRename = MayRenameOrDelete(m_loadedUserId);
    m_nameText->Enable(mayRename);
    m_deleteButton->Enable(mayRename);
    m_nameText->SetFocus();
}

void DlgUser::OnDelete(wxCommandEvent&)
{
    if (m_loadedUserId == 0 || !MayRenameOrDelete(m_loadedUserId))
        return;
    m_mode = 'D';
    EnableInputs(false);
    ShowReplacement(true);
    m_replaceUserChoice->Clear();
    AppendWithIdsExcept(m_replaceUserChoice, g_UserNames, g_UserIds, m_loadedUserId);
    m_replaceUserChoice->SetSelection(wxNOT_FOUND);
    m_newButton->Disable();
    m_deleteButton->Disable();
    m_updateButton->Disable();
    m_okButton->Enable();
    m_cancelButton->Enable();
    GetSizer()->SetSizeHints(this);
    Fit();
}

void DlgUser::OnUpdate(wxCommandEvent& event)
{
    m_mode = 'U';
    OnSaveUser(event);
}

void DlgUser::OnCancel(wxCommandEvent&) { CloseForm(false); }

void DlgUser::OnSaveUser(wxCommandEvent&) { SaveUser(); }

bool DlgUser::SaveUser()
{
    if (!MayAdministerNow())
        return false;
    int64_t id = 0;
    std::string name;
    int64_t mainGroup = 0;
    bool saved = false;
    switch (m_mode) {
    case 'A': saved = SaveNewUser(&id, &name, &mainGroup); break;
    case 'U': saved = SaveLoadedUser(&id, &name); break;
    case 'D': saved = DeleteLoadedUser(&id, &name); break;
    default: break;
    }
    if (!saved)
        return false;
    NotifyAdminChange({AdminChange::Subject::User, m_mode, id, name, m_mode == 'A' ? mainGroup : 0});
    CloseForm(true);
    return true;
}

bool DlgUser::CheckPasswordsAndMainGroup(int64_t* mainGroup)
{
    if (m_passwordText->GetValue() != m_verifyText->GetValue()) {
        RefuseSave(_("The two passwords you entered are not identical"), _("Passwords mismatch"));
        m_passwordText->SetFocus();
        return false;
    }
    *mainGroup = SelectedId(m_mainGroupChoice);
    if (*mainGroup == 0) {
        RefuseSave(_("Please select a main group"), _("No main group selected"));
        m_mainGroupChoice->SetFocus();
        return false;
    }
    return true;
}

bool DlgUser::SaveNewUser(int64_t* id, std::string* name, int64_t* mainGroup)
{
    *name = m_nameText->GetValue().utf8_string();
    if (name->empty()) {
        RefuseSave(_("The user name is mandatory !"), _("No user name specified"));
        m_nameText->SetFocus();
        return false;
    }
    if (m_passwordText->IsEmpty()) {
        RefuseSave(_("The password is mandatory !"), _("No password specified"));
        m_passwordText->SetFocus();
        return false;
    }
    if (std::find(g_UserNames.begin(), g_UserNames.end(), *name) != g_UserNames.end()) {
        RefuseSave(_("This user name is already used !"), _("Wrong user name"));
        SelectLoadedLine();
        return false;
    }
    if (!CheckPasswordsAndMainGroup(mainGroup))
        return false;
    const bool admin = m_adminCheck->GetValue();
    std::string password = m_passwordText->GetValue().utf8_string();
    *id = store::AddUser(*name, password, admin, *mainGroup, g_DatabaseName.utf8_str(),
                         g_PasswordPrefix);
    Wipe(password);
    if (*id == -2) {
        RefuseLongPassword();
        m_passwordText->SetFocus();
        return false;
    }
    if (*id <= 0) {
        if (HasNameInOtherCase(g_UserNames, *name))
            RefuseSave(_("This user name is already used !"), _("Wrong user name"));
        else
            RefuseSave(_("The user could not be saved !"), _("Error"));
        return false;
    }
    const size_t at = InsertIntoCache(g_UserNames, g_UserIds, *name, *id);
    g_UserAdminFlags.insert(g_UserAdminFlags.begin() + at, admin);
    InsertSorted(m_userList, *name, *id);
    return true;
}

bool DlgUser::SaveLoadedUser(int64_t* id, std::string* name)
{
    *id = m_loadedUserId;
    *name = m_nameText->GetValue().utf8_string();
    if (*id == 0)
        return false;
    if (name->empty()) {
        RefuseSave(_("The user name is mandatory !"), _("No user name specified"));
        m_nameText->SetFocus();
        return false;
    }
    if (NameTakenByOther(g_UserNames, g_UserIds, *name, *id)) {
        RefuseSave(_("This user name is already used !"), _("Wrong user name"));
        SelectLoadedLine();
        return false;
    }
    int64_t mainGroup = 0;
    if (!CheckPasswordsAndMainGroup(&mainGroup))
        return false;
    // The logged-in user, the built-in account and the only user keep their
    // names whatever the field holds.
    if (!MayRenameOrDelete(*id))
        *name = CachedUserName(*id);
    const bool admin = m_adminCheck->GetValue();
    // Empty fields leave the stored password as it is.
    std::string password = m_passwordText->GetValue().utf8_string();
    const int result = store::UpdateUser(*id, *name, password, admin, mainGroup,
                                         g_DatabaseName.utf8_str(), g_PasswordPrefix);
    Wipe(password);
    if (result == 2) {
        RefuseLongPassword();
        m_passwordText->SetFocus();
        return false;
    }
    if (result != 0) {
        if (HasNameInOtherCase(g_UserNames, *name) && CachedUserName(*id) != *name)
            RefuseSave(_("This user name is already used !"), _("Wrong user name"));
        else
            RefuseSave(_("The user could not be saved !"), _("Error"));
        return false;
    }
    if (const std::optional<size_t> index = CachedUser(*id)) {
        if (*index < g_UserNames.size())
            g_UserNames[*index] = *name;
        if (*index < g_UserAdminFlags.size())
            g_UserAdminFlags[*index] = admin;
    }
    RenameEntry(m_userList, *id, *name);
    if (*id == g_CurrentUserId) {
        g_IsAdmin = admin;
        RefreshLoginGroups();
        PostShowTopic(g_CurrentTopicId);
    }
    return true;
}

bool DlgUser::DeleteLoadedUser(int64_t* id, std::string* name)
{
    *id = m_loadedUserId;
    *name = CachedUserName(*id);
    const std::optional<size_t> index = CachedUser(*id);
    if (!index || !MayRenameOrDelete(*id))
        return false;
    const bool admin = *index < g_UserAdminFlags.size() && g_UserAdminFlags[*index];
    if (admin && AdministratorCount() < 2) {
        RefuseSave(_("You're about to delete the last administrator. First define another one."),
                   _("Can't delete the last Admin"));
        return false;
    }
    const int64_t newOwner = SelectedId(m_replaceUserChoice);
    if (newOwner == 0) {
        RefuseSave(_("Please select a replacement user."), _("No replacement user defined"));
        return false;
    }
    const int64_t newGroup = SelectedId(m_replaceGroupChoice);
    if (newGroup == 0) {
        RefuseSave(_("Please select a replacement group."), _("No replacement group defined"));
        return false;
    }
    const int result = store::DelUser(*id, newOwner, newGroup, *name);
    std::string stillThere;
    if (result != 0 || store::GetTheUserName(*id, &stillThere) == 0) {
        RefuseSave(_("The user could not be deleted !"), _("Error"));
        return false;
    }
    g_UserNames.erase(g_UserNames.begin() + *index);
    g_UserIds.erase(g_UserIds.begin() + *index);
    if (*index < g_UserAdminFlags.size())
        g_UserAdminFlags.erase(g_UserAdminFlags.begin() + *index);
    DeleteEntry(m_userList, *id);
    m_loadedUserId = 0;
    return true;
}

void DlgUser::OnGroupsChanged(char mode, int64_t groupId, std::string name)
{
    for (wxChoice* choice : {m_mainGroupChoice, m_replaceGroupChoice}) {
        switch (mode) {
        case 'A': choice->Append(wxString::FromUTF8(name), new IdClientData(groupId)); break;
        case 'U': RenameEntry(choice, groupId, name); break;
        case 'D': DeleteEntry(choice, groupId); break;
        default: break;
        }
    }
}

void DlgUser::OnClose(wxCloseEvent&) { CloseManagementWindow(this, LayoutUsers, g_UsersWindow); }
