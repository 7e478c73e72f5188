// The drop actions of the link panes: a topic dropped on a pane, a group
// label or a topic button is linked with the topic on display, in the type
// and roles that the place of the drop gives.
#include "browse/link_drops.h"

#include <wx/msgdlg.h>

#include <algorithm>

#include "admin/constraints.h"
#include "admin/select_role_dialog.h"
#include "browse/link_pane_plan.h"
#include "browse/link_panes.h"
#include "browse/main_frame.h"
#include "shell/globals.h"
#include "shell/link_topics.h"
#include "shell/plugin_binding.h"
#include "shell/rights.h"

namespace {

bool HoldsId(const std::vector<int64_t>& list, int64_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A refusal by the store comes with its own message; anything else changed
// the links on display. An edit of the note ends first, as the redisplay
// that shows the link would end it: an edit the user keeps stops the drop
// before anything is stored. False when it did.
bool LinkAndRefresh(int64_t assocType, int64_t currentRole, int64_t droppedId,
                    int64_t droppedRole, bool rolesFromConstraints)
{
    if (!g_MainFrame->EndDocumentEditing())
        return false;
    const int64_t result =
        LinkTopics(assocType, g_CurrentTopicId, currentRole, droppedId, droppedRole,
                   g_MainFrame->m_scopeFilterId, rolesFromConstraints);
    if (result != 1 && g_RefreshTopicEvent)
        wxPostEvent(g_MainFrame, *g_RefreshTopicEvent);
    return true;
}

// The pane that holds a label or a button: they sit on its background panel.
WindowBouton* PaneOf(wxWindow* item)
{
    wxWindow* panel = item->GetParent();
    return panel ? dynamic_cast<WindowBouton*>(panel->GetParent()) : nullptr;
}

}  // namespace

LinkRoleChoice ProgramLinkRoleChoice()
{
    LinkRoleChoice choice;
    choice.findAllowedRoles = [](int64_t topicId, const std::vector<int64_t>& partnerClasses,
                                 std::vector<int64_t>* roles) {
        return FindAllowedRoles(topicId, &partnerClasses, roles);
    };
    choice.selectRole = [](const std::vector<int64_t>& roles, wxWindow* parent) {
        DlgSelectRole dialog(roles, parent);
        return dialog.ShowModal() == wxID_CANCEL ? int64_t{0} : dialog.ChosenRole();
    };
    return choice;
}

LinkRoleChoice& CurrentLinkRoleChoice()
{
    static LinkRoleChoice choice = ProgramLinkRoleChoice();
    return choice;
}

bool MayLinkShownTopic()
{
    if (!g_MainFrame)
        return false;
    const TopicRecord& shown = g_MainFrame->m_currentTopic;
    return CheckRights(shown.user_id, shown.group_id, shown.rights) == AccessWrite;
}

int CheckClassLink(int64_t droppedId, int64_t assocType, int64_t currentRole, int64_t droppedRole,
                   bool* rolesFromConstraints, wxWindow* parent)
{
    if (!g_MainFrame || g_CurrentTopicId == NodeIdOrphans || droppedId == NodeIdOrphans)
        return 1;
    // Read at each drop: the classes may have changed since the topic was
    // shown, by this very pane among others.
    std::vector<int64_t> classes;
    if (store::GetClassesFromTopic)
        store::GetClassesFromTopic(g_CurrentTopicId, &classes);

    bool fromConstraints = true;
    std::vector<int64_t> roles;
    LinkRoleChoice& choice = CurrentLinkRoleChoice();
    if (!classes.empty() && choice.findAllowedRoles(droppedId, classes, &roles) >= 0) {
        if (roles.size() == 1) {
            droppedRole = roles.front();
        } else if (roles.size() > 1) {
            if (!HoldsId(roles, droppedRole)) {
                // No role is chosen while the chooser is open.
                g_MainFrame->m_selectedRoleId = 0;
                g_MainFrame->m_selectedRoleId = choice.selectRole(roles, parent);
                if (g_MainFrame->m_selectedRoleId == 0)
                    return -1;
                droppedRole = g_MainFrame->m_selectedRoleId;
            }
        } else if (HoldsId(classes, NodeIdRoleClass) || HoldsId(classes, NodeIdScopeClass) ||
                   HoldsId(classes, NodeIdAssocTypeClass)) {
            fromConstraints = false;
        } else {
            if (wxMessageBox(_("These two classes should not be linked together\nCreate this "
                               "association anyway ?"),
                             _("Weird association"), wxYES_NO | wxICON_ERROR, parent) != wxYES)
                return 1;
            fromConstraints = false;
        }
    }
    if (rolesFromConstraints)
        *rolesFromConstraints = fromConstraints;
    return LinkAndRefresh(assocType, currentRole, droppedId, droppedRole, fromConstraints) ? 0
                                                                                            : 1;
}

bool WindowBouton::OnTopicDrop(int, int, TopicRef topic)
{
    if (!g_MainFrame || g_CurrentTopicId == NodeIdOrphans || topic.id == NodeIdOrphans ||
        !MayLinkShownTopic())
        return true;
    switch (m_paneKind) {
    case LinkPaneClasses:
        if (g_CurrentTopicId == NodeIdClassRoot)
            return false;
        LinkAndRefresh(NodeIdClassLinkType, NodeIdInstanceRole, topic.id, NodeIdClassRole,
                       false);
        break;
    case LinkPaneInstances:
        LinkAndRefresh(NodeIdClassLinkType, NodeIdClassRole, topic.id, NodeIdInstanceRole,
                       false);
        break;
    case LinkPaneLinks: {
        const int64_t role = topic.role_id != 0 ? topic.role_id : NodeIdDefaultRole;
        bool flag = false;
        CheckClassLink(topic.id, NodeIdDefaultAssocType, NodeIdDefaultRole, role, &flag,
                       this);
        break;
    }
    default:
        break;
    }
    return false;
}

bool TopicLabel::OnTopicDrop(int, int, TopicRef topic)
{
    if (!MayLinkShownTopic())
        return true;
    WindowBouton* pane = PaneOf(this);
    const int kind = pane ? pane->m_paneKind : -1;
    if (g_CurrentTopicId == NodeIdClassRoot && kind == LinkPaneClasses)
        return false;
    int64_t type = m_assocType;
    int64_t role = 0;
    switch (kind) {
    case LinkPaneClasses:
        type = NodeIdClassLinkType;
        role = NodeIdInstanceRole;
        break;
    case LinkPaneInstances:
        type = NodeIdClassLinkType;
        role = NodeIdClassRole;
        break;
    case LinkPaneLinks:
        role = NodeIdDefaultRole;
        break;
    default:
        break;
    }
    bool flag = false;
    CheckClassLink(topic.id, type, role, m_roleId, &flag, this);
    return false;
}

// The refusal of the label is the text's too.
bool TopicLabelTitle::OnTopicDrop(int x, int y, TopicRef topic)
{
    return m_label->OnTopicDrop(x, y, topic);
}

// The button's topic gives its role to the drop; the pane does the rest.
bool BoutonNode::OnTopicDrop(int x, int y, TopicRef topic)
{
    topic.role_id = m_roleId;
    WindowBouton* pane = PaneOf(this);
    return pane ? pane->OnTopicDrop(x, y, topic) : true;
}
