#include "documents/documents_list.h"

#include <wx/wupdlock.h>

#include <wx/bookctrl.h>
#include <wx/dcclient.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/plugin_binding.h"
#include "shell/rights.h"
#include "shell/timestamp.h"

namespace {

// Mode 2 adds the "Inherited from" column to the eight of mode 1.
constexpr int ColumnCount = 9;

int RowRights(const DocumentRecord& row)
{
    return CheckRights(row.user_id, row.group_id, row.rights);
}

// Room beside a column's widest text, as the toolkit leaves when it sizes a
// column to its contents.
constexpr int kColumnMargin = 16;

const wxString& CellText(const DocumentRecord& row, int column)
{
    static const wxString none;
    switch (column) {
    case DocumentColumnName: return row.title;
    case DocumentColumnType: return row.extension;
    case DocumentColumnSize: return row.size_text;
    case DocumentColumnAuthor: return row.owner_name;
    case DocumentColumnCreation: return row.date_cre_text;
    case DocumentColumnLastUpdate: return row.date_last_modif_text;
    case DocumentColumnLockedBy: return row.lock_user_name;
    case DocumentColumnLockedSince: return row.lock_timestamp_text;
    case DocumentColumnInheritedFrom: return row.inherited_from;
    default: return none;
    }
}

wxString Formatted(const wxString& timestamp)
{
    wxString text;
    FormatTimestamp(timestamp.utf8_str(), &text);
    return text;
}

// Selects the first length characters of the label being edited.
void SelectInEditField(wxListCtrl* list, long length)
{
    if (wxTextCtrl* field = list->GetEditControl())
        field->SetSelection(0, length);
}

}  // namespace

wxBEGIN_EVENT_TABLE(DocumentsList, wxListCtrl)
    EVT_LIST_ITEM_ACTIVATED(IdDocumentsList, DocumentsList::OnItemActivated)
    EVT_LIST_COL_CLICK(IdDocumentsList, DocumentsList::OnColumnClick)
    EVT_KEY_DOWN(DocumentsList::OnKeyDown)
    EVT_LIST_END_LABEL_EDIT(IdDocumentsList, DocumentsList::OnEndLabelEdit)
    EVT_LIST_BEGIN_LABEL_EDIT(IdDocumentsList, DocumentsList::OnBeginLabelEdit)
wxEND_EVENT_TABLE()

DocumentsList::DocumentsList(int mode, wxWindow* parent, int id, const wxPoint& position,
                             const wxSize& size, long style)
    : wxListCtrl(parent, id, position, size, style | wxLC_VIRTUAL, wxDefaultValidator, "listCtrl"),
      m_mode(mode)
{
    const int columns = m_mode == DocumentsListMyTopic ? ColumnCount : ColumnCount - 1;
    for (int column = 0; column < columns; ++column) {
        InsertColumn(column, wxString());
        SetColumnWidth(column, 100);
    }
    ApplyColumnTitles();
    if (m_mode == DocumentsListMyTopic)
        AttachDropTarget();
    Bind(wxEVT_LIST_ITEM_SELECTED, &DocumentsList::OnItemSelected, this, IdDocumentsList);
    Bind(wxEVT_LIST_BEGIN_DRAG, &DocumentsList::OnBeginDrag, this);
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &DocumentsList::OnItemRightClick, this);
}

DocumentsList::~DocumentsList() = default;

void DocumentsList::Refill()
{
    // The rows are drawn from m_records (a virtual list), so that a refill
    // costs the same for ten rows and for a thousand.
    wxWindowUpdateLocker frozen(this);
    DeleteAllItems();
    bool lockedBy = false, lockedSince = false, inheritedFrom = false;
    // Rows uploaded together share their dates: each distinct one is
    // formatted once.
    std::unordered_map<wxString, wxString> formatted;
    auto format = [&formatted](const wxString& timestamp) {
        auto [place, added] = formatted.try_emplace(timestamp);
        if (added)
            place->second = Formatted(timestamp);
        return place->second;
    };
    for (DocumentRecord& row : m_records) {
        // Rows formatted before (or changed by check-out) keep their texts.
        if (row.date_cre_text.empty()) {
            row.date_cre_text = format(row.date_cre);
            row.date_last_modif_text = format(row.date_last_modif);
            row.lock_timestamp_text = format(row.lock_timestamp);
        }
        lockedBy = lockedBy || !row.lock_user_name.empty();
        lockedSince = lockedSince || row.lock_timestamp.length() > 1;
        inheritedFrom =
            inheritedFrom || (m_mode == DocumentsListMyTopic && !row.inherited_from.empty());
    }
    SetItemCount(static_cast<long>(m_records.size()));
    Refresh();
    if (!m_records.empty()) {
        for (int column = DocumentColumnName; column <= DocumentColumnLastUpdate; ++column)
            FitColumn(column);
        // A column without any value keeps its width.
        if (lockedBy)
            FitColumn(DocumentColumnLockedBy);
        if (lockedSince)
            FitColumn(DocumentColumnLockedSince);
        if (inheritedFrom)
            FitColumn(DocumentColumnInheritedFrom);
        // Focused as well: the toolkit deselects the current row when
        // another is clicked, and would otherwise keep this one selected.
        SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    CaptionHostPage();
}

void DocumentsList::ApplyColumnTitles()
{
    const wxString titles[] = {_("Name"),     _("Type"),        _("Size"),
                               _("Author"),   _("Creation"),    _("Last update"),
                               _("Locked by"), _("Locked since"), _("Inherited from")};
    for (int column = 0; column < GetColumnCount() && column < ColumnCount; ++column) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        item.SetText(titles[column]);
        SetColumn(column, item);
    }
}

void DocumentsList::CaptionHostPage()
{
    // Both hosts keep their documents page at index 1 of their notebook.
    // dynamic_cast: wxDynamicCast casts before it checks, which is undefined
    // for a host that is not a notebook.
    auto* notebook =
        GetParent() ? dynamic_cast<wxBookCtrlBase*>(GetParent()->GetParent()) : nullptr;
    if (notebook && notebook->GetPageCount() > 1)
        notebook->SetPageText(1, _("Documents") + wxString::Format(" ( %d )", GetItemCount()));
}

wxString DocumentsList::OnGetItemText(long item, long column) const
{
    if (item < 0 || static_cast<size_t>(item) >= m_records.size())
        return wxString();
    return CellText(m_records[static_cast<size_t>(item)], static_cast<int>(column));
}

void DocumentsList::FitColumn(int column)
{
    // Measuring every cell of a thousand rows takes longer than the rest of
    // showing the topic; the widest texts are among the longest ones.
    constexpr size_t kMeasured = 12;
    std::vector<const DocumentRecord*> rows;
    rows.reserve(m_records.size());
    for (const DocumentRecord& row : m_records)
        rows.push_back(&row);
    const auto longer = [column](const DocumentRecord* a, const DocumentRecord* b) {
        return CellText(*a, column).length() > CellText(*b, column).length();
    };
    const size_t measured = std::min(kMeasured, rows.size());
    std::partial_sort(rows.begin(), rows.begin() + static_cast<long>(measured), rows.end(),
                      longer);
    wxClientDC dc(const_cast<DocumentsList*>(this));
    dc.SetFont(GetFont());
    int widest = 0;
    for (size_t i = 0; i < measured; ++i)
        widest = std::max(widest, dc.GetTextExtent(CellText(*rows[i], column)).x);
    SetColumnWidth(column, widest + kColumnMargin);
}

void DocumentsList::SortByText()
{
    if (m_sortColumn != DocumentColumnSize)
        SortDocumentRecords(m_records, m_sortColumn);
}

void DocumentsList::SortBySize()
{
    SortDocumentRecords(m_records, DocumentColumnSize);
}

void DocumentsList::SwapDocumentRows(unsigned i)
{
    std::swap(m_records[i], m_records[i + 1]);
}

char DocumentsList::SelectionRights()
{
    if (g_IsAdmin)
        return 'w';
    char weakest = 'w';
    for (int64_t index : m_selection) {
        const int access = RowRights(m_records[static_cast<size_t>(index)]);
        if (access == AccessNone)
            return '-';
        if (access == AccessRead)
            weakest = 'r';
    }
    return weakest;
}

void DocumentsList::OnColumnClick(wxListEvent& event)
{
    m_sortColumn = event.GetColumn();
    if (m_sortColumn == DocumentColumnSize)
        SortBySize();
    else
        SortByText();
    Refill();
}

void DocumentsList::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == 'A' && event.ControlDown()) {
        for (long item = 0; item < GetItemCount(); ++item)
            SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    } else if (event.GetKeyCode() == WXK_F2) {
        wxCommandEvent rename;
        OnRename(rename);
    } else {
        event.Skip();
    }
}

void DocumentsList::OnItemActivated(wxListEvent& event)
{
    // The activated row alone: other rows may still be selected, the first
    // one by the last refill, and opening them too would surprise.
    const long item = event.GetIndex();
    if (item < 0 || static_cast<size_t>(item) >= m_records.size())
        return;
    // The second press of a double click may be the start of a drag of the
    // row the first one selected: the row opens when the button comes up,
    // unless a drag began meanwhile. Found again by its id then: the list
    // may have changed.
    const int64_t id = m_records[static_cast<size_t>(item)].id;
    const auto open = [this, id] {
        for (size_t row = 0; row < m_records.size(); ++row) {
            if (m_records[row].id != id)
                continue;
            m_selection.assign(1, static_cast<int64_t>(row));
            wxCommandEvent command;
            OnOpen(command);
            return;
        }
    };
    if (!m_rowDrag.HoldOpenUntilRelease(open))
        open();
}

void DocumentsList::OnItemSelected(wxListEvent&)
{
    m_selectedIds.clear();
    for (long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
         item = GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        m_selectedIds.push_back(m_records[static_cast<size_t>(item)].id);
}

void DocumentsList::OnRename(wxCommandEvent&)
{
    m_selection.clear();
    const long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    if (item == -1)
        return;
    const DocumentRecord& row = m_records[static_cast<size_t>(item)];
    if (RowRights(row) != AccessWrite || row.inherited)
        return;
    m_selection.push_back(item);
    const long selected = static_cast<long>(RenameSelectionLength(row));
    m_renameAsked = true;
    wxTextCtrl* const field = EditLabel(item);
    m_renameAsked = false;
    if (field) {
        // Selected now and again after the caret that the edit's start
        // queues, so that the base name wins.
        SelectInEditField(this, selected);
        CallAfter([this, selected] { SelectInEditField(this, selected); });
    }
    m_renaming = true;
}

void DocumentsList::OnBeginLabelEdit(wxListEvent& event)
{
    // A click on a selected search hit starts a drag, not a rename: there
    // the rename is the command's (menu or F2) only.
    if (m_mode == DocumentsListSearchHits && !m_renameAsked) {
        event.Veto();
        return;
    }
    const long item = event.GetIndex();
    if (item >= 0 && static_cast<size_t>(item) < m_records.size()) {
        m_labelBeforeEdit = GetItemText(item);
        m_renamedId = m_records[static_cast<size_t>(item)].id;
        // The field is made after this event: the caret goes to its end
        // once it exists.
        CallAfter([this] {
            if (wxTextCtrl* field = GetEditControl())
                field->SetInsertionPointEnd();
        });
        m_selection.assign(1, item);
    }
    m_renaming = true;
}

void DocumentsList::OnEndLabelEdit(wxListEvent& event)
{
    m_renaming = false;
    // Escape: the control reports the old label, which is nothing to store.
    if (event.IsEditCancelled())
        return;
    // The list may have been refilled during the edit: the row is the one
    // of the document being renamed, wherever it now is.
    size_t index = 0;
    while (index < m_records.size() && m_records[index].id != m_renamedId)
        ++index;
    if (index == m_records.size()) {
        event.Veto();
        return;
    }
    DocumentRecord& row = m_records[index];
    const long item = static_cast<long>(index);
    const wxString label = event.GetLabel();
    if (label.empty() || RowRights(row) != AccessWrite || row.inherited) {
        event.Veto();
        return;
    }
    // The same name is no rename: the document keeps its update date.
    if (label == row.title)
        return;
    std::string date;
    if (store::RenameDocument(row.id, label.utf8_string(), &date, MakeTimestamp) != 0) {
        event.Veto();
        wxMessageBox(_("The document could not be renamed."), _("Error"), wxOK | wxICON_ERROR,
                     this);
        return;
    }
    // The row shows what m_records holds: the control itself keeps no text.
    row.date_last_modif = wxString::FromUTF8(date);
    row.date_last_modif_text = Formatted(row.date_last_modif);
    row.title = label;
    RefreshItem(item);
    FitColumn(DocumentColumnName);
    m_labelBeforeEdit.clear();

    // The topic record stays in step with the list.
    if (!MainWindow())
        return;
    TopicRecord& topic = MainWindow()->ShownTopic();
    for (size_t i = 0; i < topic.doc_ids.size(); ++i) {
        if (topic.doc_ids[i] == row.id) {
            topic.doc_titles[i] = label.utf8_string();
            topic.doc_dates_modified[i] = date;
        }
    }
}
