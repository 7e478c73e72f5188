#include "browse/link_panes.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "browse/main_frame.h"
#include "browse/topic_click.h"
#include "shell/globals.h"

namespace {

bool IsStructuralLink(const TopicRecord& link)
{
    return link.assoc_type == NodeIdClassLinkType || link.assoc_type == NodeIdSubTopicType;
}

}  // namespace

bool BelongsToLinkPane(int kind, const TopicRecord& link)
{
    const bool isClass = link.role_id == NodeIdClassRole;
    const bool isInstance =
        link.role_id == NodeIdInstanceRole || link.role_id == NodeIdSubclassRole;
    switch (kind) {
    case LinkPaneClasses:
        return IsStructuralLink(link) && isClass;
    case LinkPaneInstances:
        return IsStructuralLink(link) && isInstance;
    default:
        return !(IsStructuralLink(link) && (isClass || isInstance));
    }
}

WindowBouton::WindowBouton(wxWindow* parent, int kind)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(130, -1), wxVSCROLL, "panel"),
      m_paneKind(kind),
      m_panelSizer(new wxBoxSizer(wxVERTICAL))
{
    SetSizer(m_panelSizer);
    Bind(wxEVT_SIZE, &WindowBouton::OnSize, this);
}

// Labels are wrapped at fill time; a resize waits for the next fill.
void WindowBouton::OnSize(wxSizeEvent&) {}

// One plain button per related topic, in chain order; the grouping by role,
// the counts, the New button and the association menu belong to the full
// panes.
void WindowBouton::FillLinkPane(char kind)
{
    if (g_StartingUp || !g_MainFrame)
        return;
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        m_panelSizer->Detach(*it);
        (*it)->Destroy();
    }
    m_items.clear();
    for (const TopicRecord* link = g_MainFrame->m_currentTopic.first_link; link;
         link = link->next_link) {
        if (!BelongsToLinkPane(kind, *link))
            continue;
        auto* button = new wxButton(this, wxID_ANY);
        button->SetLabelText(wxString::FromUTF8(link->name));
        const int64_t topicId = link->node_id;
        button->Bind(wxEVT_BUTTON, [topicId](wxCommandEvent&) { PostTopicClick(topicId); });
        m_panelSizer->Add(button, wxSizerFlags().Expand().Border(wxTOP | wxBOTTOM, 1));
        m_items.push_back(button);
    }
    SetScrollRate(0, 10);
    FitInside();
    Layout();
}
