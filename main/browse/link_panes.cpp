#include "browse/link_panes.h"

#include <wx/menuitem.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>

#include "browse/connection_background.h"
#include "browse/main_frame.h"
#include "browse/shown_text.h"
#include "browse/topic_click.h"
#include "browse/wrap_text.h"
#include "shell/bitmap_panel.h"
#include "shell/globals.h"

namespace {

// A name wrapped to the width, as a label shows it.
wxString WrappedName(const std::string& name, int width)
{
    std::string wrapped;
    WrapText(TabsAsBlanks(name), &wrapped, width);
    return wxString::FromUTF8(wrapped);
}

// "Create a report" is offered on the class root and on topics that have a
// class, whatever links the topic has.
void EnableReportItem(const TopicRecord& topic)
{
    if (g_MainFrame && g_MainFrame->m_newReportItem)
        g_MainFrame->m_newReportItem->Enable(topic.node_id == NodeIdClassRoot ||
                                             topic.has_superclass);
}

}  // namespace

// ---------------------------------------------------------------------------

WindowBouton::WindowBouton(wxWindow* parent, int kind, const ConnectionFamily& background)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(130, -1), wxVSCROLL, "panel"),
      m_paneKind(kind),
      m_bitmapName(background.image)
{
    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(m_mainSizer);
    m_panel = new BitmapPanel(this, wxID_ANY, background.image, background.red, background.green,
                              background.blue);
    m_mainSizer->Add(m_panel, wxSizerFlags(1).Expand());
    m_panelSizer = new wxBoxSizer(wxVERTICAL);
    m_panel->SetSizer(m_panelSizer);
    m_dropTarget = new DropTopicTarget_WindowButton(this, TopicRef());
    SetDropTarget(m_dropTarget);
    Bind(wxEVT_SIZE, &WindowBouton::OnSize, this);
}

// The toolkit destroys the child windows and the drop target.
WindowBouton::~WindowBouton() = default;

// Labels are wrapped at fill time; a resize waits for the next fill. The
// scrolled window still lays the background panel out to the new size.
void WindowBouton::OnSize(wxSizeEvent&) {}

void WindowBouton::AddItem(wxWindow* item, const wxSizerFlags& flags)
{
    m_items.push_back(item);
    m_panelSizer->Add(item, flags);
}

void WindowBouton::FillLinkPane(char kind)
{
    if (g_StartingUp || !g_MainFrame)
        return;
    GetClientSize(&m_width, &m_height);
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        m_panelSizer->Detach(*it);
        (*it)->Destroy();
    }
    m_items.clear();
    m_buttonCount = 0;

    TopicRecord& topic = g_MainFrame->m_currentTopic;
    const LinkPanePlan plan = PlanLinkPane(kind, topic);
    if (plan.found_class)
        topic.has_superclass = true;
    EnableReportItem(topic);
    for (const LinkPaneItem& item : plan.items) {
        switch (item.kind) {
        case LinkPaneItem::Kind::Label: {
            auto* label = new TopicLabel(m_panel, item.text, item.role_id, true, m_width,
                                         NodeIdDefaultAssocType);
            if (item.count != 0)
                label->m_title->AppendCount(item.count);
            // The header of the Classes and Instances panes touches its
            // neighbours; group labels keep a pixel around them.
            const bool header = kind != LinkPaneLinks;
            AddItem(label, header ? wxSizerFlags().Expand()
                                  : wxSizerFlags().Expand().Border(wxALL, 1));
            break;
        }
        case LinkPaneItem::Kind::Spacer:
            AddItem(new wxPanel(m_panel, wxID_ANY, wxDefaultPosition,
                                wxSize(-1, g_DefaultCharHeight), wxTAB_TRAVERSAL | wxBORDER_NONE,
                                "panel"),
                    wxSizerFlags().CentreHorizontal());
            break;
        case LinkPaneItem::Kind::TopicButton: {
            const TopicRecord& link = *item.link;
            auto* button = new BoutonNode(
                link.node_id, link.assoc_id, link.role_id, link.assoc_type, m_panel, wxID_ANY,
                link.rights, link.user_id, link.group_id, WrappedName(link.name, m_width),
                "Assoc type :  " + wxString::FromUTF8(link.assoc_type_name), wxDefaultSize);
            AddItem(button, wxSizerFlags().Expand().Border(wxTOP | wxBOTTOM, 1));
            ++m_buttonCount;
            break;
        }
        case LinkPaneItem::Kind::NewButton: {
            auto* button = new wxButton(m_panel, IdNewClassTopic + kind, _("New"),
                                        wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                        "button");
            if (g_MainFrame) {
                static constexpr void (MyFrame::*handlers[])(wxCommandEvent&) = {
                    &MyFrame::OnNewClassTopic, &MyFrame::OnNewInstanceTopic,
                    &MyFrame::OnNewLinkedTopic};
                if (kind >= 0 && kind < 3)
                    button->Bind(wxEVT_BUTTON, handlers[static_cast<int>(kind)], g_MainFrame);
            }
            AddItem(button, wxSizerFlags().CentreHorizontal().Border(wxTOP | wxBOTTOM, 5));
            break;
        }
        }
    }

    GetClientSize(&m_width, &m_height);
    m_panel->Layout();
    SetScrollbars(0, 10, 0, m_height / 10, 0, 0);
    FitInside();
}

ScrolledWindowPeres::ScrolledWindowPeres(wxWindow* parent)
    : WindowBouton(parent, LinkPaneClasses,
                   ConnectionBackground(g_ClassesBitmaps, g_ClassesColorRed, g_ClassesColorGreen,
                                      g_ClassesColorBlue))
{
}

ScrolledWindowFils::ScrolledWindowFils(wxWindow* parent)
    : WindowBouton(parent, LinkPaneInstances,
                   ConnectionBackground(g_InstancesBitmaps, g_InstancesColorRed,
                                      g_InstancesColorGreen, g_InstancesColorBlue))
{
}

ScrolledWindowFreres::ScrolledWindowFreres(wxWindow* parent)
    : WindowBouton(parent, LinkPaneLinks,
                   ConnectionBackground(g_AssociationsBitmaps, g_AssociationsColorRed,
                                      g_AssociationsColorGreen, g_AssociationsColorBlue))
{
}

// ---------------------------------------------------------------------------

BoutonNode::BoutonNode(int64_t nodeId, int64_t assocId, int64_t roleId, int64_t assocType,
                       wxWindow* parent, wxWindowID id, std::string rights, int64_t ownerId,
                       int64_t groupId, const wxString& label, const wxString& toolTip,
                       const wxSize& size)
    : wxButton(parent, id, wxEmptyString, wxDefaultPosition, size, 0, wxDefaultValidator,
               "button"),
      m_rights(std::move(rights)),
      m_ownerId(ownerId),
      m_groupId(groupId),
      m_nodeId(nodeId),
      m_roleId(roleId),
      m_assocType(assocType),
      m_assocId(assocId),
      m_label(label)
{
    SetLabelText(label);
    m_dropTarget = new DropTopicTarget_BoutonNode(this, TopicRef());
    SetDropTarget(m_dropTarget);
    if (!toolTip.empty()) {
        m_toolTip = new wxToolTip(toolTip);
        SetToolTip(m_toolTip);
        wxToolTip::SetDelay(2000);
    }
    Bind(wxEVT_BUTTON, &BoutonNode::OnClick, this, GetId());
    Bind(wxEVT_RIGHT_UP, &BoutonNode::OnContextMenu, this);
    Bind(wxEVT_MENU, &BoutonNode::OnNewAssociation, this, IdLinkNewAssociation);
    Bind(wxEVT_MENU, &BoutonNode::OnModifyAssociation, this, IdLinkModifyAssociation);
    Bind(wxEVT_MENU, &BoutonNode::OnDelete, this, IdLinkDeleteAssociation);
    Bind(wxEVT_MENU, &BoutonNode::OnAddToShortcuts, this, IdLinkAddToShortcuts);
}

BoutonNode::~BoutonNode() = default;

// The click reaches the main window later, after this button's handler has
// returned; the main window's fill may then destroy the button, so the
// event carries the topic, never the button.
void BoutonNode::OnClick(wxCommandEvent&) { PostTopicClick(m_nodeId); }

// ---------------------------------------------------------------------------

TopicLabel::TopicLabel(wxWindow* parent, std::string text, int64_t roleId, bool clickable, int wrapWidth,
                       int64_t assocType)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
              wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      m_text(std::move(text)),
      m_roleId(roleId),
      m_assocType(assocType)
{
    if (const std::optional<wxColour> colour =
            ConnectionColour(g_LabelsColorRed, g_LabelsColorGreen, g_LabelsColorBlue))
        SetBackgroundColour(*colour);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    m_title = new TopicLabelTitle(this, WrappedName(m_text, wrapWidth), roleId, assocType);
    sizer->Add(m_title, wxSizerFlags(1).Expand().Border(wxALL, 1));
    m_dropTarget = new DropTopicTarget_TopicLabel(this, TopicRef());
    SetDropTarget(m_dropTarget);
    if (clickable) {
        Bind(wxEVT_RIGHT_UP, &TopicLabel::OnContextMenu, this);
        m_title->Bind(wxEVT_RIGHT_UP, &TopicLabelTitle::OnContextMenu, m_title);
        Bind(wxEVT_MENU, &TopicLabel::OnNewAssociation, this, IdLabelNewAssociation);
    }
}

TopicLabel::~TopicLabel() = default;

TopicLabelTitle::TopicLabelTitle(TopicLabel* label, const wxString& text, int64_t roleId,
                                 int64_t assocType)
    : wxStaticText(label, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                   wxALIGN_CENTRE_HORIZONTAL, "staticText"),
      m_roleId(roleId),
      m_assocType(assocType),
      m_label(label)
{
    SetLabelText(text);
    m_dropTarget = new DropTopicTarget_TopicLabelTitle(this, TopicRef());
    SetDropTarget(m_dropTarget);
}

TopicLabelTitle::~TopicLabelTitle() = default;

void TopicLabelTitle::AppendCount(int count)
{
    SetLabelText(GetLabelText() + wxString::Format(" (%d)", count));
}
