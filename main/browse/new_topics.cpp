// "New" in the link panes, "New association" in their menus and the plus
// button of an association window's member row.
#include <wx/msgdlg.h>

#include <algorithm>
#include <vector>

#include "admin/new_topic_dialog.h"
#include "admin/scope_editor.h"
#include "browse/association_window.h"
#include "browse/history_buttons.h"
#include "browse/main_frame.h"
#include "shell/globals.h"
#include "shell/link_topics.h"
#include "shell/plugin_binding.h"
#include "shell/topic_creation.h"

void MyFrame::OnNewClassTopic(wxCommandEvent&) { NewTopic(0, 0); }
void MyFrame::OnNewInstanceTopic(wxCommandEvent&) { NewTopic(1, 0); }
void MyFrame::OnNewLinkedTopic(wxCommandEvent&) { NewTopic(2, 0); }

void MyFrame::NewTopic(int kind, int64_t roleId)
{
    wxString title = _("New topic");
    int64_t role = roleId != 0 ? roleId : NodeIdDefaultRole;
    bool bare = false;
    if (kind == 0) {
        title = _("New class topic");
        role = NodeIdClassRole;
        bare = true;
    } else if (kind == 1) {
        title = _("New instance topic");
        role = NodeIdInstanceRole;
        bare = true;
    }
    wxString name;
    int64_t owner = g_CurrentUserId;
    int64_t group = g_MainGroupId;
    char rights[4] = "wr-";
    std::vector<int64_t> scopes{m_scopeFilterId};
    int64_t noteTemplate = 0;
    int64_t classId = 0;
    bool constraints = true;
    {
        DlgNew dialog(_("Topic name") + " :", &name, title, wxDefaultPosition, wxSize(350, 120),
                      &noteTemplate, &classId, &role, &owner, &group, rights, &scopes,
                      &constraints, bare);
        dialog.SetScopeChooser(ChooseNewTopicScopes);
        if (dialog.ShowModal() != 0 || name.empty())
            return;
    }
    const std::string escaped = EscapedTopicName(name);
    const ExistingName existing = AskAboutExistingName(
        escaped, _("Do you want to create a link to the existing topic ?"), this);
    if (existing == ExistingName::Cancelled)
        return;
    const CreatedTopic created = CreateTopicNamed(escaped, existing == ExistingName::Reuse, owner,
                                                  group, rights, noteTemplate, classId, scopes);
    if (created.id == 0) {
        SayTopicNotCreated(this);
        return;
    }

    const int64_t shown = g_CurrentTopicId;
    int64_t link = 0;
    if (kind == 0)
        link = LinkTopics(NodeIdClassLinkType, shown, NodeIdInstanceRole, created.id,
                          NodeIdClassRole, m_scopeFilterId, false);
    else if (kind == 1)
        link = LinkTopics(NodeIdClassLinkType, shown, NodeIdClassRole, created.id,
                          NodeIdInstanceRole, m_scopeFilterId, false);
    else
        link = LinkTopics(NodeIdDefaultAssocType, shown, NodeIdDefaultRole, created.id, role,
                          m_scopeFilterId, constraints);
    if (link != 0 && link != 1) {
        std::vector<int64_t> linkScopes = StorableScopes(scopes);
        store::SaveAssocScope(&linkScopes, link);
    }
    if (shown == NodeIdScopeClass)
        FillScopeFilter();
    if (link == 1)
        return;
    // The button or menu that started this is destroyed by the redisplay.
    const int64_t topic = created.id;
    CallAfter([this, topic, name] {
        // An edit the user keeps stops the move before the history has it.
        if (!EndDocumentEditing())
            return;
        if (m_backButton)
            m_backButton->GoToTopic(topic, name);
        ShowTopic(topic);
        if (g_RefreshTopicEvent)
            wxPostEvent(this, *g_RefreshTopicEvent);
    });
}

// The plus button of a member row: a new role, given to the row's member.
void NewRole(wxCommandEvent& event)
{
    auto* button = dynamic_cast<wxWindow*>(event.GetEventObject());
    auto* row = button ? dynamic_cast<AssocMember_Member*>(button->GetParent()) : nullptr;
    if (!row || !row->m_owner || !g_MainFrame)
        return;
    AssociationWindow* window = row->m_owner;
    wxString name;
    int64_t owner = g_CurrentUserId;
    int64_t group = g_MainGroupId;
    char rights[4] = "wr-";
    std::vector<int64_t> scopes{g_MainFrame->m_scopeFilterId};
    int64_t noteTemplate = 0;
    int64_t classId = 0;
    int64_t role = 0;
    bool constraints = false;
    {
        DlgNew dialog(_("Role name :"), &name, _("New Role"), wxDefaultPosition, wxSize(350, 120),
                      &noteTemplate, &classId, &role, &owner, &group, rights, &scopes,
                      &constraints, true);
        if (dialog.ShowModal() != 0 || name.empty())
            return;
    }
    const std::string escaped = EscapedTopicName(name);
    const ExistingName existing =
        AskAboutExistingName(escaped, _("Turn the existing topic into a role ?"), button);
    if (existing == ExistingName::Cancelled)
        return;
    const CreatedTopic created = CreateTopicNamed(escaped, existing == ExistingName::Reuse,
                                                  g_CurrentUserId, g_MainGroupId, "wr-",
                                                  noteTemplate, classId, scopes);
    if (created.id == 0) {
        SayTopicNotCreated(button);
        return;
    }
    if (!created.writable) {
        wxMessageBox(_("You are not allowed to modify this topic."), _("New Role"),
                     wxOK | wxICON_ERROR, button);
        return;
    }
    LinkTopics(NodeIdClassLinkType, NodeIdRoleClass, NodeIdClassRole, created.id,
               NodeIdInstanceRole, NodeIdMetadataScope, false);
    // Only a role made here is given to the user: a topic taken by name
    // keeps its owner.
    if (created.made)
        store::SaveTopicRights(created.id, g_CurrentUserId, g_MainGroupId, "wr-");

    for (AssocMember_Member* each : window->m_rows)
        if (each->m_roleCombo && each->m_roleCombo->FindString(name, true) == wxNOT_FOUND)
            each->m_roleCombo->Append(name);
    if (row->m_roleCombo)
        row->m_roleCombo->SetValue(name);
    // Linked under the role class, the role is in the cache the store
    // refilled; one it left out is added here.
    const std::string utf8 = name.utf8_string();
    auto cached = std::find(g_RoleIds.begin(), g_RoleIds.end(), created.id);
    if (cached == g_RoleIds.end()) {
        g_RoleIds.push_back(created.id);
        g_RoleNames.push_back(utf8);
        cached = g_RoleIds.end() - 1;
    }
    // The first cached role of that name, else the role itself (an existing
    // topic taken in another letter case keeps its own name).
    const auto first = std::find(g_RoleNames.begin(), g_RoleNames.end(), utf8);
    const auto i = static_cast<size_t>(first != g_RoleNames.end() ? first - g_RoleNames.begin()
                                                                   : cached - g_RoleIds.begin());
    window->SetMemberRole(row->m_memberId, g_RoleIds[i], g_RoleNames[i]);
}
