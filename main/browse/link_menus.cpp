// The right-click menus of the link panes: the association menu of a topic
// button and the "New association" menu of a group label.
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include <algorithm>

#include "browse/association_window.h"
#include "browse/built_in_links.h"
#include "browse/link_pane_plan.h"
#include "browse/link_panes.h"
#include "browse/main_frame.h"
#include "shell/globals.h"
#include "shell/history.h"
#include "shell/plugin_binding.h"
#include "shell/rights.h"
#include "shell/topic_creation.h"
#include "shell/topic_tree.h"

namespace {

// A name as a menu title: on one line, and an "&" in it is no mnemonic.
wxString MenuTitle(const wxString& text)
{
    // Example: "Tom & Jerry\nshow" becomes "Tom && Jerry show".
    wxString title = text;
    title.Replace("\n", " ");
    title.Replace("&", "&&");
    return title;
}

// Returns -1 when the item is not on a pane's background panel; NewTopic then receives -1.
int PaneKindOf(wxWindow* item)
{
    wxWindow* panel = item->GetParent();
    auto* pane = panel ? dynamic_cast<WindowBouton*>(panel->GetParent()) : nullptr;
    return pane ? pane->m_paneKind : -1;
}

}  // namespace

std::unique_ptr<wxMenu> BoutonNode::BuildContextMenu()
{
    auto menu = std::make_unique<wxMenu>(MenuTitle(m_label));
    if (!g_MainFrame)
        return menu;
    // When the shown topic no longer holds this link, the button's own topic counts as the linked
    // one.
    const TopicRecord* link = FindTopicNode(&g_MainFrame->m_currentTopic, m_nodeId, m_assocId);
    const int64_t linked = link ? link->node_id : m_nodeId;
    const int64_t shown = g_CurrentTopicId;
    // On the orphans holder's page, or for an orphans link, no association can be created or
    // modified. A built-in link can be neither modified nor deleted.
    const bool orphans = linked == NodeIdOrphans || shown == NodeIdOrphans;
    const bool builtIn = IsBuiltInLink(shown, linked, m_roleId);

    menu->Append(IdLinkNewAssociation, _("New association"),
                 _("Insert an association of this type"))
        ->Enable(!orphans);
    menu->Append(IdLinkModifyAssociation, _("Modify association"), _("Modify this association"))
        ->Enable(!orphans && !builtIn);
    // Cutting a link changes the linked topic too: outside administrator
    // mode it takes the write right on it.
    if (g_IsAdmin || CheckRights(m_ownerId, m_groupId, m_rights) == AccessWrite)
        menu->Append(IdLinkDeleteAssociation, _("Delete association"),
                     _("Delete this association"))
            ->Enable(linked != NodeIdOrphans && !builtIn);
    // Always present and enabled, whatever the rights.
    menu->Append(IdLinkAddToShortcuts, _("Add topic to shortcuts"),
                 _("Add this topic to the shortcuts list"));
    return menu;
}

void BoutonNode::OnContextMenu(wxMouseEvent&)
{
    std::unique_ptr<wxMenu> menu = BuildContextMenu();
    // PopupMenu returns only after the menu is dismissed and its command handled, so the menu is
    // freed afterwards.
    PopupMenu(menu.get());
}

void BoutonNode::OnNewAssociation(wxCommandEvent&)
{
    if (g_MainFrame)
        g_MainFrame->NewTopic(PaneKindOf(this), m_roleId);
}

void BoutonNode::OnModifyAssociation(wxCommandEvent&)
{
    if (!g_MainFrame)
        return;
    // Nothing happens when the link has gone from the shown topic.
    if (const TopicRecord* link =
            FindTopicNode(&g_MainFrame->m_currentTopic, m_nodeId, m_assocId))
        OpenAssociationWindow(m_nodeId, link->assoc_id);
}

namespace {

bool Confirmed(const wxString& text, const wxString& caption, long style, wxWindow* parent)
{
    // True only for OK; closing the box counts as a refusal.
    return wxMessageBox(text, caption, style, parent) == wxOK;
}

void PostRefresh()
{
    // The refresh event may be unset, and then nothing is redisplayed.
    if (g_RefreshTopicEvent)
        wxPostEvent(g_MainFrame, *g_RefreshTopicEvent);
}

}  // namespace

// The button is destroyed by the redisplay, so the redisplay is posted.
void BoutonNode::OnDelete(wxCommandEvent&)
{
    if (!g_MainFrame)
        return;
    // Looked up again at deletion time; a link that has gone is ignored silently.
    const TopicRecord* link = FindTopicNode(&g_MainFrame->m_currentTopic, m_nodeId, m_assocId);
    if (!link)
        return;
    const int64_t linked = link->node_id;
    const int64_t assoc = link->assoc_id;
    const int64_t shown = g_CurrentTopicId;
    if (!Confirmed(_("Really delete this association ?"), _("Association Deletion"),
                   wxOK | wxCANCEL | wxICON_ERROR | wxCANCEL_DEFAULT, this))
        return;
    // Rights are checked only after the user confirms. A refusal shows its own message.
    if (!MayModifyTopic(linked)) {
        wxMessageBox(_("You are not allowed to modify this topic."), _("Association Deletion"),
                     wxOK | wxICON_ERROR, this);
        return;
    }
    // On the orphans holder's page a deletion removes the orphan itself.
    if (shown == NodeIdOrphans && linked != NodeIdRoot) {
        // Returns before the shortcuts window and class caches are rebuilt.
        store::NukeNode(assoc, linked);
        PostRefresh();
        return;
    }

    // The class link of a scope, a role or an association type: the store
    // then takes it out of everything that uses it.
    const bool classLink = m_assocType == NodeIdClassLinkType;
    // Shown topic X has a class link to cls (the button plays the class role), or cls is shown
    // with the button as instance or subclass. For example, a button of role NodeIdInstanceRole on
    // the scope class's page is a scope.
    auto classLinkOf = [&](int64_t cls) {
        return classLink && ((linked == cls && m_roleId == NodeIdClassRole) ||
                             (shown == cls && (m_roleId == NodeIdInstanceRole ||
                                               m_roleId == NodeIdSubclassRole)));
    };
    const long warning = wxOK | wxCANCEL | wxICON_ERROR;
    if (classLinkOf(NodeIdScopeClass)) {
        if (!Confirmed(_("You are about to delete a scope that may contain topics !\nAll these "
                         "topics will be updated !"),
                       _("Scope Deletion"), warning, this))
            return;
        // The scope is whichever side is not the scope class. Shortcuts under it fall back to 0
        // (any scope) and are stored, and the store result is not checked here.
        const int64_t scope = shown == NodeIdScopeClass ? linked : shown;
        std::replace(g_ShortcutScopeIds.begin(), g_ShortcutScopeIds.end(), scope, int64_t{0});
        store::UpdateShortcuts(g_ShortcutTopicIds, g_ShortcutScopeIds, g_CurrentUserId);
    } else if (classLinkOf(NodeIdRoleClass)) {
        // Only a confirmation; the store updates the associations.
        if (!Confirmed(_("You are about to delete a role that may still be used in some "
                         "associations !\nAll these associations will be updated !"),
                       _("Role Deletion"), warning, this))
            return;
    } else if (classLinkOf(NodeIdAssocTypeClass)) {
        if (!Confirmed(_("You are about to delete an association type that may still be used in "
                         "some associations !\nAll these associations will be updated !"),
                       _("Association Type Deletion"), warning, this))
            return;
    }

    // The cached role, scope and association type lists go in by pointer, so the store may change
    // them.
    store::DelAssoc(assoc, linked, g_MainFrame->m_currentTopic, &g_RoleIds, &g_RoleNames,
                    g_CurrentUserId, g_GroupsSql, g_IsAdmin, &g_ScopeIds, &g_ScopeNames,
                    &g_AssocTypeIds, &g_AssocTypeNames);
    // Rebuilt after every deletion here, since a deleted scope changes the shortcuts' scopes.
    g_MainFrame->RebuildShortcutsWindow();
    // Any class link in these roles rereads the class cache, not only those of the three special
    // classes.
    if (classLink && (m_roleId == NodeIdInstanceRole || m_roleId == NodeIdSubclassRole ||
                      m_roleId == NodeIdClassRole))
        store::GetClasses(&g_ClassLevels, &g_ClassIds, &g_ClassNames, &g_ClassNoteInheritable, 1,
                          NodeIdClassRoot, g_IsAdmin);
    // Posted because the redisplay destroys this button.
    PostRefresh();
}

void BoutonNode::OnAddToShortcuts(wxCommandEvent&)
{
    if (!g_MainFrame)
        return;
    // The shortcut takes the main window's current scope filter. The window is rebuilt even when
    // storing failed.
    const bool stored = AddShortcut(m_nodeId, g_MainFrame->m_scopeFilterId, m_label);
    g_MainFrame->RebuildShortcutsWindow();
    if (!stored)
        wxMessageBox(_("The shortcuts could not be saved !"), _("Error"), wxOK | wxICON_ERROR,
                     this);
}

std::unique_ptr<wxMenu> TopicLabel::BuildContextMenu()
{
    const int kind = PaneKindOf(this);
    // No menu on the orphans holder's page. None on the class root's page either, for a class-role
    // label or in the classes pane. OnContextMenu then shows nothing.
    if (g_CurrentTopicId == NodeIdOrphans ||
        (g_CurrentTopicId == NodeIdClassRoot &&
         (m_roleId == NodeIdClassRole || kind == LinkPaneClasses)))
        return nullptr;
    // m_text holds UTF-8, hence the conversion.
    wxString text = wxString::FromUTF8(m_text);
    auto menu = std::make_unique<wxMenu>(MenuTitle(text));
    menu->Append(IdLabelNewAssociation, _("New association"), _("Create an association"));
    return menu;
}

void TopicLabel::OnContextMenu(wxMouseEvent&)
{
    if (std::unique_ptr<wxMenu> menu = BuildContextMenu())
        PopupMenu(menu.get());
}

void TopicLabel::OnNewAssociation(wxCommandEvent&)
{
    if (g_MainFrame)
        g_MainFrame->NewTopic(PaneKindOf(this), m_roleId);
}

void TopicLabelTitle::OnContextMenu(wxMouseEvent& event)
{
    // The title text shows the same menu as its label, under the same checks.
    m_label->OnContextMenu(event);
}

// Creating a topic linked from a pane comes with the new-topic dialog.
