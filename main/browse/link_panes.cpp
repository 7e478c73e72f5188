/*
 * Runs the link panes as scrolling lists that make windows only for rows near the view.
 * FillLinkPane gets the items from PlanLinkPane and copies them into LinkPaneRow values with
 * wrapped captions. It estimates every row's height by measuring one window per kind and line
 * count, and hands those heights to LinkPaneLayout. On every fill, scroll, resize and focus
 * change, ShowRowsInView then gives windows to the rows meeting the view, one row on either side
 * and the focused row. It reuses spare windows through WindowFor, corrects the estimates from the
 * real sizes and places each window by hand over the background panel. BoutonNode and TopicLabel
 * can be pointed at another row in place of being rebuilt.
 */
#include "browse/link_panes.h"

#include <wx/menuitem.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>

#include <map>

#include "browse/main_frame.h"
#include "shell/shown_text.h"
#include "browse/topic_click.h"
#include "shell/bitmap_panel.h"
#include "shell/connection_background.h"
#include "shell/globals.h"
#include "shell/wrap_text.h"

namespace {

// A name wrapped to the width, as a label shows it.
wxString WrappedName(const std::string& name, int width)
{
    // WrapText writes the wrapped text into its out string; the line count it returns is not
    // needed here.
    std::string wrapped;
    WrapText(TabsAsBlanks(name), &wrapped, width);
    return wxString::FromUTF8(wrapped);
}

// "Create a report" is offered on the class root and on topics that have a
// class, whatever links the topic has.
void EnableReportItem(const TopicRecord& topic)
{
    // The item is left as it is while the main window or its menu item does not exist.
    if (g_MainFrame && g_MainFrame->m_newReportItem)
        g_MainFrame->m_newReportItem->Enable(topic.node_id == NodeIdClassRoot ||
                                             topic.has_superclass);
}

}  // namespace

// ---------------------------------------------------------------------------

namespace {

// Pixels per scroll unit.
constexpr int PixelsPerScrollUnit = 10;

using Kind = LinkPaneItem::Kind;

// The rows of a fill, with their captions wrapped to the width.
std::vector<LinkPaneRow> RowsOf(const LinkPanePlan& plan, int width)
{
    std::vector<LinkPaneRow> rows;
    // Rows are made in item order, so row i is plan item i.
    rows.reserve(plan.items.size());
    for (const LinkPaneItem& item : plan.items) {
        LinkPaneRow& row = rows.emplace_back();
        row.kind = item.kind;
        switch (item.kind) {
        case Kind::Label:
            row.text = item.text;
            row.role_id = item.role_id;
            // The line count is taken before the count is appended, so the suffix never adds a
            // line. A label " Person" with count 7 shows " Person (7)"; a count of 0 shows no
            // number.
            row.lines = WrapText(TabsAsBlanks(item.text), &row.caption, width);
            if (item.count != 0)
                row.caption += " (" + std::to_string(item.count) + ")";
            break;
        case Kind::TopicButton: {
            // item.link points into the topic's chain; everything the button will need is copied
            // now.
            const TopicRecord& link = *item.link;
            row.lines = WrapText(TabsAsBlanks(link.name), &row.caption, width);
            row.role_id = link.role_id;
            row.node_id = link.node_id;
            row.assoc_id = link.assoc_id;
            row.assoc_type = link.assoc_type;
            row.assoc_type_name = link.assoc_type_name;
            row.owner_id = link.user_id;
            row.group_id = link.group_id;
            row.rights = link.rights;
            break;
        }
        case Kind::Spacer:
        case Kind::NewButton:
            break;
        }
    }
    return rows;
}

Kind KindOf(wxWindow* window)
{
    // The order of the tests matters: BoutonNode is a wxButton and must match before it, and
    // TopicLabel must match before the plain panel that every other window is taken for, the
    // spacer.
    if (dynamic_cast<TopicLabel*>(window))
        return Kind::Label;
    if (dynamic_cast<BoutonNode*>(window))
        return Kind::TopicButton;
    if (dynamic_cast<wxButton*>(window))
        return Kind::NewButton;
    return Kind::Spacer;
}

// The border a row keeps around its window, above and below, and on either
// side; and whether the window takes the pane's width or is centred in it.
// The header of the Classes and Instances panes touches its neighbours;
// group labels keep a pixel around them.
struct RowBorder {
    int vertical = 0;
    int side = 0;
    bool expand = true;
};

RowBorder BorderOf(Kind kind, int paneKind)
{
    switch (kind) {
    case Kind::Label:
        return paneKind == LinkPaneLinks ? RowBorder{1, 1, true} : RowBorder{0, 0, true};
    case Kind::Spacer:
        return {0, 0, false};
    case Kind::TopicButton:
        return {1, 0, true};
    case Kind::NewButton:
        return {5, 0, false};
    }
    // Reached only for a value outside the enumerators: no border.
    return {};
}

}  // namespace

WindowBouton::WindowBouton(wxWindow* parent, int kind, const ConnectionFamily& background)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(130, -1), wxVSCROLL, "panel"),
      m_paneKind(kind),
      m_bitmapName(background.image)
{
    // Rows are children of this panel, drawn over it, and placed in client coordinates.
    m_panel = new BitmapPanel(this, wxID_ANY, background.image, background.red, background.green,
                              background.blue);
    // Each vertical scroll unit is 10 pixels, so ViewTop is the scroll position times 10.
    SetScrollRate(0, PixelsPerScrollUnit);
    m_dropTarget = new DropTopicTarget_WindowButton(this, TopicRef());
    SetDropTarget(m_dropTarget);
    Bind(wxEVT_SIZE, &WindowBouton::OnSize, this);
    Bind(wxEVT_CHILD_FOCUS, &WindowBouton::OnChildFocus, this);
}

// The toolkit destroys the child windows and the drop target.
WindowBouton::~WindowBouton() = default;

// Labels are wrapped at fill time; a resize waits for the next fill. The
// background takes the new size, and rows come into view or leave it.
void WindowBouton::OnSize(wxSizeEvent&)
{
    // The line widths do not change here; only the heights and which rows are in view do.
    m_panel->SetSize(GetClientSize());
    AdjustScrollbars();
    ShowRowsInView();
}

void WindowBouton::ScrollWindow(int, int, const wxRect*) { ShowRowsInView(); }

// The scroll helper reads its position after it has called ScrollWindow;
// the scroll bar has it already.
int WindowBouton::ViewTop() const { return GetScrollPos(wxVERTICAL) * PixelsPerScrollUnit; }

// A row that takes the focus, by the keyboard or a click, comes into view
// whole.
void WindowBouton::OnChildFocus(wxChildFocusEvent& event)
{
    // Skip lets the default handling of the focus event run as well.
    event.Skip();
    const wxWindow* focus = wxWindow::FindFocus();
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == focus)
            ScrollToRow(m_itemRows[i]);
}

void WindowBouton::ScrollToRow(size_t row)
{
    // A row index past the end is ignored.
    if (row >= m_layout.Rows())
        return;
    const int top = m_layout.Top(row);
    const int bottom = top + m_layout.Height(row);
    const int viewTop = ViewTop();
    const int viewHeight = GetClientSize().y;
    // Scrolling up rounds down: a top of 47 scrolls to unit 4, a view top of 40. Scrolling down
    // rounds up: bottom 235 in a 200-pixel view gives (35 + 9) / 10 = 4, so the view ends at 240.
    // A row taller than the view ends with its bottom shown.
    if (top < viewTop)
        Scroll(-1, top / PixelsPerScrollUnit);
    else if (bottom > viewTop + viewHeight)
        Scroll(-1, (bottom - viewHeight + PixelsPerScrollUnit - 1) / PixelsPerScrollUnit);
}

std::vector<wxString> WindowBouton::ButtonCaptions() const
{
    std::vector<wxString> captions;
    for (const LinkPaneRow& row : m_rows)
        if (row.kind == Kind::TopicButton)
            captions.push_back(wxString::FromUTF8(row.caption));
    return captions;
}

BoutonNode* WindowBouton::ScrollToButton(size_t index)
{
    size_t row = 0;
    // buttons counts the topic buttons passed, so index 0 stops at the first button row; when
    // there are fewer buttons, row ends at m_rows.size().
    for (size_t buttons = 0; row < m_rows.size(); ++row)
        if (m_rows[row].kind == Kind::TopicButton && buttons++ == index)
            break;
    if (row == m_rows.size())
        return nullptr;
    ScrollToRow(row);
    // The row has a window only if it is among the rows placed after the scroll; otherwise the
    // result is null.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_itemRows[i] == row)
            return dynamic_cast<BoutonNode*>(m_items[i]);
    return nullptr;
}

wxWindow* WindowBouton::WindowFor(const LinkPaneRow& row)
{
    // Searching from the back reuses the most recently spared window of the kind.
    // std::next(it).base() is the forward iterator to the same element, which erase needs.
    for (auto it = m_spare.rbegin(); it != m_spare.rend(); ++it) {
        if (KindOf(*it) != row.kind)
            continue;
        wxWindow* window = *it;
        m_spare.erase(std::next(it).base());
        switch (row.kind) {
        case Kind::Label:
            static_cast<TopicLabel*>(window)->ShowGroup(row.text, row.role_id,
                                                        wxString::FromUTF8(row.caption));
            break;
        case Kind::TopicButton:
            static_cast<BoutonNode*>(window)->ShowLink(row);
            break;
        case Kind::Spacer:
            // A reused spacer gets its one-character height back.
            window->SetMinSize(wxSize(-1, g_DefaultCharHeight));
            break;
        case Kind::NewButton:
            // The language may have changed since the button was made.
            static_cast<wxButton*>(window)->SetLabel(_("New"));
            break;
        }
        // Without this, RowHeight could measure the size cached for the window's previous content.
        window->InvalidateBestSize();
        return window;
    }
    switch (row.kind) {
    case Kind::Label: {
        // The title is first given the plain wrapped text, then ShowGroup replaces it with the
        // caption, which carries the count.
        auto* label = new TopicLabel(m_panel, row.text, row.role_id, true, m_width,
                                     NodeIdDefaultAssocType);
        label->ShowGroup(row.text, row.role_id, wxString::FromUTF8(row.caption));
        return label;
    }
    case Kind::Spacer:
        return new wxPanel(m_panel, wxID_ANY, wxDefaultPosition, wxSize(-1, g_DefaultCharHeight),
                           wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    case Kind::TopicButton:
        return new BoutonNode(row.node_id, row.assoc_id, row.role_id, row.assoc_type, m_panel,
                              wxID_ANY, row.rights, row.owner_id, row.group_id,
                              wxString::FromUTF8(row.caption), BoutonNode::ToolTipOf(row),
                              wxDefaultSize);
    case Kind::NewButton: {
        // The id 103, 104 or 105 follows the pane kind, and so does the handler table: Classes,
        // Instances, Links. A kind outside 0 to 2, or no main window, leaves the button without a
        // handler.
        auto* button = new wxButton(m_panel, IdNewClassTopic + m_paneKind, _("New"),
                                    wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                    "button");
        if (g_MainFrame) {
            static constexpr void (MyFrame::*handlers[])(wxCommandEvent&) = {
                &MyFrame::OnNewClassTopic, &MyFrame::OnNewInstanceTopic,
                &MyFrame::OnNewLinkedTopic};
            if (m_paneKind >= 0 && m_paneKind < 3)
                button->Bind(wxEVT_BUTTON, handlers[m_paneKind], g_MainFrame);
        }
        return button;
    }
    }
    // Only for a kind outside the enumerators.
    return nullptr;
}

int WindowBouton::RowHeight(const LinkPaneRow& row, wxWindow* window) const
{
    // A button with a minimum height of 24 and a border of 1 takes 26 pixels.
    return window->GetEffectiveMinSize().y + 2 * BorderOf(row.kind, m_paneKind).vertical;
}

void WindowBouton::PlaceRow(wxWindow* window, size_t row, int viewTop, int width)
{
    const RowBorder border = BorderOf(m_rows[row].kind, m_paneKind);
    // The layout height includes both borders, and the layout top is turned into client
    // coordinates. A row top of 300 with viewTop 250 and a border of 1 gives y 51.
    const int height = m_layout.Height(row) - 2 * border.vertical;
    const int y = m_layout.Top(row) - viewTop + border.vertical;
    if (border.expand) {
        window->SetSize(border.side, y, width - 2 * border.side, height);
    } else {
        // Rows that do not expand keep their minimum width, centred in the pane.
        const int w = window->GetEffectiveMinSize().x;
        window->SetSize((width - w) / 2, y, w, height);
    }
}

void WindowBouton::ShowRowsInView()
{
    // Scroll, SetVirtualSize and SetSize called from here can come back through OnSize or
    // ScrollWindow. The inner call only asks for another pass of the running call.
    if (m_placing) {
        m_placeAgain = true;
        return;
    }
    m_placing = true;
    // A row whose window is taller or shorter than its estimate moves the
    // rows below it, and with them what is in view: a few passes settle it.
    for (int pass = 1;; ++pass) {
        m_placeAgain = false;
        const wxSize client = GetClientSize();
        const int viewTop = ViewTop();
        // Heights can move the view between passes, so each pass rereads the client size and the
        // view.
        auto [first, last] = m_layout.RowsMeeting(viewTop, viewTop + client.y);
        // One row more on either side, for the keyboard to move to.
        if (first > 0)
            --first;
        last = std::min(last + 1, m_layout.Rows());
        // A focusRow equal to Rows() means no row window has the focus.
        size_t focusRow = m_layout.Rows();
        const wxWindow* focus = wxWindow::FindFocus();
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i] == focus)
                focusRow = m_itemRows[i];
        auto wanted = [&](size_t row) { return (row >= first && row < last) || row == focusRow; };

        // The windows of rows that stay keep them; the others are spare.
        std::vector<std::pair<size_t, wxWindow*>> kept;
        // m_items is in row order, so kept stays sorted by row, which the merge below relies on.
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (wanted(m_itemRows[i]))
                kept.emplace_back(m_itemRows[i], m_items[i]);
            else
                m_spare.push_back(m_items[i]);
        }
        std::vector<size_t> rows;
        // The focused row goes before or after the view's rows, so rows stays ascending.
        if (focusRow < first)
            rows.push_back(focusRow);
        for (size_t row = first; row < last; ++row)
            rows.push_back(row);
        if (focusRow >= last && focusRow < m_layout.Rows())
            rows.push_back(focusRow);

        m_items.clear();
        m_itemRows.clear();
        size_t next = 0;
        for (size_t row : rows) {
            // rows and kept are both ascending, so one forward index finds each row's kept window.
            // Any other row takes a spare, possibly one freed just above.
            while (next < kept.size() && kept[next].first < row)
                ++next;
            wxWindow* window = next < kept.size() && kept[next].first == row
                ? kept[next].second
                : WindowFor(m_rows[row]);
            m_items.push_back(window);
            m_itemRows.push_back(row);
        }

        bool moved = false;
        // Heights measured on the real windows replace the estimates; SetHeight moves the rows
        // below.
        for (size_t i = 0; i < m_items.size(); ++i) {
            const int height = RowHeight(m_rows[m_itemRows[i]], m_items[i]);
            if (height != m_layout.Height(m_itemRows[i])) {
                m_layout.SetHeight(m_itemRows[i], height);
                moved = true;
            }
        }
        if (moved) {
            // A new virtual size can clamp the scroll position and change the view, so the pass
            // restarts before placing. On the fourth pass the windows are placed anyway.
            SetVirtualSize(-1, m_layout.Total());
            if (pass < 4)
                continue;
        }
        for (size_t i = 0; i < m_items.size(); ++i)
            PlaceRow(m_items[i], m_itemRows[i], ViewTop(), client.x);
        // m_placeAgain is set by a call that came back in during this pass, for example through
        // SetSize.
        if (!m_placeAgain || pass >= 4)
            break;
    }
    // No spare outlives this call. The windows that FillLinkPane spares are reused only by the
    // call it makes right after.
    for (wxWindow* window : m_spare)
        window->Destroy();
    m_spare.clear();
    // Keyboard navigation follows the order of the children.
    for (size_t i = 1; i < m_items.size(); ++i)
        if (m_items[i - 1]->GetNextSibling() != m_items[i])
            m_items[i]->MoveAfterInTabOrder(m_items[i - 1]);
    if (!m_items.empty() && m_items.front()->GetPrevSibling())
        m_items.front()->MoveBeforeInTabOrder(m_panel->GetChildren().GetFirst()->GetData());
    m_placing = false;
}

void WindowBouton::FillLinkPane(char kind)
{
    // In these cases the rows of the last fill stay as they are.
    if (g_StartingUp || !g_MainFrame)
        return;
    // The wrapping width is fixed here; later resizes keep these line breaks.
    GetClientSize(&m_width, &m_height);

    TopicRecord& topic = g_MainFrame->m_currentTopic;
    const LinkPanePlan plan = PlanLinkPane(kind, topic);
    // The Classes pane only ever sets has_superclass, never clears it. It must run before
    // EnableReportItem, which reads it.
    if (plan.found_class)
        topic.has_superclass = true;
    EnableReportItem(topic);
    m_rows = RowsOf(plan, m_width);
    m_buttonCount = plan.button_count;

    // Every window of the last fill may show a row of this one, but for the
    // one with the focus: that one goes, as it would have gone had it been
    // built for its link. The rows are measured by their kind and their
    // number of lines, each on a window that then serves a row in view.
    const wxWindow* focus = wxWindow::FindFocus();
    for (wxWindow* window : m_items) {
        // FindFocus only matches a window of m_items itself, not a child of it.
        if (window == focus)
            window->Destroy();
        else
            m_spare.push_back(window);
    }
    m_items.clear();
    m_itemRows.clear();
    // One window is measured per kind and line count. For example, 300 one-line buttons and 20
    // two-line buttons cost two measurements. The measured windows go back to m_spare, so
    // ShowRowsInView reuses them.
    std::map<std::pair<Kind, int>, int> heights;
    std::vector<int> rowHeights;
    rowHeights.reserve(m_rows.size());
    for (const LinkPaneRow& row : m_rows) {
        auto [it, added] = heights.try_emplace({row.kind, row.lines}, 0);
        if (added) {
            wxWindow* window = WindowFor(row);
            it->second = RowHeight(row, window);
            m_spare.push_back(window);
        }
        rowHeights.push_back(it->second);
    }
    m_layout.Assign(std::move(rowHeights));

    // Scroll and SetVirtualSize may call back into ShowRowsInView; with m_placing set, those calls
    // only mark m_placeAgain, which the call below resets on its first pass.
    m_placing = true;  // the rows are shown once, below
    Scroll(-1, 0);
    SetVirtualSize(-1, m_layout.Total());
    m_placing = false;
    ShowRowsInView();
}

// Each concrete pane fixes its kind and takes its colour family from the global settings.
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
    // The members are set first; ShowCaption gives the caption and the tool tip.
    ShowCaption(label, toolTip);
    m_dropTarget = new DropTopicTarget_BoutonNode(this, TopicRef());
    SetDropTarget(m_dropTarget);
    // Only clicks carrying this button's own id reach OnClick.
    Bind(wxEVT_BUTTON, &BoutonNode::OnClick, this, GetId());
    Bind(wxEVT_RIGHT_UP, &BoutonNode::OnContextMenu, this);
    Bind(wxEVT_MENU, &BoutonNode::OnNewAssociation, this, IdLinkNewAssociation);
    Bind(wxEVT_MENU, &BoutonNode::OnModifyAssociation, this, IdLinkModifyAssociation);
    Bind(wxEVT_MENU, &BoutonNode::OnDelete, this, IdLinkDeleteAssociation);
    Bind(wxEVT_MENU, &BoutonNode::OnAddToShortcuts, this, IdLinkAddToShortcuts);
}

BoutonNode::~BoutonNode() = default;

void BoutonNode::ShowLink(const LinkPaneRow& row)
{
    // Refreshes every member the constructor sets, so a reused button acts on the new link.
    m_rights = row.rights;
    m_ownerId = row.owner_id;
    m_groupId = row.group_id;
    m_nodeId = row.node_id;
    m_roleId = row.role_id;
    m_assocType = row.assoc_type;
    m_assocId = row.assoc_id;
    m_label = wxString::FromUTF8(row.caption);
    ShowCaption(m_label, ToolTipOf(row));
}

wxString BoutonNode::ToolTipOf(const LinkPaneRow& row)
{
    // The fixed prefix keeps this from being empty, so every topic button gets a tool tip.
    return "Assoc type :  " + wxString::FromUTF8(row.assoc_type_name);
}

void BoutonNode::ShowCaption(const wxString& label, const wxString& toolTip)
{
    SetLabelText(label);
    // An empty tip removes the tool tip. A new one is made only when the text differs from the
    // current one. SetDelay is global and affects every tool tip.
    if (toolTip.empty()) {
        SetToolTip(nullptr);
        m_toolTip = nullptr;
    } else if (!m_toolTip || m_toolTip->GetTip() != toolTip) {
        m_toolTip = new wxToolTip(toolTip);
        SetToolTip(m_toolTip);
        wxToolTip::SetDelay(2000);
    }
}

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
    // When ConnectionColour gives no colour, the label keeps the default background.
    if (const std::optional<wxColour> colour =
            ConnectionColour(g_LabelsColorRed, g_LabelsColorGreen, g_LabelsColorBlue))
        SetBackgroundColour(*colour);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    m_title = new TopicLabelTitle(this, WrappedName(m_text, wrapWidth), roleId, assocType);
    // The title fills the label, with a 1-pixel border on every side.
    sizer->Add(m_title, wxSizerFlags(1).Expand().Border(wxALL, 1));
    m_dropTarget = new DropTopicTarget_TopicLabel(this, TopicRef());
    SetDropTarget(m_dropTarget);
    // Right clicks on the text reach the title, not the panel, so both are bound.
    if (clickable) {
        Bind(wxEVT_RIGHT_UP, &TopicLabel::OnContextMenu, this);
        m_title->Bind(wxEVT_RIGHT_UP, &TopicLabelTitle::OnContextMenu, m_title);
        Bind(wxEVT_MENU, &TopicLabel::OnNewAssociation, this, IdLabelNewAssociation);
    }
}

TopicLabel::~TopicLabel() = default;

void TopicLabel::ShowGroup(std::string text, int64_t roleId, const wxString& caption)
{
    m_text = std::move(text);
    m_roleId = roleId;
    // The title takes the new role as well. The text changes only when it differs, which spares a
    // new measurement.
    m_title->m_roleId = roleId;
    if (m_title->GetLabelText() != caption) {
        m_title->SetLabelText(caption);
        m_title->InvalidateBestSize();
    }
}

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
    // Each call appends another suffix to the text shown now.
    SetLabelText(GetLabelText() + wxString::Format(" (%d)", count));
}
