/*
 * Shows the found topics as a virtual list: the control holds only a row count, and OnGetItemText
 * reads each cell from m_items when it is drawn. Refill resets that count after m_items changes or
 * is sorted. The selection is not tracked as it changes: each command calls CollectSelection
 * first, then indexes m_items through m_selection. The linking commands act on the main window's
 * topic on display and then show it again.
 */
#include "browse/topics_list.h"

#include <wx/bookctrl.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/wupdlock.h>

#include <algorithm>

#include "browse/history_buttons.h"
#include "browse/main_frame.h"
#include "shell/shown_text.h"
#include "shell/globals.h"
#include "shell/history.h"
#include "shell/link_topics.h"
#include "shell/rights.h"
#include "shell/timestamp.h"

namespace {

// Room beside a column's widest text, as the toolkit leaves when it sizes a
// column to its contents.
constexpr int kColumnMargin = 16;

// The default runner is the toolkit's drop source over data; wxDrag_AllowMove lets the target take
// a move, not only a copy.
void RunToolkitDrag(wxWindow* source, DragDropTopic& data)
{
    wxDropSource drag(data, source);
    drag.DoDragDrop(wxDrag_AllowMove);
}

// The runner is a function-local static, so it is RunToolkitDrag from its first use, and
// SetTopicDragRunner and OnBeginDrag share it through this reference.
TopicDragRunner& DragRunner()
{
    static TopicDragRunner runner = RunToolkitDrag;
    return runner;
}

wxString Formatted(const wxString& timestamp)
{
    wxString text;
    FormatTimestamp(timestamp.utf8_str(), &text);
    return text;
}

void FormatDates(SearchResultItem& item)
{
    // A text that is no timestamp gives a blank, so this runs once per row.
    if (!item.creation.empty())
        return;
    item.creation = Formatted(item.date_cre);
    item.last_update = Formatted(item.date_upd);
}

// The result is a reference, so an unknown column needs a string that outlives the call, the
// static empty one.
const wxString& CellText(const SearchResultItem& item, int column)
{
    static const wxString none;
    switch (column) {
    case SearchColumnTitle: return item.title;
    case SearchColumnAuthor: return item.author;
    case SearchColumnCreation: return item.creation;
    case SearchColumnLastUpdate: return item.last_update;
    default: return none;
    }
}

// The linking commands change the topic on display: they need it to be a
// topic the user may write, and never the orphans holder.
bool ShownTopicTakesLinks()
{
    if (!g_MainFrame || g_CurrentTopicId == NodeIdOrphans)
        return false;
    const TopicRecord& shown = g_MainFrame->m_currentTopic;
    // A shown record whose node_id is 0 takes no links either.
    return shown.node_id != 0 &&
           CheckRights(shown.user_id, shown.group_id, shown.rights) == AccessWrite;
}

}  // namespace

void SetTopicDragRunner(TopicDragRunner runner)
{
    // An empty function puts the toolkit runner back, so a drag always has something to call.
    DragRunner() = runner ? std::move(runner) : TopicDragRunner(RunToolkitDrag);
}

// The activation and column-click entries match only events from window id 1010.
wxBEGIN_EVENT_TABLE(TopicsList, wxListCtrl)
    EVT_KEY_DOWN(TopicsList::OnKeyDown)
    EVT_LIST_ITEM_ACTIVATED(1010, TopicsList::OnItemActivated)
    EVT_LIST_COL_CLICK(1010, TopicsList::OnColumnClick)
wxEND_EVENT_TABLE()

TopicsList::TopicsList(wxWindow* parent, int id, const wxPoint& position, const wxSize& size,
                       long style)
    : wxListCtrl(parent, id, position, size, style | wxLC_VIRTUAL, wxDefaultValidator, "listCtrl")
{
}

TopicsList::~TopicsList() = default;

// An index outside m_items gives an empty cell. Formatting the row's dates here is why m_items is
// mutable in a const method.
wxString TopicsList::OnGetItemText(long item, long column) const
{
    if (item < 0 || static_cast<size_t>(item) >= m_items.size())
        return wxString();
    SearchResultItem& row = m_items[static_cast<size_t>(item)];
    FormatDates(row);
    return CellText(row, static_cast<int>(column));
}

void TopicsList::Refill()
{
    // The lock keeps the list from redrawing between clearing it and setting the new count, until
    // frozen leaves scope.
    wxWindowUpdateLocker frozen(this);
    DeleteAllItems();
    SetItemCount(static_cast<long>(m_items.size()));
    Refresh();
    if (!m_items.empty()) {
        // The dates of the first row stand for every date's width.
        FormatDates(m_items.front());
        for (int column = SearchColumnTitle; column <= SearchColumnLastUpdate; ++column)
            FitColumn(column);
        SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    // The caption goes on page 0 of the list's grandparent only when that window is a notebook; 3
    // rows read "Topics ( 3 )".
    auto* notebook =
        GetParent() ? wxDynamicCast(GetParent()->GetParent(), wxBookCtrlBase) : nullptr;
    if (notebook && notebook->GetPageCount() > 0)
        notebook->SetPageText(0, _("Topics") + wxString::Format(" ( %d )",
                                                                static_cast<int>(m_items.size())));
}

// Refill calls this only with rows present, and the date branch needs that, because it keeps just
// the first row, formatted by Refill. Other columns measure only the kMeasured texts that are
// longest in characters: with 5 rows all 5 are measured, with 1000 only 12. Sorting pointers
// leaves m_items in its order.
void TopicsList::FitColumn(int column)
{
    // Measuring a hundred thousand texts takes longer than showing them; the
    // widest are among the longest.
    constexpr size_t kMeasured = 12;
    std::vector<const SearchResultItem*> rows;
    rows.reserve(m_items.size());
    for (const SearchResultItem& item : m_items)
        rows.push_back(&item);
    const size_t measured = std::min(kMeasured, rows.size());
    if (column == SearchColumnCreation || column == SearchColumnLastUpdate) {
        rows.resize(1);
    } else {
        std::partial_sort(rows.begin(), rows.begin() + static_cast<long>(measured), rows.end(),
                          [column](const SearchResultItem* a, const SearchResultItem* b) {
                              return CellText(*a, column).length() > CellText(*b, column).length();
                          });
        rows.resize(measured);
    }
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    int widest = 0;
    for (const SearchResultItem* row : rows)
        widest = std::max(widest, dc.GetTextExtent(CellText(*row, column)).x);
    // Example: a widest text of 184 pixels gives a column 200 wide.
    SetColumnWidth(column, widest + kColumnMargin);
}

void TopicsList::SortSearchResults(int column)
{
    // This reorders m_items only; the screen changes at the next Refill, which OnColumnClick
    // calls.
    SortSearchResultItems(m_items, column);
}

void TopicsList::OnColumnClick(wxListEvent& event)
{
    SortSearchResults(event.GetColumn());
    Refill();
}

// Indexes past m_items are dropped, so each entry of m_selection indexes m_items until m_items
// changes.
void TopicsList::CollectSelection()
{
    m_selection.clear();
    for (long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
         item = GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (static_cast<size_t>(item) < m_items.size())
            m_selection.push_back(item);
}

void TopicsList::OnItemSelected(wxListEvent& event)
{
    // The selection itself is collected where it is used: walking every row
    // at each selection would make selecting all rows cost their square.
    const long item = event.GetIndex();
    if (item < 0 || static_cast<size_t>(item) >= m_items.size())
        return;
    const SearchResultItem& row = m_items[static_cast<size_t>(item)];
    // The scope is 0 when no m_chosenScope was given.
    m_dragTopic = TopicRef{row.id, row.title, m_chosenScope ? m_chosenScope() : 0, 0};
}

void TopicsList::OnBeginDrag(wxListEvent&)
{
    m_rowDrag.Forget();
    CollectSelection();
    // A drag starts only with exactly one selected row; none or several start nothing.
    if (m_selection.size() != 1)
        return;
    const SearchResultItem& row = m_items[static_cast<size_t>(m_selection.front())];
    m_dragTopic = TopicRef{row.id, row.title, m_chosenScope ? m_chosenScope() : 0, 0};
    DragDropTopic data(m_dragTopic);
    DragRunner()(this, data);
}

void TopicsList::OnKeyDown(wxKeyEvent& event)
{
    // Escape closes the whole top-level window with force, so that window cannot veto the close;
    // other keys are skipped on to the control.
    if (event.GetKeyCode() == 'A' && event.ControlDown()) {
        // Item -1 is every row at once: row by row, a hundred thousand take
        // over a second.
        SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    } else if (event.GetKeyCode() == WXK_ESCAPE) {
        if (wxWindow* window = wxGetTopLevelParent(this))
            window->Close(true);
    } else {
        event.Skip();
    }
}

void TopicsList::OpenTopic(int64_t topicId)
{
    if (!g_MainFrame)
        return;
    // When ShowTopic refuses, no visit is recorded on the back button.
    if (!g_MainFrame->ShowTopic(topicId))
        return;
    // The topic actually shown, which is not the found one after a fallback.
    g_MainFrame->m_backButton->GoToTopic(g_CurrentTopicId,
                                         wxString::FromUTF8(g_MainFrame->m_currentTopic.name));
}

void TopicsList::OnItemActivated(wxListEvent& event)
{
    const long item = event.GetIndex();
    if (!g_MainFrame || item < 0 || static_cast<size_t>(item) >= m_items.size())
        return;
    // The second press of a double click may be the start of a drag: the
    // topic opens when the button comes up, unless a drag began meanwhile.
    const int64_t topic = m_items[static_cast<size_t>(item)].id;
    // A false answer means nothing was held, so the topic opens at once.
    if (!m_rowDrag.HoldOpenUntilRelease([this, topic] { ShowFoundTopic(topic); }))
        ShowFoundTopic(topic);
}

void TopicsList::ShowFoundTopic(int64_t topicId)
{
    if (!g_MainFrame)
        return;
    // The topic already on display is only raised: it is not shown again and no visit is recorded.
    if (topicId == g_CurrentTopicId)
        g_MainFrame->Raise();
    else
        OpenTopic(topicId);
}

// The menu's title is the first selected row's title, cut to 20 characters. Open needs exactly one
// selected row, and the three linking items need ShownTopicTakesLinks. Disabled items are bound to
// nothing.
std::unique_ptr<wxMenu> TopicsList::BuildContextMenu()
{
    CollectSelection();
    if (m_selection.empty())
        return nullptr;
    const wxString& title = m_items[static_cast<size_t>(m_selection.front())].title;
    auto menu = std::make_unique<wxMenu>(MenuItemText(title.Left(20).utf8_string()));
    const bool links = ShownTopicTakesLinks();
    struct Item {
        int id;
        wxString text, help;
        bool enabled;
        void (TopicsList::*command)(wxCommandEvent&);
    };
    const Item items[] = {
        {IdTopicsOpen, _("Open topic"), _("Open the selected topic"), m_selection.size() == 1,
         &TopicsList::OnOpenTopic},
        {IdTopicsAddToShortcuts, _("Add to shortcuts"),
         _("Add the selected topic to the Shortcuts"), true, &TopicsList::OnAddToShortcuts},
        {IdTopicsAddToUpper, _("Add to upper topics"),
         _("Add to the upper topics of the current topic"), links,
         &TopicsList::OnAddToUpperTopics},
        {IdTopicsAddToSub, _("Add to sub-topics"), _("Add to the sub-topics of the current topic"),
         links, &TopicsList::OnAddToSubTopics},
        {IdTopicsAssociate, _("Associate to current topic"),
         _("Associate this topic to the current topic"), links,
         &TopicsList::OnAssociateToCurrent},
    };
    for (const Item& item : items) {
        menu->Append(item.id, item.text, item.help)->Enable(item.enabled);
        if (item.enabled)
            menu->Bind(wxEVT_MENU, item.command, this, item.id);
    }
    return menu;
}

void TopicsList::OnContextMenu(wxListEvent&)
{
    // No selected row gives no menu; the menu is destroyed when PopupMenu returns.
    if (std::unique_ptr<wxMenu> menu = BuildContextMenu())
        PopupMenu(menu.get());
}

void TopicsList::OnOpenTopic(wxCommandEvent&)
{
    CollectSelection();
    if (!m_selection.empty())
        OpenTopic(m_items[static_cast<size_t>(m_selection.front())].id);
}

void TopicsList::LinkSelected(int64_t assocType, int64_t currentRole, int64_t foundRole)
{
    CollectSelection();
    // The topic on display is checked again, since it may differ from the one the menu was built
    // for.
    if (!g_MainFrame || !ShownTopicTakesLinks())
        return;
    // The topic and scope are read once, so every selected row links to the same pair.
    const int64_t current = g_CurrentTopicId;
    const int64_t scope = g_MainFrame->m_scopeFilterId;
    // Refusals are said by LinkTopics itself.
    for (long index : m_selection)
        LinkTopics(assocType, current, currentRole, m_items[static_cast<size_t>(index)].id,
                   foundRole, scope, false);
    g_MainFrame->ShowTopic(current);
}

void TopicsList::OnAddToUpperTopics(wxCommandEvent&)
{
    // The current topic takes the sub-topic role and each found topic the upper role, so the found
    // topics become uppers of the current one; OnAddToSubTopics swaps the roles.
    LinkSelected(NodeIdSubTopicType, NodeIdSubTopicRole, NodeIdUpperTopicRole);
}

void TopicsList::OnAddToSubTopics(wxCommandEvent&)
{
    LinkSelected(NodeIdSubTopicType, NodeIdUpperTopicRole, NodeIdSubTopicRole);
}

void TopicsList::OnAssociateToCurrent(wxCommandEvent&)
{
    LinkSelected(NodeIdDefaultAssocType, NodeIdDefaultRole, NodeIdDefaultRole);
}

void TopicsList::OnAddToShortcuts(wxCommandEvent&)
{
    CollectSelection();
    if (m_selection.empty())
        return;
    const int64_t scope = m_chosenScope ? m_chosenScope() : 0;
    AddShortcutGroup(scope);
    bool stored = true;
    for (long index : m_selection) {
        const SearchResultItem& row = m_items[static_cast<size_t>(index)];
        // AddShortcut is called before the && test, so every row is tried even after a failure.
        // With rows 1 and 3 of 3 stored, stored ends false and only one message is shown.
        stored = AddShortcut(row.id, scope, row.title) && stored;
    }
    if (g_MainFrame)
        g_MainFrame->RebuildShortcutsWindow();
    if (!stored)
        wxMessageBox(_("The shortcuts could not be saved !"), _("Error"), wxOK | wxICON_ERROR,
                     this);
}
