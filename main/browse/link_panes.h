// The three link panes of the main window: "Classes" (kind 0), "Instances"
// (kind 1) and "Links" (kind 2), each rebuilt from the link records of the
// main window's m_currentTopic whenever a topic is shown. A pane keeps one
// row per label, spacer, topic button and New button of the fill, but
// windows only for the rows in view and the row on either side of them:
// as the pane scrolls, and at the next fill, those windows are given other
// rows, so that a thousand links cost what a screenful does. The window
// that has the keyboard focus keeps its row. GUI thread.
#pragma once

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "browse/link_pane_layout.h"
#include "browse/link_pane_plan.h"
#include "shell/connection_background.h"
#include "shell/topic_drag.h"

class BitmapPanel;
class BoutonNode;
class TopicLabel;
class TopicLabelTitle;
class WindowBouton;
class wxMenu;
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

// One row of a link pane: what its window shows, copied from the topic's
// link records at the fill, so that the pane never reads them afterwards.
// Texts are UTF-8; they become the toolkit's strings only in a window.
struct LinkPaneRow {
    LinkPaneItem::Kind kind = LinkPaneItem::Kind::Label;
    // As shown: a label's wrapped text with its count, a button's wrapped
    // name; and its number of lines.
    std::string caption;
    int lines = 1;
    // A label's text before wrapping.
    std::string text;
    // A label's role, or the role the button's topic plays.
    int64_t role_id = 0;
    // A topic button's link: its topic, association, type and type name,
    // and the topic's owner, group and rights.
    int64_t node_id = 0;
    int64_t assoc_id = 0;
    int64_t assoc_type = 0;
    std::string assoc_type_name;
    int64_t owner_id = 0;
    int64_t group_id = 0;
    std::string rights;
};

// One link pane, on a background panel of the pane's colour family.
class WindowBouton : public wxScrolledWindow {
public:
    // The pane paints its background with the family's settings.
    WindowBouton(wxWindow* parent, int kind, const ConnectionFamily& background);
    ~WindowBouton() override;

    // Rebuilds the pane from the topic on display, scrolled to the top; does
    // nothing while start-up is still running. The caller passes the pane's
    // own kind. Labels and buttons are wrapped to the pane's width at this
    // time.
    void FillLinkPane(char kind);

    // The drop action of the pane: true when it refused the drop.
    bool OnTopicDrop(int x, int y, TopicRef topic);

    // The captions of the pane's topic buttons, in order, in view or not.
    std::vector<wxString> ButtonCaptions() const;
    // Scrolls the pane until the topic button of that index (among the
    // pane's topic buttons) is in view, and returns it; null when there is
    // no such button.
    BoutonNode* ScrollToButton(size_t index);

    // The windows the pane holds now, those of the rows in view and next to
    // them, in the order of their rows; each is a child of m_panel.
    std::vector<wxWindow*> m_items;
    // The background: the size of the pane's client area, where it stays
    // while the rows scroll over it.
    BitmapPanel* m_panel = nullptr;
    int m_width = 0;   // client size at the last fill; the wrapping width
    int m_height = 0;
    int m_buttonCount = 0;  // topic buttons of the last fill, in view or not
    int m_paneKind;
    DropTopicTarget_WindowButton* m_dropTarget = nullptr;
    wxString* m_bitmapName;

    // The scroll bar moves the rows: the pane places their windows again
    // instead of moving its background.
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;

private:
    void OnSize(wxSizeEvent& event);
    void OnChildFocus(wxChildFocusEvent& event);

    // The top of the view in the rows' pixels.
    int ViewTop() const;
    void ScrollToRow(size_t row);
    // Gives windows to the rows in view (and to the focused row), taking
    // them from the rows that left the view, places them, and destroys the
    // windows left over.
    void ShowRowsInView();
    // A window for the row: a spare one of its kind, shown with the row,
    // or a new one.
    wxWindow* WindowFor(const LinkPaneRow& row);
    // The row's height as its window would take it.
    int RowHeight(const LinkPaneRow& row, wxWindow* window) const;
    void PlaceRow(wxWindow* window, size_t row, int viewTop, int width);

    std::vector<LinkPaneRow> m_rows;
    LinkPaneLayout m_layout;
    std::vector<size_t> m_itemRows;   // the row of each of m_items
    std::vector<wxWindow*> m_spare;   // windows without a row, to be reused
    bool m_placing = false;           // in ShowRowsInView
    bool m_placeAgain = false;        // the view changed while placing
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

    // Makes the button stand for the row's link, as if built for it.
    void ShowLink(const LinkPaneRow& row);
    // The tool tip of a button of the row's link.
    static wxString ToolTipOf(const LinkPaneRow& row);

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
    void ShowCaption(const wxString& label, const wxString& toolTip);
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

    // Makes the label stand for another group: its text before wrapping,
    // its role, and the caption shown.
    void ShowGroup(std::string text, int64_t roleId, const wxString& caption);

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
