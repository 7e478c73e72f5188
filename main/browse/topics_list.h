// The found topics of a search window: a virtual report list whose rows are
// drawn from m_items on demand, sorting by a column, opening a found topic
// in the main window, dragging one out, and the menu that links found
// topics to the topic on display or adds them to the shortcuts. GUI thread.
#pragma once

#include <wx/listctrl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "browse/search_results.h"
#include "shell/row_drag_start.h"
#include "shell/topic_drag.h"

class wxMenu;

// The commands of the list's menu.
inline constexpr int IdTopicsOpen = 2005;
inline constexpr int IdTopicsAddToUpper = 2008;
inline constexpr int IdTopicsAddToSub = 2009;
inline constexpr int IdTopicsAssociate = 2010;
inline constexpr int IdTopicsAddToShortcuts = 2013;

// Runs the drag of one topic out of the list; the toolkit's drop source
// unless replaced (tests replace it: a real drag waits for the mouse).
using TopicDragRunner = std::function<void(wxWindow* source, DragDropTopic& data)>;
void SetTopicDragRunner(TopicDragRunner runner);

class TopicsList : public wxListCtrl {
public:
    TopicsList(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, long style);
    ~TopicsList() override;

    // The scope chosen in the list's window, for drags and shortcuts.
    std::function<int64_t()> m_chosenScope;

    // Shows the rows of m_items again, selects the first and captions the
    // window's topics page (page 0 of the notebook that holds the list's
    // parent) "Topics ( n )".
    void Refill();
    void SortSearchResults(int column);

    // The rows selected now, in row order, into m_selection.
    void CollectSelection();
    // The menu for the rows of m_selection: its items enabled as the
    // selection and the topic on display allow. Null when none is selected.
    std::unique_ptr<wxMenu> BuildContextMenu();

    void OnKeyDown(wxKeyEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnColumnClick(wxListEvent& event);
    void OnItemSelected(wxListEvent& event);
    void OnContextMenu(wxListEvent& event);
    void OnBeginDrag(wxListEvent& event);
    void OnOpenTopic(wxCommandEvent& event);
    void OnAddToShortcuts(wxCommandEvent& event);
    void OnAddToUpperTopics(wxCommandEvent& event);
    void OnAddToSubTopics(wxCommandEvent& event);
    void OnAssociateToCurrent(wxCommandEvent& event);

    wxString OnGetItemText(long item, long column) const override;

    std::vector<long> m_selection;
    TopicRef m_dragTopic;
    // Begins the drag of the selected row from a press on a row, and holds
    // the open of a double click until the button comes up.
    RowDragStart m_rowDrag{this};
    // Mutable: a row's dates are formatted when it is first drawn.
    mutable std::vector<SearchResultItem> m_items;

private:
    // Shows the topic in the main window and records the visit of the topic
    // actually shown.
    void OpenTopic(int64_t topicId);
    // The found topic in the main window: raised when it is the one on
    // display, else opened.
    void ShowFoundTopic(int64_t topicId);
    // Links every selected topic to the topic on display, then shows it again.
    void LinkSelected(int64_t assocType, int64_t currentRole, int64_t foundRole);
    void FitColumn(int column);

    wxDECLARE_EVENT_TABLE();
};
