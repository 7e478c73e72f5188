/*
 * Runs the group management window: the group list on the left, with the name field, the two user
 * lists and the replacement choice on the right. Double-clicking a group loads its members from
 * the store into the lists, New fills them with every cached user, and Delete asks for a
 * replacement group. OK or Update goes through SaveInMode to SaveNew, SaveLoaded or DeleteLoaded,
 * each keeping g_GroupNames and g_GroupIds in step with the list box. Users saved in the user
 * window reach OnOtherSaved and are patched into the lists on show.
 */
#include "admin/groups_window.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "admin/admin_forms.h"
#include "admin/user_lists.h"
#include "shell/bitmap_panel.h"
#include "shell/globals.h"
#include "shell/login_state.h"
#include "shell/open_windows.h"
#include "shell/plugin_binding.h"
#include "shell/program_images.h"
#include "shell/user_names.h"
#include "shell/window_layouts.h"

namespace {

// Index of groupId in the parallel caches g_GroupIds and g_GroupNames, searched only as far as the
// shorter one goes; none when it is not cached.
std::optional<size_t> CachedGroup(int64_t groupId)
{
    for (size_t i = 0; i < g_GroupIds.size() && i < g_GroupNames.size(); ++i)
        if (g_GroupIds[i] == groupId)
            return i;
    return std::nullopt;
}

}  // namespace

void OpenGroupsManagement()
{
    OpenManagementWindow<DlgGroups>(g_GroupsWindow, LayoutGroups, _("Groups Management"));
}

// A group loads on a double-click, not on a single selection; the arrow buttons and an activated
// user row both move the selected users to the other list.
wxBEGIN_EVENT_TABLE(DlgGroups, ManagementWindow)
    EVT_CLOSE(DlgGroups::OnClose)
    EVT_BUTTON(AssignUsersId, DlgGroups::OnAssignUsers)
    EVT_BUTTON(UnassignUsersId, DlgGroups::OnUnassignUsers)
    EVT_LISTBOX_DCLICK(GroupListId, DlgGroups::OnGroupSelected)
    EVT_LIST_ITEM_ACTIVATED(AvailableUsersId, DlgGroups::OnAvailableActivated)
    EVT_LIST_ITEM_ACTIVATED(AssignedUsersId, DlgGroups::OnAssignedActivated)
wxEND_EVENT_TABLE()

DlgGroups::DlgGroups(wxWindow* parent, const wxString& title, const wxPoint& position, long style)
    : ManagementWindow(parent, title, position, style, AdminChange::Subject::Group, LayoutGroups,
                       g_GroupsWindow),
      m_mainGroupColour(MainGroupColour())
{
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(new wxStaticText(m_panel, wxID_ANY, _("Name") + " :"), 0, wxALL, 5);
    m_nameText = new wxTextCtrl(m_panel, GroupNameId);
    nameRow->Add(m_nameText, 1, wxEXPAND | wxALL, 5);

    EnsureUserCache();
    auto* listsRow = new wxBoxSizer(wxHORIZONTAL);
    auto makeList = [&](int id, const wxString& heading) {
        auto* list = new ListUsers(m_panel, id, wxDefaultPosition, wxSize(170, -1),
                                   wxLC_REPORT | wxBORDER_SUNKEN);
        list->InsertColumn(0, heading, wxLIST_FORMAT_LEFT, 160);
        return list;
    };
    m_availableList = makeList(AvailableUsersId, _("Available Users"));
    listsRow->Add(m_availableList, 1, wxEXPAND | wxALL, 5);
    auto* arrows = new wxBoxSizer(wxVERTICAL);
    arrows->Add(new wxBitmapButton(m_panel, AssignUsersId, ProgramBitmap("forward.png"),
                                   wxDefaultPosition, wxSize(30, -1), wxBU_AUTODRAW),
                1, wxALL, 5);
    arrows->Add(new wxBitmapButton(m_panel, UnassignUsersId, ProgramBitmap("back.png"),
                                   wxDefaultPosition, wxSize(30, -1), wxBU_AUTODRAW),
                1, wxALL, 5);
    listsRow->Add(arrows, 0, wxALIGN_CENTER | wxALL, 5);
    m_assignedList = makeList(AssignedUsersId, _("Assigned Users"));
    listsRow->Add(m_assignedList, 1, wxEXPAND | wxALL, 5);
    for (ListUsers* list : {m_availableList, m_assignedList}) {
        list->Bind(wxEVT_LIST_ITEM_SELECTED, &ListUsers::OnItemSelected, list, list->GetId());
        list->Bind(wxEVT_LIST_BEGIN_DRAG, &ListUsers::OnBeginDrag, list);
    }

    m_groupList = new wxListBox(m_panel, GroupListId, wxDefaultPosition, wxSize(100, 250), 0,
                                nullptr, wxLB_SINGLE);

    auto* replacementRow = new wxBoxSizer(wxHORIZONTAL);
    m_replaceGroupLabel = new wxStaticText(m_panel, wxID_ANY, _("Replace by group :"));
    m_replaceGroupChoice = new wxChoice(m_panel, GroupChoiceId);
    replacementRow->Add(m_replaceGroupLabel, 1, wxALL, 5);
    replacementRow->Add(m_replaceGroupChoice, 1, wxALL, 5);

    auto* rightColumn = new wxBoxSizer(wxVERTICAL);
    rightColumn->Add(nameRow, 0, wxEXPAND | wxALL, 5);
    rightColumn->Add(listsRow, 1, wxALL, 5);
    rightColumn->Add(replacementRow, 0, wxALL, 5);
    auto* mainRow = new wxBoxSizer(wxHORIZONTAL);
    mainRow->Add(m_groupList, 1, wxEXPAND);
    mainRow->Add(rightColumn, 2, wxEXPAND);

    // The group cache must be ready before its names go into the list box, each line carrying its
    // group id.
    EnsureGroupCache();
    AppendWithIds(m_groupList, g_GroupNames, g_GroupIds);

    AddButtonRow(mainRow);
    // Nothing is loaded yet, so only New is on; the name, replacement and user inputs stay off
    // until New or a group load.
    ShowListButtons(false, false);
    EnableInputs(false, false, false);
    ShowBuilt(m_groupList);
}

ManagementWindow::Wording DlgGroups::Words() const
{
    return {_("The group name is mandatory !"),    _("No group name specified"),
            _("This group name is already used !"), _("Wrong group name"),
            _("The group could not be saved !"),   _("The group could not be deleted !")};
}

void DlgGroups::EnableInputs(bool name, bool replacement, bool lists)
{
    m_nameText->Enable(name);
    m_replaceGroupLabel->Enable(replacement);
    m_replaceGroupChoice->Enable(replacement);
    m_availableList->Enable(lists);
    m_assignedList->Enable(lists);
}

bool DlgGroups::MayDeleteLoadedGroup() const
{
    // A delete needs at least one other group for the replacement choice, so a lone group cannot
    // be deleted; an id of 0 means nothing loaded or a new group.
    return m_loadedGroupId != 0 && g_GroupIds.size() > 1;
}

void DlgGroups::SelectLoadedLine()
{
    m_groupList->SetSelection(m_loadedGroupId != 0 ? EntryOf(m_groupList, m_loadedGroupId)
                                                   : wxNOT_FOUND);
}

// User ids of the assigned list in row order, sent as the member list to AddGroup and UpdateGroup.
std::vector<int64_t> DlgGroups::AssignedMembers() const
{
    std::vector<int64_t> members;
    const long count = m_assignedList->GetItemCount();
    members.reserve(static_cast<size_t>(count));
    for (long row = 0; row < count; ++row)
        members.push_back(m_assignedList->UserIdAt(row));
    return members;
}

void DlgGroups::OnNew(wxCommandEvent&)
{
    // Mode 'A' with no loaded group sends OK to SaveNew; every cached user starts as available,
    // and the shorter of the two user caches bounds the loop.
    m_mode = 'A';
    m_loadedGroupId = 0;
    m_nameText->ChangeValue(wxEmptyString);
    m_availableList->Freeze();
    m_availableList->DeleteAllItems();
    m_assignedList->DeleteAllItems();
    for (size_t i = 0; i < g_UserIds.size() && i < g_UserNames.size(); ++i)
        m_availableList->AppendUser(wxString::FromUTF8(g_UserNames[i]), g_UserIds[i]);
    m_availableList->Thaw();
    m_listsFilled = true;
    EnableInputs(true, false, true);
    ShowFormButtons();
    m_nameText->SetFocus();
}

void DlgGroups::OnGroupSelected(wxCommandEvent&)
{
    const int line = m_groupList->GetSelection();
    // A double-click off any line selects nothing and leaves the form as it is.
    if (line == wxNOT_FOUND)
        return;
    m_mode = 'U';
    m_loadedGroupId = IdAt(m_groupList, line);
    m_nameText->ChangeValue(m_groupList->GetString(line));

    std::vector<int64_t> memberIds;
    std::vector<bool> mainFlags;
    store::GetUsersFromGroup(m_loadedGroupId, &memberIds, &mainFlags);
    // One look-up per user: a member whose main group this is is kept.
    std::unordered_map<int64_t, bool> members;
    members.reserve(memberIds.size());
    // A user listed more than once is flagged if any of its entries is: ids {4, 4} with flags
    // {false, true} give 4 -> true. A flag missing past the end of mainFlags counts as false.
    for (size_t i = 0; i < memberIds.size(); ++i) {
        const bool main = i < mainFlags.size() && mainFlags[i];
        members[memberIds[i]] = members[memberIds[i]] || main;
    }

    m_availableList->Freeze();
    m_assignedList->Freeze();
    m_availableList->DeleteAllItems();
    m_assignedList->DeleteAllItems();
    // Each cached user lands in exactly one list, in cache order: the assigned one with its flag
    // when the map has it, otherwise the available one.
    for (size_t i = 0; i < g_UserIds.size() && i < g_UserNames.size(); ++i) {
        const wxString name = wxString::FromUTF8(g_UserNames[i]);
        const auto member = members.find(g_UserIds[i]);
        if (member != members.end())
            m_assignedList->AppendUser(name, g_UserIds[i], member->second);
        else
            m_availableList->AppendUser(name, g_UserIds[i]);
    }
    m_assignedList->Thaw();
    m_availableList->Thaw();
    m_listsFilled = true;

    EnableInputs(true, false, true);
    // Update is on for the loaded group, and Delete only when another group could replace it.
    ShowListButtons(true, MayDeleteLoadedGroup());
    m_nameText->SetFocus();
}

void DlgGroups::OnDelete(wxCommandEvent&)
{
    if (!MayDeleteLoadedGroup())
        return;
    m_mode = 'D';
    // The replacement choice lists every cached group but the one to delete; the deletion itself
    // waits for OK, which goes through DeleteLoaded.
    RefillWithIdsExcept(m_replaceGroupChoice, g_GroupNames, g_GroupIds, m_loadedGroupId);
    EnableInputs(false, true, false);
    ShowFormButtons();
}

void DlgGroups::OnCancel(wxCommandEvent&)
{
    // Cancel empties the name but keeps the loaded group, its lists and m_mode; Update goes off,
    // so the group must be double-clicked again before it can be updated.
    m_nameText->ChangeValue(wxEmptyString);
    EnableInputs(false, false, true);
    ShowListButtons(false, MayDeleteLoadedGroup());
    m_groupList->SetFocus();
}

bool DlgGroups::Save()
{
    const std::optional<AdminChange> change = SaveInMode();
    if (!change)
        return false;
    // The logged-in user may have joined, left or lost one of his groups.
    RefreshLoginGroups();
    NotifyAdminChange(*change);
    // Whatever the mode, the form is emptied and every input turned off; only New stays on until a
    // group is loaded again.
    m_loadedGroupId = 0;
    m_listsFilled = false;
    m_nameText->ChangeValue(wxEmptyString);
    m_availableList->DeleteAllItems();
    m_assignedList->DeleteAllItems();
    EnableInputs(false, false, false);
    ShowListButtons(false, false);
    m_groupList->SetFocus();
    return true;
}

bool DlgGroups::SaveNew(AdminChange& change)
{
    const std::string name = m_nameText->GetValue().utf8_string();
    // The taken check compares exact UTF-8 text with the cache, so a name that differs only in
    // letter case passes here; if the store then refuses it, the refusal is worded as a taken
    // name.
    if (RefusedEmptyName(name, m_nameText) ||
        RefusedTakenName(std::find(g_GroupNames.begin(), g_GroupNames.end(), name) !=
                         g_GroupNames.end()))
        return false;
    const int64_t id = store::AddGroup(name, AssignedMembers());
    if (id <= 0) {
        RefuseFailedSave(HasNameInOtherCase(g_GroupNames, name));
        return false;
    }
    // Cache and list box both take the new pair, so later lookups such as CachedGroup find it.
    InsertIntoCache(g_GroupNames, g_GroupIds, name, id);
    InsertSorted(m_groupList, name, id);
    change.id = id;
    change.name = name;
    return true;
}

bool DlgGroups::SaveLoaded(AdminChange& change)
{
    const int64_t id = m_loadedGroupId;
    const std::string name = m_nameText->GetValue().utf8_string();
    if (id == 0)
        return false;
    // No other group may hold the name, but the loaded group may keep its own.
    if (RefusedEmptyName(name, m_nameText) ||
        RefusedTakenName(NameTakenByOther(g_GroupNames, g_GroupIds, name, id)))
        return false;
    // UpdateGroup gives 0 on success. A failure is worded as a taken name only when the name was
    // changed and the cache holds it in other letter case; with the name unchanged, it is a plain
    // failure.
    if (store::UpdateGroup(id, name, AssignedMembers()) != 0) {
        const std::optional<size_t> index = CachedGroup(id);
        RefuseFailedSave(HasNameInOtherCase(g_GroupNames, name) && index &&
                         g_GroupNames[*index] != name);
        return false;
    }
    if (const std::optional<size_t> index = CachedGroup(id))
        g_GroupNames[*index] = name;
    RenameEntry(m_groupList, id, name);
    change.id = id;
    change.name = name;
    return true;
}

bool DlgGroups::DeleteLoaded(AdminChange& change)
{
    const int64_t id = m_loadedGroupId;
    const std::optional<size_t> index = CachedGroup(id);
    // Both a cache index and another group are required before anything is asked of the store.
    if (!index || !MayDeleteLoadedGroup())
        return false;
    const std::string name = g_GroupNames[*index];
    int64_t replacement = 0;
    if (RefusedNoReplacementGroup(&replacement))
        return false;
    const int result = store::DelGroup(id, replacement);
    std::string stillThere;
    // A nonzero result, or a group whose name can still be read afterwards (GetGroupName giving
    // 0), counts as a failed delete, and the caches stay as they were.
    if (result != 0 || store::GetGroupName(id, &stillThere) == 0) {
        RefuseFailedDelete();
        return false;
    }
    // The same index is erased from both parallel caches, which keeps them aligned.
    g_GroupNames.erase(g_GroupNames.begin() + *index);
    g_GroupIds.erase(g_GroupIds.begin() + *index);
    DeleteEntry(m_groupList, id);
    change.id = id;
    change.name = name;
    return true;
}

void DlgGroups::OnOtherSaved(const AdminChange& change)
{
    switch (change.mode) {
    case 'A': {
        // The next New or load reads the cache; only a form on show takes
        // the user now.
        if (!m_listsFilled)
            return;
        const wxString shown = wxString::FromUTF8(change.name);
        // A new user whose main group is the loaded group joins the assigned list flagged, and
        // Delete goes off until the next load recomputes it; any other new user becomes available.
        if (m_loadedGroupId != 0 && m_loadedGroupId == change.main_group_id) {
            m_assignedList->AppendUser(shown, change.id, true);
            m_deleteButton->Disable();
        } else {
            m_availableList->AppendUser(shown, change.id);
        }
        break;
    }
    case 'U':
        for (ListUsers* list : {m_availableList, m_assignedList}) {
            const long row = list->FindUser(change.id);
            if (row >= 0)
                list->SetItemText(row, wxString::FromUTF8(change.name));
        }
        break;
    case 'D':
        for (ListUsers* list : {m_availableList, m_assignedList}) {
            const long row = list->FindUser(change.id);
            if (row >= 0)
                list->DeleteItem(row);
        }
        break;
    default: break;
    }
}

// Forward assigns and back unassigns; row activation does the same as the matching arrow.
void DlgGroups::OnAssignUsers(wxCommandEvent&) { MoveSelectedUsers(m_availableList, m_assignedList); }

void DlgGroups::OnUnassignUsers(wxCommandEvent&)
{
    MoveSelectedUsers(m_assignedList, m_availableList);
}

void DlgGroups::OnAvailableActivated(wxListEvent&)
{
    MoveSelectedUsers(m_availableList, m_assignedList);
}

void DlgGroups::OnAssignedActivated(wxListEvent&)
{
    MoveSelectedUsers(m_assignedList, m_availableList);
}
