// Showing a topic: the road of one request from a click to the rebuilt
// views.
#include <wx/button.h>
#include <wx/menuitem.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <set>

#include "browse/history_start.h"
#include "browse/link_order.h"
#include "browse/link_panes.h"
#include "browse/main_frame.h"
#include "browse/security_button.h"
#include "browse/topic_click.h"
#include "browse/topic_header.h"
#include "shell/globals.h"
#include "shell/login_state.h"
#include "shell/plugin_binding.h"
#include "shell/rights.h"
#include "shell/timestamp.h"
#include "shell/topic_tree.h"

bool MyFrame::ShowTopic(int64_t topicId)
{
    if (!EndDocumentEditing())
        return false;
    bool loaded = false;
    {
        wxBusyCursor busy;
        // The title of the topic being left is stored now, unless start-up is
        // still showing its first topic.
        if (!g_StartingUp) {
            if (m_headerPane)
                m_headerPane->CommitEditedTitle();
            if (m_currentTopic.title_modified && m_currentTopic.node_id != 0) {
                int64_t id = m_currentTopic.node_id;
                // Once stored, a load that fails keeps this record on display.
                if (store::ModifTitle(&id, m_currentTopic.name, MakeTimestamp) == 0)
                    m_currentTopic.title_modified = false;
                else
                    ReportTitleNotStored(this);
            }
        }
        loaded = LoadTopic(topicId);
        if (!g_SingleUser && m_securityButton)
            m_securityButton->Enable(g_CurrentTopicId != NodeIdOrphans);
        if (m_headerPane)
            m_headerPane->FillTopicHeader();
        if (m_classesPane)
            m_classesPane->FillLinkPane(LinkPaneClasses);
        if (m_instancesPane)
            m_instancesPane->FillLinkPane(LinkPaneInstances);
        if (m_linksPane)
            m_linksPane->FillLinkPane(LinkPaneLinks);
        const bool shown = m_currentTopic.node_id != 0;
        m_editScopeButton->Enable(shown && CheckRights(m_currentTopic.user_id,
                                                       m_currentTopic.group_id,
                                                       m_currentTopic.rights) == AccessWrite);
        ReloadDocumentWindow();
        if (g_SingleUser && m_hideTopicItem)
            m_hideTopicItem->Check(m_currentTopic.user_id != 2);
    }
    Raise();
    return loaded;
}

bool MyFrame::LoadTopic(int64_t topicId)
{
    // Read into a record of its own: a read that fails leaves the topic on
    // display as it was.
    TopicRecord topic;
    std::string note;
    // Every topic that could not be read in this load: the fallbacks never
    // come back to one, so the load ends even when nothing is readable.
    std::set<int64_t> unreadable;
    bool reported = false;
    int64_t candidate = topicId;
    for (;;) {
        const int result = store::GetNode(candidate, &topic, 1, &note, &g_RoleIds, &g_RoleNames,
                                          g_CurrentUserId, g_GroupsSql, g_IsAdmin,
                                          m_scopeFilterId);
        if (result == TopicRead)
            break;
        if (result != TopicNotFound) {
            // The topic may well exist: the shortcuts and the history keep
            // it, and the user can try again.
            FreeTopicTree(&topic, false);
            wxMessageBox(_("The topic could not be read from the database.\nPlease try again."),
                         _("Database error"), wxOK | wxICON_ERROR, this);
            return false;
        }
        // A single-user connection reads what its user may not as
        // administrator, a mode that then stays on; a topic that does not
        // exist fails that way too and falls back below.
        if (g_SingleUser && !g_IsAdmin) {
            SetAdministratorMode(true);
            ShowAdministratorMode();
            continue;
        }
        unreadable.insert(candidate);
        if (!reported) {
            wxMessageBox(_("This topic has been deleted,\nor you don't have the right to view it"),
                         _("Topic not found"), wxOK | wxICON_ERROR, this);
            reported = true;
        }
        candidate = ForgetUnreadableTopic(candidate);
        RebuildShortcutsWindow();
        if (unreadable.count(candidate))
            candidate = NodeIdRoot;
        if (unreadable.count(candidate)) {
            FreeTopicTree(&m_currentTopic, false);
            m_currentTopic = TopicRecord();
            m_noteText.clear();
            return false;
        }
    }
    FreeTopicTree(&m_currentTopic, false);
    m_currentTopic = std::move(topic);
    m_noteText = std::move(note);
    if (m_templateNoteItem)
        m_templateNoteItem->Check(m_currentTopic.note_inheritable);
    g_CurrentTopicId = candidate;
    OrderLinkChain(m_currentTopic);
    return true;
}

void MyFrame::OnTopicButton(wxCommandEvent& event)
{
    if (!PropertyNamesAllowLeaving(true))
        return;
    if (!ShowTopic(ClickedTopicId(event)))
        return;
    m_currentTopic.ancestor_ids.clear();
    // The topic actually shown, which is not the clicked one after a
    // fallback.
    RecordVisit(g_CurrentTopicId, wxString::FromUTF8(m_currentTopic.name));
}

void MyFrame::OnRefresh(wxCommandEvent&)
{
    ShowTopic(g_CurrentTopicId);
    RepaintModelessWindows();
}
