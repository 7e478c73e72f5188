/*
 * A window for managing users. It lists the cached users on the left and puts a form on the right,
 * whose state follows m_mode: 'A' to add, 'U' to change the loaded user, 'D' to delete that user
 * and hand their belongings to a replacement user and group. Save runs the step for the current
 * mode. A successful step updates the store, then the parallel caches g_UserNames, g_UserIds and
 * g_UserAdminFlags at the same index, then the list line. It then announces the change and closes
 * the form. The same window also follows group changes made elsewhere through OnOtherSaved.
 */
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

#include "admin/admin_forms.h"
#include "shell/bitmap_panel.h"
#include "shell/globals.h"
#include "shell/login_state.h"
#include "shell/main_window_seam.h"
#include "shell/open_windows.h"
#include "shell/plugin_binding.h"
#include "shell/user_names.h"
#include "shell/window_layouts.h"

namespace {

// The cache index of a user, or none.
std::optional<size_t> CachedUser(int64_t userId)
{
    // Linear scan of the id cache. The index it returns also addresses g_UserNames and
    // g_UserAdminFlags, which are kept parallel to it.
    for (size_t i = 0; i < g_UserIds.size(); ++i)
        if (g_UserIds[i] == userId)
            return i;
    return std::nullopt;
}

std::string CachedUserName(int64_t userId)
{
    const std::optional<size_t> index = CachedUser(userId);
    // Empty when the id is not cached or the name cache is shorter than the index. Callers compare
    // against this, so an unknown id never matches a real name.
    return index && *index < g_UserNames.size() ? g_UserNames[*index] : std::string();
}

bool IsBuiltInAccount(const std::string& name)
{
    // Case-insensitive comparison (IsSameAs with false), so the built-in account is recognised
    // whatever case its stored name has.
    return wxString::FromUTF8(name).IsSameAs(wxString::FromUTF8(kSingleUserAccount), false);
}

size_t AdministratorCount()
{
    // Counts the true entries, for example flags {true, false, true} give 2. DeleteLoaded uses the
    // count to keep at least one administrator.
    return static_cast<size_t>(std::count(g_UserAdminFlags.begin(), g_UserAdminFlags.end(), true));
}

}  // namespace

void OpenUsersManagement()
{
    // The window pointer, the layout slot and the title all go to the shared opener.
    OpenManagementWindow<DlgUser>(g_UsersWindow, LayoutUsers, _("Users Management"));
}

// Double-clicking a list line, not merely selecting it, loads that user into the form.
wxBEGIN_EVENT_TABLE(DlgUser, ManagementWindow)
    EVT_CLOSE(DlgUser::OnClose)
    EVT_LISTBOX_DCLICK(UserListId, DlgUser::OnUserSelected)
wxEND_EVENT_TABLE()

DlgUser::DlgUser(wxWindow* parent, const wxString& title, const wxPoint& position, long style)
    : ManagementWindow(parent, title, position, style, AdminChange::Subject::User, LayoutUsers,
                       g_UsersWindow)
{
    // One horizontal row holds the user list and the form grid. The grid later gets twice the
    // list's share of extra width.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_userList = new wxListBox(m_panel, UserListId, wxDefaultPosition, wxSize(100, 240), 0,
                               nullptr, wxLB_SINGLE);
    row->Add(m_userList, 1, wxEXPAND);

    // Two columns, labels and inputs. Only the input column grows.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    const wxSizerFlags label = wxSizerFlags(1).Border(wxALL, 5);
    const wxSizerFlags input = wxSizerFlags(1).Expand().Border(wxALL, 5);
    // Each call adds one label and input pair, so the grid stays in two columns. Every control
    // below is added through it.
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
    // A blank static text fills the input cell, so the checkbox keeps the label column and the
    // next row stays aligned.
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

    // Both caches are made ready before the controls are filled from them. Each entry carries its
    // id, which SelectedId and IdAt later read back.
    EnsureGroupCache();
    AppendWithIds(m_mainGroupChoice, g_GroupNames, g_GroupIds);
    AppendWithIds(m_replaceGroupChoice, g_GroupNames, g_GroupIds);
    EnsureUserCache();
    AppendWithIds(m_userList, g_UserNames, g_UserIds);

    AddButtonRow(row);
    // Starting state: an empty, disabled form with the replacement rows hidden and no list
    // buttons. The admin box is ticked after EmptyForm has cleared it.
    EmptyForm();
    m_adminCheck->SetValue(true);
    ShowReplacement(false);
    EnableInputs(false);
    ShowListButtons(false, false);
    ShowBuilt(m_userList);
}

int DlgUser::LineOf(int64_t userId) const { return EntryOf(m_userList, userId); }

bool DlgUser::MayRenameOrDelete(int64_t userId) const
{
    // Example: with one cached user, size 1 gives false whoever that user is. The logged-in user
    // and the built-in account are refused as well, whatever the count.
    return g_UserIds.size() > 1 && userId != g_CurrentUserId &&
           !IsBuiltInAccount(CachedUserName(userId));
}

ManagementWindow::Wording DlgUser::Words() const
{
    // The order of these six messages is the order of ManagementWindow::Wording's members.
    return {_("The user name is mandatory !"),    _("No user name specified"),
            _("This user name is already used !"), _("Wrong user name"),
            _("The user could not be saved !"),   _("The user could not be deleted !")};
}

void DlgUser::EmptyForm()
{
    wxString password = m_passwordText->GetValue();
    Wipe(password);
    // ChangeValue rather than SetValue, so clearing the fields raises no text events.
    m_nameText->ChangeValue(wxEmptyString);
    m_passwordText->ChangeValue(wxEmptyString);
    m_verifyText->ChangeValue(wxEmptyString);
    m_adminCheck->SetValue(false);
    // Falls back to the first group. An empty choice gets no selection, which SelectedId later
    // reports as id 0.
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
    // Showing or hiding rows changes what the grid needs, so the panel must lay out again.
    m_panel->Layout();
}

void DlgUser::SelectLoadedLine()
{
    // Id 0 means no user is loaded, so no line is selected.
    m_userList->SetSelection(m_loadedUserId != 0 ? LineOf(m_loadedUserId) : wxNOT_FOUND);
}

// Shared by a successful Save and by Cancel. Only Save puts the focus back on the list.
void DlgUser::CloseForm(bool focusList)
{
    EmptyForm();
    EnableInputs(false);
    ShowReplacement(false);
    ShowListButtons(false, false);
    if (focusList)
        m_userList->SetFocus();
}

void DlgUser::OnNew(wxCommandEvent&)
{
    // Add mode: the inputs are enabled and cleared, and the replacement rows are hidden in case a
    // delete was under way.
    m_mode = 'A';
    EmptyForm();
    ShowReplacement(false);
    EnableInputs(true);
    ShowFormButtons();
    m_nameText->SetFocus();
}

void DlgUser::OnUserSelected(wxCommandEvent&)
{
    // A double-click outside any line gives wxNOT_FOUND and changes nothing.
    const int line = m_userList->GetSelection();
    if (line == wxNOT_FOUND)
        return;
    m_mode = 'U';
    m_loadedUserId = IdAt(m_userList, line);
    std::string name;
    bool admin = false;
    int64_t mainGroup = 0;
    std::vector<int64_t> groups;
    // The user's group list is read but not used by this form.
    store::GetUser(m_loadedUserId, &name, &admin, &mainGroup, &groups);

    ShowReplacement(false);
    m_nameText->ChangeValue(wxString::FromUTF8(name));
    // The stored password is never shown; empty fields keep it.
    m_passwordText->ChangeValue(wxEmptyString);
    m_verifyText->ChangeValue(wxEmptyString);
    m_adminCheck->SetValue(admin);
    const int entry = EntryOf(m_mainGroupChoice, mainGroup);
    // If the stored main group is not among the choices, the first group is shown, so Save would
    // store that group unless the user picks another.
    m_mainGroupChoice->SetSelection(entry != wxNOT_FOUND ? entry
                                    : m_mainGroupChoice->IsEmpty() ? wxNOT_FOUND : 0);

    m_passwordText->Enable();
    m_verifyText->Enable();
    m_mainGroupChoice->Enable();
    // Nobody takes his own administrator flag away.
    m_adminCheck->Enable(m_loadedUserId != g_CurrentUserId);
    const bool mayRename = MayRenameOrDelete(m_loadedUserId);
    // The delete button and the name field depend on the same rule, so a user who may not be
    // renamed cannot be deleted either.
    ShowListButtons(true, mayRename);
    m_nameText->Enable(mayRename);
    m_nameText->SetFocus();
}

void DlgUser::OnDelete(wxCommandEvent&)
{
    // Nothing happens until a user is loaded that may be deleted.
    if (m_loadedUserId == 0 || !MayRenameOrDelete(m_loadedUserId))
        return;
    m_mode = 'D';
    EnableInputs(false);
    ShowReplacement(true);
    // The replacement user can be anyone except the user being deleted.
    RefillWithIdsExcept(m_replaceUserChoice, g_UserNames, g_UserIds, m_loadedUserId);
    ShowFormButtons();
    // The newly shown replacement rows make the window taller, so its minimum size is recomputed
    // and the window refitted.
    GetSizer()->SetSizeHints(this);
    Fit();
}

void DlgUser::OnCancel(wxCommandEvent&) { CloseForm(false); }

bool DlgUser::Save()
{
    // An empty result means the mode's step refused or failed; the form stays open with what was
    // typed.
    const std::optional<AdminChange> change = SaveInMode();
    if (!change)
        return false;
    // Other windows hear of the change before the form is cleared.
    NotifyAdminChange(*change);
    CloseForm(true);
    return true;
}

bool DlgUser::CheckPasswordsAndMainGroup(int64_t* mainGroup)
{
    // Compares the raw text. In update mode two empty fields are equal, and the stored password is
    // kept.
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

bool DlgUser::SaveNew(AdminChange& change)
{
    const std::string name = m_nameText->GetValue().utf8_string();
    // The name is put in the change before any check, so even a refused change carries it.
    change.name = name;
    // Checks run in this order: empty name, empty password, name already in the cache (exact,
    // case-sensitive), passwords differ, main group. Each one stops at the first refusal.
    if (RefusedEmptyName(name, m_nameText))
        return false;
    if (m_passwordText->IsEmpty()) {
        RefuseSave(_("The password is mandatory !"), _("No password specified"));
        m_passwordText->SetFocus();
        return false;
    }
    if (RefusedTakenName(std::find(g_UserNames.begin(), g_UserNames.end(), name) !=
                         g_UserNames.end()))
        return false;
    int64_t mainGroup = 0;
    if (!CheckPasswordsAndMainGroup(&mainGroup))
        return false;
    const bool admin = m_adminCheck->GetValue();
    // The plain password exists only for the store call and is wiped right after it, before the
    // result is checked, so every path wipes it.
    std::string password = m_passwordText->GetValue().utf8_string();
    const int64_t id = store::AddUser(name, password, admin, mainGroup,
                                      g_DatabaseName.utf8_str(), g_PasswordPrefix);
    Wipe(password);
    // -2 is the store's answer for a password that is too long. The user can shorten it and save
    // again.
    if (id == -2) {
        RefuseLongPassword();
        m_passwordText->SetFocus();
        return false;
    }
    if (id <= 0) {
        // Other non-positive ids are failures. The flag tells whether a name that differs only in
        // case is already cached, for example "Ann" when "ann" exists.
        RefuseFailedSave(HasNameInOtherCase(g_UserNames, name));
        return false;
    }
    const size_t at = InsertIntoCache(g_UserNames, g_UserIds, name, id);
    // The admin flag goes in at the index the name and id were sorted to, so the three caches stay
    // aligned.
    g_UserAdminFlags.insert(g_UserAdminFlags.begin() + at, admin);
    InsertSorted(m_userList, name, id);
    change.id = id;
    change.main_group_id = mainGroup;
    return true;
}

bool DlgUser::SaveLoaded(AdminChange& change)
{
    const int64_t id = m_loadedUserId;
    std::string name = m_nameText->GetValue().utf8_string();
    // Without a loaded user there is nothing to update.
    if (id == 0)
        return false;
    if (RefusedEmptyName(name, m_nameText) ||
        RefusedTakenName(NameTakenByOther(g_UserNames, g_UserIds, name, id)))
        return false;
    int64_t mainGroup = 0;
    if (!CheckPasswordsAndMainGroup(&mainGroup))
        return false;
    // The logged-in user, the built-in account and the only user keep their
    // names whatever the field holds.
    if (!MayRenameOrDelete(id))
        name = CachedUserName(id);
    const bool admin = m_adminCheck->GetValue();
    // Empty fields leave the stored password as it is.
    std::string password = m_passwordText->GetValue().utf8_string();
    const int result = store::UpdateUser(id, name, password, admin, mainGroup,
                                         g_DatabaseName.utf8_str(), g_PasswordPrefix);
    Wipe(password);
    // 2 is the store's answer for a password that is too long.
    if (result == 2) {
        RefuseLongPassword();
        m_passwordText->SetFocus();
        return false;
    }
    if (result != 0) {
        // A failure blames the case only when the name really changed. Resaving the same name
        // never gives the wrong-case message.
        RefuseFailedSave(HasNameInOtherCase(g_UserNames, name) && CachedUserName(id) != name);
        return false;
    }
    // The caches are updated in place at the user's index; the list line is renamed by id just
    // after.
    if (const std::optional<size_t> index = CachedUser(id)) {
        if (*index < g_UserNames.size())
            g_UserNames[*index] = name;
        if (*index < g_UserAdminFlags.size())
            g_UserAdminFlags[*index] = admin;
    }
    RenameEntry(m_userList, id, name);
    // Changing oneself takes effect at once: administrator mode, the login groups and the current
    // topic are refreshed.
    if (id == g_CurrentUserId) {
        SetAdministratorMode(admin);
        RefreshLoginGroups();
        PostShowTopic(g_CurrentTopicId);
    }
    change.id = id;
    change.name = name;
    return true;
}

bool DlgUser::DeleteLoaded(AdminChange& change)
{
    const int64_t id = m_loadedUserId;
    const std::string name = CachedUserName(id);
    const std::optional<size_t> index = CachedUser(id);
    // Refused unless the user is cached and may be deleted.
    if (!index || !MayRenameOrDelete(id))
        return false;
    const bool admin = *index < g_UserAdminFlags.size() && g_UserAdminFlags[*index];
    // Example: if the user is an administrator and flags {true, false} give a count of 1, the
    // delete is refused.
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
    int64_t newGroup = 0;
    // The replacement group is read and checked by the shared helper. A true result means it
    // refused.
    if (RefusedNoReplacementGroup(&newGroup))
        return false;
    const int result = store::DelUser(id, newOwner, newGroup, name);
    std::string stillThere;
    // A non-zero result is a failure. So is a zero from GetTheUserName, which is read here as the
    // user still being found after the delete.
    if (result != 0 || store::GetTheUserName(id, &stillThere) == 0) {
        RefuseFailedDelete();
        return false;
    }
    // The same index is erased in all three caches, which keeps them parallel.
    g_UserNames.erase(g_UserNames.begin() + *index);
    g_UserIds.erase(g_UserIds.begin() + *index);
    if (*index < g_UserAdminFlags.size())
        g_UserAdminFlags.erase(g_UserAdminFlags.begin() + *index);
    DeleteEntry(m_userList, id);
    // No user stays loaded, so OnDelete and SaveLoaded do nothing until another one is loaded.
    m_loadedUserId = 0;
    change.id = id;
    change.name = name;
    return true;
}

void DlgUser::OnOtherSaved(const AdminChange& change)
{
    // Both group choices get the same change. The mode letters are the same 'A', 'U' and 'D' used
    // here.
    for (wxChoice* choice : {m_mainGroupChoice, m_replaceGroupChoice}) {
        switch (change.mode) {
        case 'A':
            // A new group is appended at the end, not sorted in.
            choice->Append(wxString::FromUTF8(change.name), new IdClientData(change.id));
            break;
        case 'U': RenameEntry(choice, change.id, change.name); break;
        case 'D': DeleteEntry(choice, change.id); break;
        default: break;
        }
    }
}
