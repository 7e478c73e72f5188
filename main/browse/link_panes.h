// The three link panes of the main window: "Classes" (kind 0), "Instances"
// (kind 1) and "Links" (kind 2), each rebuilt from the link records of the
// main window's m_currentTopic whenever a topic is shown. Every fill
// destroys the windows of the last one; labels and buttons never change
// afterwards, but for the count a label shows. GUI thread.
#pragma once

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "browse/connection_background.h"
#include "browse/link_pane_plan.h"
#include "browse/topic_drag.h"

class BitmapPanel;
class BoutonNode;
class TopicLabel;
class TopicLabelTitle;
class WindowBouton;
class wxBoxSizer;
class wxMenu;
class wxSizerFlags;
class wxToolTip;

// The ids of the New buttons; the main window routes their clicks.
inline constexpr int IdNewClassTopic = 103;
inline constexpr int IdNewInstanceTopic = 104;
inline constexpr int IdNewLinkedTopic = 105;

// The items of a topic button's association menu and of a label's menu.
inline constexpr int IdLinkModifyAssociation = 2001;
inline constexpr int IdLinkDeleteAssociation = 2002;
inline constexpr int IdLinkNewAssociation = 2003;
inline constexpr int IdLinkAddToShortcuts = 2004;
inline constexpr int IdLabelNewAssociation = 2001;

using DropTopicTarget_WindowButton = DropTopicTargetFor<WindowBouton>;
using DropTopicTarget_TopicLabel = DropTopicTargetFor<TopicLabel>;
using DropTopicTarget_TopicLabelTitle = DropTopicTargetFor<TopicLabelTitle>;
using DropTopicTarget_BoutonNode = DropTopicTargetFor<BoutonNode>;

// One link pane, on a background panel of the pane's colour family.
class WindowBouton : public wxScrolledWindow {
public:
    // The pane paints its background with the family's settings.
    WindowBouton(wxWindow* parent, int kind, const ConnectionFamily& background);
    ~WindowBouton() override;

    // Rebuilds the pane from the topic on display; does nothing while
    // start-up is still running. The caller passes the pane's own kind.
    // Labels and buttons are wrapped to the pane's width at this time.
    void FillLinkPane(char kind);

    // The drop action of the pane: true when it refused the drop.
    bool OnTopicDrop(int x, int y, TopicRef topic);

    // Every window of the last fill, in creation order.
    std::vector<wxWindow*> m_items;
    wxBoxSizer* m_panelSizer = nullptr;
    wxBoxSizer* m_mainSizer = nullptr;
    BitmapPanel* m_panel = nullptr;  // parent of the labels and buttons
    int m_width = 0;   // client size at the last fill; the wrapping width
    int m_height = 0;
    int m_buttonCount = 0;  // topic buttons of the last fill
    int m_paneKind;
    DropTopicTarget_WindowButton* m_dropTarget = nullptr;
    wxString* m_bitmapName;

private:
    void OnSize(wxSizeEvent& event);
    void AddItem(wxWindow* item, const wxSizerFlags& flags);
};

class ScrolledWindowPeres : public WindowBouton {
public:
    explicit ScrolledWindowPeres(wxWindow* parent);
};

class ScrolledWindowFils : public WindowBouton {
public:
    explicit ScrolledWindowFils(wxWindow* parent);
};

class ScrolledWindowFreres : public WindowBouton {
public:
    explicit ScrolledWindowFreres(wxWindow* parent);
};

// One related topic. A click shows it: the button posts the click to the
// main window, carrying the topic's id.
class BoutonNode : public wxButton {
public:
    // label is shown as plain text (an "&" in it is no mnemonic); an empty
    // toolTip gives the button none.
    BoutonNode(int64_t nodeId, int64_t assocId, int64_t roleId, int64_t assocType,
               wxWindow* parent, wxWindowID id, std::string rights, int64_t ownerId,
               int64_t groupId, const wxString& label, const wxString& toolTip,
               const wxSize& size);
    ~BoutonNode() override;

    bool OnTopicDrop(int x, int y, TopicRef topic);

    // The association menu: "New association", "Modify association",
    // "Delete association" (when the user may see it) and "Add topic to
    // shortcuts", each enabled by the link it stands for.
    std::unique_ptr<wxMenu> BuildContextMenu();
    void OnContextMenu(wxMouseEvent& event);
    void OnNewAssociation(wxCommandEvent& event);
    void OnModifyAssociation(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnAddToShortcuts(wxCommandEvent& event);

    std::string m_rights;  // of the linked topic
    int64_t m_ownerId;
    int64_t m_groupId;
    int64_t m_nodeId;  // the linked topic
    int64_t m_roleId;  // the role it plays
    int64_t m_assocType;
    int64_t m_assocId;
    wxString m_label;
    DropTopicTarget_BoutonNode* m_dropTarget = nullptr;
    wxToolTip* m_toolTip = nullptr;

private:
    void OnClick(wxCommandEvent& event);
};

// The text of a group label.
class TopicLabelTitle : public wxStaticText {
public:
    TopicLabelTitle(TopicLabel* label, const wxString& text, int64_t roleId, int64_t assocType);
    ~TopicLabelTitle() override;

    // Shows the number of buttons of the group after the text: " (5)".
    void AppendCount(int count);

    bool OnTopicDrop(int x, int y, TopicRef topic);
    // A right click on the text is one on its label.
    void OnContextMenu(wxMouseEvent& event);

    int64_t m_roleId;
    int64_t m_assocType;
    TopicLabel* m_label;
    DropTopicTarget_TopicLabelTitle* m_dropTarget = nullptr;
};

// A group label: the pane's header (" Classes", " Instances") or the role of
// a group of links, painted in the connection's label colour.
class TopicLabel : public wxPanel {
public:
    // text is UTF-8; it is wrapped at wrapWidth pixels and shown as plain
    // text. clickable marks the labels that offer a new association of their
    // role on a right click.
    TopicLabel(wxWindow* parent, std::string text, int64_t roleId, bool clickable, int wrapWidth,
               int64_t assocType);
    ~TopicLabel() override;

    bool OnTopicDrop(int x, int y, TopicRef topic);

    // The "New association" menu of the label; null where it offers none.
    std::unique_ptr<wxMenu> BuildContextMenu();
    void OnContextMenu(wxMouseEvent& event);
    void OnNewAssociation(wxCommandEvent& event);

    std::string m_text;  // before wrapping
    TopicLabelTitle* m_title = nullptr;
    DropTopicTarget_TopicLabel* m_dropTarget = nullptr;
    int64_t m_roleId;
    int64_t m_assocType;
};
