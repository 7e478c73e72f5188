/*
 * A dialog that edits one association. The constructor reads the association from the store into
 * parallel member vectors (ids, names, role ids, role names), which the window keeps as its
 * working copy. It shows the displayed topic in the left column, the type panel in the middle and
 * the other members in a scrolled list on the right. Rows and combo boxes change only the working
 * copy, through the member methods. Structural changes post a rebuild of the list, and OK writes
 * everything with one store call. Access is 'r' or 'w': read-only windows disable editing and OK
 * just closes them.
 */
#include "browse/association_window.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/statbmp.h>

#include <algorithm>
#include <optional>

#include "admin/scope_editor.h"
#include "browse/main_frame.h"
#include "shell/bitmap_panel.h"
#include "shell/connection_background.h"
#include "shell/globals.h"
#include "shell/link_topics.h"
#include "shell/plugin_binding.h"
#include "shell/program_images.h"
#include "shell/rights.h"
#include "shell/timestamp.h"

namespace {

// The dialog colours of the connection, when it paints plain colours.
std::optional<wxColour> AssociationBackgroundColour()
{
    // The cast is made before the sign check, but a negative index never gets as far as being
    // used.
    const auto i = static_cast<size_t>(g_ConnectionIndex);
    // Plain colours apply only with a valid connection index, custom colours on and no colour
    // bitmap; otherwise the default background stays.
    if (g_ConnectionIndex < 0 || i >= g_ConnectionCustomColors.size() ||
        i >= g_ConnectionColorBitmap.size() || !g_ConnectionCustomColors[i] ||
        g_ConnectionColorBitmap[i])
        return std::nullopt;
    return ConnectionColour(g_DefaultColorRed, g_DefaultColorGreen, g_DefaultColorBlue);
}

void ApplyAssociationColour(wxWindow* window)
{
    if (const std::optional<wxColour> colour = AssociationBackgroundColour())
        window->SetBackgroundColour(*colour);
}

wxString ShownAssocName(const std::string& utf8) { return wxString::FromUTF8(utf8); }

// The first index of the text in a name cache, if any.
std::optional<size_t> FindCachedName(const std::vector<std::string>& names, const wxString& text)
{
    // Matches the name as shown on screen, so a combo's text can be compared directly. The first
    // duplicate wins.
    for (size_t i = 0; i < names.size(); ++i)
        if (ShownAssocName(names[i]) == text)
            return i;
    return std::nullopt;
}

wxArrayString CachedChoices(const std::vector<std::string>& names)
{
    wxArrayString choices;
    for (const std::string& name : names)
        choices.Add(ShownAssocName(name));
    return choices;
}

}  // namespace

void OpenAssociationWindow(int64_t topicId, int64_t assocId)
{
    wxPoint position = wxDefaultPosition;
    // A missing layout slot leaves the position to the system. The size is always 660 x 360.
    if (static_cast<size_t>(LayoutAssociation) < g_WindowLayouts.size())
        position = wxPoint(g_WindowLayouts[LayoutAssociation].x,
                           g_WindowLayouts[LayoutAssociation].y);
    // Not kept: the window destroys itself in OnClose.
    new AssociationWindow(_("Modify association"), position, wxSize(660, 360), topicId, assocId);
}

wxBEGIN_EVENT_TABLE(AssociationWindow, wxDialog)
    EVT_CLOSE(AssociationWindow::OnClose)
wxEND_EVENT_TABLE()

AssociationWindow::AssociationWindow(const wxString& title, const wxPoint& position,
                                     const wxSize& size, int64_t topicId, int64_t assocId)
    : wxDialog(g_MainFrame, wxID_ANY, title, position, size,
               wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX, "dialog"),
      m_topicId(topicId),
      m_assocId(assocId),
      m_displayTopicId(g_CurrentTopicId)
{
    SetIcon(ProgramIcon());
    m_windowSizer = new wxBoxSizer(wxVERTICAL);
    m_panel = NewDefaultBackgroundPanel(this);
    m_windowSizer->Add(m_panel, 1, wxEXPAND, 0);

    const bool readFailed =
        store::GetAssociation(assocId, &m_typeId, &m_typeName, &m_memberIds, &m_memberNames,
                              &m_roleIds, &m_roleNames, &m_accessChars, &m_hiddenCount,
                              g_CurrentUserId, g_GroupsSql, g_IsAdmin, &IsInUserGroups);
    // Any failed read starts the window empty, and the failure is also passed to
    // DecideAssociationAccess.
    if (readFailed) {
        // Whatever a failed read left behind is not an association.
        m_typeId = 0;
        m_typeName.clear();
        m_memberIds.clear();
        m_memberNames.clear();
        m_roleIds.clear();
        m_roleNames.clear();
        m_accessChars.clear();
        m_hiddenCount = 0;
    }
    m_accessMode = DecideAssociationAccess(readFailed, m_hiddenCount, m_accessChars);

    m_outerSizer = new wxBoxSizer(wxVERTICAL);
    m_columnsSizer = new wxBoxSizer(wxHORIZONTAL);
    m_leftColumn = new wxBoxSizer(wxVERTICAL);
    m_middleColumn = new wxBoxSizer(wxVERTICAL);
    m_buttonRow = new wxBoxSizer(wxHORIZONTAL);
    m_panel->SetSizer(m_outerSizer);

    auto* spacer = new wxWindow(m_panel, wxID_ANY, wxDefaultPosition, wxSize(110, 100),
                                wxTAB_TRAVERSAL, "empty panel");
    m_leftColumn->Add(spacer, 0, wxEXPAND, 0);
    m_listPanel = new wxPanel(m_panel, wxID_ANY, wxDefaultPosition, wxSize(210, 350),
                              wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    ApplyAssociationColour(spacer);
    ApplyAssociationColour(m_listPanel);

    // Made before RebuildMemberRows, which enables or disables it.
    m_okButton = new wxButton(m_panel, AssocOkId, _("OK"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button");
    m_okButton->SetSize(100, m_okButton->GetSize().GetHeight());
    m_okButton->SetMinSize(wxSize(100, -1));
    m_okButton->Bind(wxEVT_BUTTON, &AssociationWindow::OnOK, this);

    RebuildMemberRows();

    // The displayed topic's row is built once, in the left column. It cannot be removed and takes
    // no drops, and RebuildMemberRows skips it.
    for (size_t i = 0; i < m_memberIds.size(); ++i) {
        if (m_memberIds[i] != m_displayTopicId)
            continue;
        auto* row = new AssocMember_Member(m_panel, m_memberIds[i], m_memberNames[i],
                                           m_roleIds[i], m_roleNames[i], m_accessMode, this,
                                           false, true);
        m_rows.push_back(row);
        m_leftColumn->Add(row, 0, wxEXPAND | wxALL, 5);
    }

    m_typePanel = new AssocMember_AssocType(m_panel, this, m_typeId, m_typeName);
    // In read-only mode the type and the scope button cannot be used.
    if (m_accessMode == 'r')
        m_typePanel->Disable();
    m_middleColumn->Add(m_typePanel, 0, wxEXPAND | wxALL, 5);
    const wxImage arrows = LoadProgramImage("assoc.arrows.png");
    if (arrows.IsOk())
        m_middleColumn->Add(new wxStaticBitmap(m_panel, wxID_ANY, wxBitmap(arrows), wxPoint(0, 0),
                                               wxDefaultSize, 0, "staticBitmap"),
                            0, wxEXPAND, 0);

    m_columnsSizer->Add(m_leftColumn, 1, wxEXPAND, 0);
    m_columnsSizer->Add(m_middleColumn, 1, wxEXPAND, 0);
    m_columnsSizer->Add(m_listPanel, 1, wxEXPAND, 0);
    m_outerSizer->Add(m_columnsSizer, 1, wxEXPAND, 0);

    // Members hidden from this user are only counted, for example "This Association contains 2
    // hidden members.".
    if (m_hiddenCount > 0) {
        const wxString text =
            wxString::Format(wxPLURAL("This Association contains %d hidden member.",
                                      "This Association contains %d hidden members.",
                                      m_hiddenCount),
                             m_hiddenCount);
        auto* hiddenRow = new wxBoxSizer(wxHORIZONTAL);
        hiddenRow->Add(new wxStaticText(m_panel, wxID_ANY, text, wxDefaultPosition,
                                        wxDefaultSize, wxALIGN_CENTRE, "staticText"));
        m_outerSizer->Add(hiddenRow, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    }

    m_buttonRow->Add(m_okButton, 1, wxEXPAND | wxALL, 5);
    // Cancel and Search are offered only when the association can be written.
    if (m_accessMode == 'w') {
        auto* cancel = new wxButton(m_panel, AssocCancelId, _("Cancel"), wxDefaultPosition,
                                    wxDefaultSize, 0, wxDefaultValidator, "button");
        cancel->Bind(wxEVT_BUTTON, &AssociationWindow::OnCancel, this);
        m_buttonRow->Add(cancel, 1, wxEXPAND | wxALL, 5);
        auto* search = new wxButton(m_panel, AssocSearchId, _("Search"), wxDefaultPosition,
                                    wxDefaultSize, 0, wxDefaultValidator, "button");
        search->Bind(wxEVT_BUTTON, &AssociationWindow::OnSearch, this);
        m_buttonRow->Add(search, 1, wxEXPAND | wxALL, 5);
    }
    // The rebuild that PostRebuild queues is handled here.
    Bind(wxEVT_MENU, &AssociationWindow::OnRebuildRows, this, AssocRebuildRowsId);
    m_outerSizer->Add(m_buttonRow, 0, wxALL | wxALIGN_CENTRE, 5);

    SetSizer(m_windowSizer);
    Layout();
    Show();
}

AssociationWindow::~AssociationWindow() = default;

bool AssociationWindow::ReplaceMember(int64_t oldId, int64_t newId, std::string name)
{
    // Returns true when nothing was changed: the new topic is already a member, or the old one is
    // not. The member's role stays with the new topic.
    if (std::find(m_memberIds.begin(), m_memberIds.end(), newId) != m_memberIds.end())
        return true;
    const auto at = std::find(m_memberIds.begin(), m_memberIds.end(), oldId);
    if (at == m_memberIds.end())
        return true;
    const auto index = static_cast<size_t>(at - m_memberIds.begin());
    m_memberIds[index] = newId;
    m_memberNames[index] = std::move(name);
    return false;
}

bool AssociationWindow::AddMember(int64_t id, std::string name)
{
    // The orphans node and topics that are already members are refused, with true. A new member
    // starts with role id 0, so OK refuses until a role is set.
    if (id == NodeIdOrphans ||
        std::find(m_memberIds.begin(), m_memberIds.end(), id) != m_memberIds.end())
        return true;
    m_memberIds.push_back(id);
    m_memberNames.push_back(std::move(name));
    m_roleIds.push_back(0);
    m_roleNames.emplace_back();
    return false;
}

bool AssociationWindow::RemoveMember(int64_t id)
{
    const auto at = std::find(m_memberIds.begin(), m_memberIds.end(), id);
    if (at == m_memberIds.end())
        return true;
    // The same index is erased in all four vectors, which keeps them parallel.
    const auto index = at - m_memberIds.begin();
    m_memberIds.erase(at);
    m_memberNames.erase(m_memberNames.begin() + index);
    m_roleIds.erase(m_roleIds.begin() + index);
    m_roleNames.erase(m_roleNames.begin() + index);
    return false;
}

bool AssociationWindow::SetMemberRole(int64_t memberId, int64_t roleId, std::string roleName)
{
    const auto at = std::find(m_memberIds.begin(), m_memberIds.end(), memberId);
    if (at == m_memberIds.end())
        return true;
    const auto index = static_cast<size_t>(at - m_memberIds.begin());
    m_roleIds[index] = roleId;
    m_roleNames[index] = std::move(roleName);
    return false;
}

void AssociationWindow::PostRebuild()
{
    // Posted, not run: remove and drop handlers run inside a row of the list that the rebuild
    // destroys.
    wxCommandEvent rebuild(wxEVT_MENU, AssocRebuildRowsId);
    wxPostEvent(this, rebuild);
}

void AssociationWindow::RebuildMemberRows()
{
    // The old rows are taken out of m_rows before their parent is destroyed, so m_rows keeps no
    // dead pointers. The left-column row stays.
    if (m_memberList) {
        for (wxWindow* child : m_memberList->GetChildren())
            m_rows.erase(std::remove(m_rows.begin(), m_rows.end(), child), m_rows.end());
        m_memberList->Destroy();
    }
    m_memberList = new wxScrolledWindow(m_listPanel, 1, wxPoint(5, 5), wxSize(215, 314),
                                        wxHSCROLL | wxVSCROLL, "panel");
    m_memberListSizer = new wxBoxSizer(wxVERTICAL);

    // A read-only window's "OK" only closes it.
    m_okButton->Enable(m_accessMode == 'r' ||
                       m_memberIds.size() + static_cast<size_t>(std::max(m_hiddenCount, 0)) >= 2);

    for (size_t i = 0; i < m_memberIds.size(); ++i) {
        if (m_memberIds[i] == m_displayTopicId)
            continue;
        auto* row = new AssocMember_Member(m_memberList, m_memberIds[i], m_memberNames[i],
                                           m_roleIds[i], m_roleNames[i], m_accessMode, this,
                                           true, true);
        m_rows.push_back(row);
        m_memberListSizer->Add(row, 0, wxALL | wxALIGN_CENTRE, 5);
    }
    // The last row is an empty drop target; a topic dropped on it becomes a new member.
    auto* dropRow = new AssocMember_Member(m_memberList, 0, std::string(), 0, std::string(),
                                           m_accessMode, this, false, false);
    m_memberListSizer->Add(dropRow, 0, wxALL | wxALIGN_CENTRE, 5);

    m_memberList->SetSizer(m_memberListSizer);
    m_memberList->Show();
    m_memberList->Layout();
    m_memberList->SetScrollbars(0, 20, 0, 55 * static_cast<int>(m_memberIds.size()), 0, 0);
    // Goes back to the view position that the caller saved before the rebuild.
    m_memberList->Scroll(0, m_scrollPos);
}

void AssociationWindow::OnRebuildRows(wxCommandEvent&) { RebuildMemberRows(); }

void AssociationWindow::OnOK(wxCommandEvent&)
{
    if (m_accessMode == 'r') {
        Close();
        return;
    }
    // Any member whose role id is 0 blocks saving. That includes a role whose typed name matches
    // no cached role.
    if (std::find(m_roleIds.begin(), m_roleIds.end(), 0) != m_roleIds.end()) {
        wxMessageBox(_("Some members have their role unset"), _("Missing roles"),
                     wxOK | wxICON_ERROR, nullptr);
        return;
    }
    // The type passes with either a cached id or a typed name.
    if (m_typeId == 0 && m_typeName.empty()) {
        wxMessageBox(_("The association has no type"), _("Missing association type"),
                     wxOK | wxICON_ERROR, nullptr);
        return;
    }
    const int result = store::UpdateAssociation(
        g_CurrentUserId, m_assocId, &m_typeId, &m_typeName, &m_memberIds, &m_roleIds,
        &m_roleNames, std::vector<int64_t>(), g_MainFrame->m_scopeFilterId,
        g_MainFrame->m_currentTopic, &g_RoleIds, &g_RoleNames, g_MainGroupId, g_GroupsSql,
        g_IsAdmin, &g_ScopeIds, &g_ScopeNames, &g_AssocTypeIds, &g_AssocTypeNames, MakeTimestamp,
        &g_ClassLevels, &g_ClassIds, &g_ClassNames, &g_ClassNoteInheritable);
    // The window stays open on the working copy, so that nothing typed is
    // lost and the user can change it or cancel.
    if (result != 0) {
        wxMessageBox(result == 1 ? _("The association was not stored: it no longer exists, or "
                                     "the change would make a class its own subclass.")
                                 : _("The association could not be stored; nothing was changed."),
                     _("Association not stored"), wxOK | wxICON_ERROR, nullptr);
        return;
    }
    // Only a rewrite hands back the ids of what it created.
    for (size_t j = 0; j < m_roleIds.size(); ++j)
        if (std::find(g_RoleIds.begin(), g_RoleIds.end(), m_roleIds[j]) == g_RoleIds.end()) {
            g_RoleIds.push_back(m_roleIds[j]);
            g_RoleNames.push_back(m_roleNames[j]);
        }
    if (std::find(g_AssocTypeIds.begin(), g_AssocTypeIds.end(), m_typeId) == g_AssocTypeIds.end()) {
        g_AssocTypeIds.push_back(m_typeId);
        g_AssocTypeNames.push_back(m_typeName);
    }
    ReloadConstraintsIfNeeded(m_memberIds, m_roleIds);
    // The main window shows the topic again so that the changed association appears there.
    g_MainFrame->ShowTopic(g_CurrentTopicId);
    Close();
}

void AssociationWindow::OnCancel(wxCommandEvent&) { Close(); }

void AssociationWindow::OnSearch(wxCommandEvent&)
{
    // A blank menu event is passed straight to the main frame's find handler.
    wxCommandEvent find(wxEVT_MENU);
    g_MainFrame->OnFind(find);
}

void AssociationWindow::OnClose(wxCloseEvent&)
{
    // The layouts vector is grown if needed, so the slot can always be written.
    if (g_WindowLayouts.size() <= static_cast<size_t>(LayoutAssociation))
        g_WindowLayouts.resize(LayoutAssociation + 1);
    const wxRect rect = GetRect();
    // The rectangle is saved so the next association window opens at the same position.
    g_WindowLayouts[LayoutAssociation] = WindowLayout{rect.x, rect.y, rect.width, rect.height, 0};
    Destroy();
}

AssocMember_AssocType::AssocMember_AssocType(wxWindow* parent, AssociationWindow* owner,
                                             int64_t typeId, const std::string& typeName)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(200, 110), wxBORDER_SIMPLE, "panel"),
      m_owner(owner)
{
    ApplyAssociationColour(this);
    // The combo starts with the cached association type names and the association's current type
    // name as its text.
    m_typeCombo = new ComboType(this, 1002, wxPoint(10, 30), wxSize(180, 25), wxCB_DROPDOWN,
                                typeId, typeName);
    m_typeCombo->SetFocus();
    new wxStaticText(this, wxID_ANY, _("Association Type :"), wxPoint(10, 10));
    m_scopeButton = new wxButton(this, wxID_ANY, _("Edit Scope"), wxDefaultPosition,
                                 wxDefaultSize, 0, wxDefaultValidator, "button");
    m_scopeButton->Move(10, 60);
    m_scopeButton->Bind(wxEVT_BUTTON, &AssocMember_AssocType::OnEditScope, this);
}

AssocMember_AssocType::~AssocMember_AssocType() = default;

void AssocMember_AssocType::OnEditScope(wxCommandEvent&)
{
    // Scopes are edited in a separate editor, by association id.
    OpenAssociationScopeEditor(m_owner->m_assocId);
}

AssocMember_Member::AssocMember_Member(wxWindow* parent, int64_t memberId, const std::string& name,
                                       int64_t roleId, const std::string& roleName,
                                       char accessMode, AssociationWindow* owner, bool removable,
                                       bool withRole)
    : wxWindow(parent, wxID_ANY, wxPoint(0, 0), wxSize(200, 102),
               wxBORDER_SIMPLE | wxTAB_TRAVERSAL, "empty panel"),
      m_owner(owner),
      m_memberId(memberId)
{
    ApplyAssociationColour(this);
    new wxStaticText(this, wxID_ANY, _("Member Name"), wxPoint(10, 10));
    // Plain text: a name with "&" must not turn into a mnemonic.
    m_nameLabel = new wxStaticText(this, wxID_ANY, wxEmptyString, wxPoint(20, 30));
    // An empty name marks the drop row, which shows an invitation instead.
    m_nameLabel->SetLabelText(name.empty() ? _("-- Drop member here --") : ShownAssocName(name));
    if (removable) {
        m_removeButton = new wxBitmapButton(this, wxID_ANY, ProgramBitmap("trashcan.png"),
                                            wxPoint(153, 15), wxSize(25, 25), wxBU_AUTODRAW);
        Bind(wxEVT_BUTTON, &AssocMember_Member::OnRemove, this, m_removeButton->GetId());
    }
    if (withRole) {
        new wxStaticText(this, wxID_ANY, _("Member Role"), wxPoint(10, 50));
        m_roleCombo = new ComboRole(this, 1002, wxPoint(10, 70), wxSize(150, -1), wxCB_DROPDOWN,
                                    roleId, roleName);
        // The button for a new role appears only for users allowed to create roles, or for
        // administrators.
        if (g_CanCreateRoles || g_IsAdmin)
            new StaticBitmapButtonAddRole(this, 1003, ProgramBitmap("plus.button.png"),
                                          wxPoint(160, 70), wxSize(25, 25));
    }
    if (accessMode == 'r') {
        Disable();
        if (m_roleCombo)
            m_roleCombo->Disable();
    } else if (!withRole || removable) {
        m_nameLabel->SetDropTarget(new DropTopicTarget_MemberRole(this, TopicRef()));
    }
}

AssocMember_Member::~AssocMember_Member()
{
    // The handler bound in the constructor is unbound only when there was a remove button.
    if (m_removeButton)
        Unbind(wxEVT_BUTTON, &AssocMember_Member::OnRemove, this, m_removeButton->GetId());
}

void AssocMember_Member::OnRemove(wxCommandEvent&)
{
    m_owner->RemoveMember(m_memberId);
    // The view position is saved so the rebuilt list scrolls back to it.
    m_owner->m_scrollPos = m_owner->m_memberList->GetViewStart().y;
    m_owner->PostRebuild();
}

bool AssocMember_Member::OnTopicDrop(int, int, TopicRef dropped)
{
    // In read-only mode the drop is declined by returning true and nothing changes. A true from
    // ReplaceMember or AddMember below ends the same way.
    if (m_owner->m_accessMode == 'r')
        return true;
    if (dropped.id == NodeIdOrphans)
        return false;
    // Read before the change, because the rebuild replaces the scrolled window.
    const int viewStart = m_owner->m_memberList->GetViewStart().y;
    const std::string name = dropped.name.utf8_string();
    if (m_memberId != 0) {
        if (m_owner->ReplaceMember(m_memberId, dropped.id, name))
            return true;
        m_owner->m_scrollPos = viewStart;
    } else {
        if (m_owner->AddMember(dropped.id, name))
            return true;
        // A member added through the drop row moves the restored view 51 units past where it was.
        m_owner->m_scrollPos = viewStart + 51;
    }
    m_owner->PostRebuild();
    return false;
}

wxBEGIN_EVENT_TABLE(ComboType, wxComboBox)
    EVT_CHAR(ComboType::OnKey)
wxEND_EVENT_TABLE()

ComboType::ComboType(AssocMember_AssocType* parent, int id, const wxPoint& position,
                     const wxSize& size, long style, int64_t, const std::string& typeName)
    : wxComboBox(parent, id, wxEmptyString, position, size, CachedChoices(g_AssocTypeNames), style,
                 wxDefaultValidator, "comboBox"),
      m_typePanel(parent)
{
    ChangeValue(ShownAssocName(typeName));
    SetDropTarget(new DropTopicTarget_Type(this, TopicRef()));
    // Both picking from the list and typing update the window's type.
    Bind(wxEVT_COMBOBOX, &ComboType::OnTextChanged, this, id);
    Bind(wxEVT_TEXT, &ComboType::OnTextChanged, this, id);
}

ComboType::~ComboType() = default;

void ComboType::OnTextChanged(wxCommandEvent&)
{
    AssociationWindow* window = m_typePanel->m_owner;
    const wxString text = GetValue();
    // A displayed name that is cached gives that type's id and stored name. Any other text gives
    // id 0 and the text as a new type name.
    if (const std::optional<size_t> i = FindCachedName(g_AssocTypeNames, text)) {
        window->m_typeId = g_AssocTypeIds[*i];
        window->m_typeName = g_AssocTypeNames[*i];
    } else {
        window->m_typeId = 0;
        window->m_typeName = text.utf8_string();
    }
}

void ComboType::OnKey(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE) {
        // Escape closes the whole window by force, not just the drop-down.
        m_typePanel->m_owner->Close(true);
        return;
    }
    event.Skip();
}

bool ComboType::OnTopicDrop(int, int, TopicRef dropped)
{
    if (m_typePanel->m_owner->m_accessMode == 'r')
        return true;
    // Users who may not create association types are stopped here, unless they are administrators.
    if (!g_CanCreateAssocTypes && !g_IsAdmin) {
        wxMessageBox(_("You're not allowed to create new 'Association types'"),
                     _("'Association type' creation canceled"), wxOK | wxICON_QUESTION, this);
        return false;
    }
    // SetValue raises a text event, so OnTextChanged decides the type from the dropped topic's
    // name.
    SetValue(dropped.name);
    return false;
}

ComboRole::ComboRole(AssocMember_Member* row, int id, const wxPoint& position, const wxSize& size,
                     long style, int64_t, const std::string& roleName)
    : wxComboBox(row, id, wxEmptyString, position, size, CachedChoices(g_RoleNames), style,
                 wxDefaultValidator, "comboBox"),
      m_row(row)
{
    ChangeValue(ShownAssocName(roleName));
    SetDropTarget(new DropTopicTarget_Role(this, TopicRef()));
    Bind(wxEVT_COMBOBOX, &ComboRole::OnTextChanged, this, id);
    Bind(wxEVT_TEXT, &ComboRole::OnTextChanged, this, id);
}

ComboRole::~ComboRole() = default;

void ComboRole::OnTextChanged(wxCommandEvent&)
{
    const wxString text = GetValue();
    // As for the type, a cached name gives its role id, and anything else gives id 0 and the typed
    // text.
    if (const std::optional<size_t> i = FindCachedName(g_RoleNames, text))
        m_row->m_owner->SetMemberRole(m_row->m_memberId, g_RoleIds[*i], g_RoleNames[*i]);
    else
        m_row->m_owner->SetMemberRole(m_row->m_memberId, 0, text.utf8_string());
}

bool ComboRole::OnTopicDrop(int, int, TopicRef dropped)
{
    if (m_row->m_owner->m_accessMode == 'r')
        return true;
    if (!g_CanCreateRoles && !g_IsAdmin) {
        wxMessageBox(_("You're not allowed to create new roles"), _("Role creation canceled"),
                     wxOK | wxICON_QUESTION, this);
        return false;
    }
    // SetValue fires OnTextChanged first. The SetMemberRole just below then overrides its result
    // with the dropped topic's id.
    SetValue(dropped.name);
    m_row->m_owner->SetMemberRole(m_row->m_memberId, dropped.id, dropped.name.utf8_string());
    return false;
}

StaticBitmapButtonAddRole::StaticBitmapButtonAddRole(wxWindow* parent, int id,
                                                     const wxBitmap& bitmap,
                                                     const wxPoint& position, const wxSize& size)
    : wxBitmapButton(parent, id, bitmap, position, size, wxBU_AUTODRAW, wxDefaultValidator,
                     "button")
{
    // Clicking the button calls NewRole; it is bound only for the button's own id.
    Bind(wxEVT_BUTTON, &NewRole, id);
}

StaticBitmapButtonAddRole::~StaticBitmapButtonAddRole() = default;
