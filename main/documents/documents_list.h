// The report list that shows documents: those of the topic on display
// (mode 2, the document window's "Documents" page) or the document hits of
// a search window (mode 1). The host fills m_records and calls Refill; the
// list sorts by column, keeps the selection and renames in place. Row i of
// the control always shows m_records[i]. GUI thread.
#pragma once

#include <wx/listctrl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "documents/document_rows.h"
#include "shell/row_drag_start.h"

class wxMenu;

inline constexpr int DocumentsListMyTopic = 2;
inline constexpr int DocumentsListSearchHits = 1;
// The window id both hosts give the list.
inline constexpr int IdDocumentsList = 1010;

class DocumentsList : public wxListCtrl {
public:
    DocumentsList(int mode, wxWindow* parent, int id, const wxPoint& position, const wxSize& size,
                  long style);
    ~DocumentsList() override;

    // Shows every row again, formats the dates of rows not yet formatted,
    // sizes the columns and captions the host's documents page (page 1 of
    // the notebook that holds the list's parent) "Documents ( n )".
    void Refill();
    // The column titles, in the current language.
    void ApplyColumnTitles();
    // "Documents ( n )" on the host's documents page.
    void CaptionHostPage();
    // Reorder m_records by m_sortColumn; neither redisplays.
    void SortByText();
    void SortBySize();
    void SwapDocumentRows(unsigned i);
    // The weakest access of the user over the rows in m_selection: 'w', 'r'
    // or '-'.
    char SelectionRights();

    void OnColumnClick(wxListEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    // Opens the activated row (the one double-clicked), whatever else is
    // selected.
    void OnItemActivated(wxListEvent& event);
    void OnItemSelected(wxListEvent& event);
    // Starts renaming the focused row in place, when the user may write it
    // and it is the topic's own.
    void OnRename(wxCommandEvent& event);
    // In mode 1 only the Rename command starts an edit: a click on a
    // selected hit is left to dragging.
    void OnBeginLabelEdit(wxListEvent& event);
    // Stores a new name, or puts the old one back when it is empty, the
    // user may not write the row, the row is inherited or gone. The same
    // name stores nothing.
    void OnEndLabelEdit(wxListEvent& event);

    // The document actions: opening the rows of m_selection, the
    // right-click menu, dragging the selected documents out and, in mode 2,
    // the drop target that takes documents in.
    void OnOpen(wxCommandEvent& event);
    void OnItemRightClick(wxListEvent& event);
    // Rebuilds m_selection and m_allInheritable and gives the right-click
    // menu of the selected rows, its commands bound to this list; null when
    // no menu is shown (a rename running, no row, a first row of id 0).
    std::unique_ptr<wxMenu> BuildDocumentMenu();
    // The commands of the right-click menu; each works on m_selection.
    void OnAddDocument(wxCommandEvent& event);
    void OnSaveInto(wxCommandEvent& event);
    void OnEditReport(wxCommandEvent& event);
    void OnUnlink(wxCommandEvent& event);
    void OnEditScope(wxCommandEvent& event);
    void OnInheritable(wxCommandEvent& event);
    void OnAccessRights(wxCommandEvent& event);
    void OnProperties(wxCommandEvent& event);
    // Check-out, check-in and lock release of the selected documents.
    void OnCheckOut(wxCommandEvent& event);
    void OnCheckIn(wxCommandEvent& event);
    void ReleaseLocks(wxCommandEvent& event);
    void OnBeginDrag(wxListEvent& event);
    void AttachDropTarget();

    // The text of a cell, from m_records: the list shows its rows without
    // holding a copy of them.
    wxString OnGetItemText(long item, long column) const override;

    int m_mode;
    std::vector<DocumentRecord> m_records;
    std::vector<int64_t> m_selection;  // row indexes the last command works on
    std::vector<int64_t> m_selectedIds;  // document ids of the selected rows
    wxString m_labelBeforeEdit;
    bool m_renaming = false;
    int64_t m_renamedId = 0;  // the document being renamed
    bool m_renameAsked = false;  // the Rename command is starting the edit
    // Begins the drag of the selected rows from a press on a row, and holds
    // the open of a double click until the button comes up.
    RowDragStart m_rowDrag{this};
    int m_sortColumn = 0;
    bool m_allInheritable = false;

private:
    // Sizes the column to its widest text.
    void FitColumn(int column);

    wxDECLARE_EVENT_TABLE();
};
