// The right-click menus of the link panes: the association menu of a topic
// button and the "New association" menu of a group label.
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "browse/association_window.h"
#include "browse/built_in_links.h"
#include "browse/link_pane_plan.h"
#include "browse/link_panes.h"
#include "browse/main_frame.h"
#include "shell/globals.h"
#include "shell/history.h"
#include "shell/rights.h"
#include "shell/topic_tree.h"

namespace {

// A name as a menu title: on one line, and an "&" in it is no mnemonic.
wxString MenuTitle(const wxString& text)
{
    wxString title = text;
    title.Replace("\n", " ");
    title.Replace("&", "&&");
    return title;
}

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
    const TopicRecord* link = FindTopicNode(&g_MainFrame->m_currentTopic, m_nodeId, m_assocId);
    const int64_t linked = link ? link->node_id : m_nodeId;
    const int64_t shown = g_CurrentTopicId;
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
    menu->Append(IdLinkAddToShortcuts, _("Add topic to shortcuts"),
                 _("Add this topic to the shortcuts list"));
    return menu;
}

void BoutonNode::OnContextMenu(wxMouseEvent&)
{
    std::unique_ptr<wxMenu> menu = BuildContextMenu();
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
    if (const TopicRecord* link =
            FindTopicNode(&g_MainFrame->m_currentTopic, m_nodeId, m_assocId))
        OpenAssociationWindow(m_nodeId, link->assoc_id);
}

// Deleting the association of this button comes with the creation and
// deletion of topics from the main window.
void BoutonNode::OnDelete(wxCommandEvent&) {}

void BoutonNode::OnAddToShortcuts(wxCommandEvent&)
{
    if (!g_MainFrame)
        return;
    const bool stored = AddShortcut(m_nodeId, g_MainFrame->m_scopeFilterId, m_label);
    g_MainFrame->RebuildShortcutsWindow();
    if (!stored)
        wxMessageBox(_("The shortcuts could not be saved !"), _("Error"), wxOK | wxICON_ERROR,
                     this);
}

std::unique_ptr<wxMenu> TopicLabel::BuildContextMenu()
{
    const int kind = PaneKindOf(this);
    if (g_CurrentTopicId == NodeIdOrphans ||
        (g_CurrentTopicId == NodeIdClassRoot &&
         (m_roleId == NodeIdClassRole || kind == LinkPaneClasses)))
        return nullptr;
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
    m_label->OnContextMenu(event);
}

// Creating a topic linked from a pane comes with the new-topic dialog.
void MyFrame::NewTopic(int, int64_t) {}
