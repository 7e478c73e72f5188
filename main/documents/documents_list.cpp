#include "documents/documents_list.h"

#include <wx/bookctrl.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <string>

#include "browse/main_frame.h"
#include "shell/globals.h"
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
    : wxListCtrl(parent, id, position, size, style, wxDefaultValidator, "listCtrl"), m_mode(mode)
{
    const wxString headers[] = {_("Name"),     _("Type"),        _("Size"),
                                _("Author"),   _("Creation"),    _("Last update"),
                                _("Locked by"), _("Locked since"), _("Inherited from")};
    const int columns = m_mode == DocumentsListMyTopic ? ColumnCount : ColumnCount - 1;
    for (int column = 0; column < columns; ++column) {
        InsertColumn(column, headers[column]);
        SetColumnWidth(column, 100);
    }
    if (m_mode == DocumentsListMyTopic)
        AttachDropTarget();
    Bind(wxEVT_LIST_ITEM_SELECTED, &DocumentsList::OnItemSelected, this, IdDocumentsList);
    Bind(wxEVT_LIST_BEGIN_DRAG, &DocumentsList::OnBeginDrag, this);
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &DocumentsList::OnItemRightClick, this);
}

DocumentsList::~DocumentsList() = default;

void DocumentsList::Refill()
{
    DeleteAllItems();
    bool lockedBy = false, lockedSince = false, inheritedFrom = false;
    for (size_t i = 0; i < m_records.size(); ++i) {
        DocumentRecord& row = m_records[i];
        // Rows formatted before (or changed by check-out) keep their texts.
        if (row.date_cre_text.empty()) {
            row.date_cre_text = Formatted(row.date_cre);
            row.date_last_modif_text = Formatted(row.date_last_modif);
            row.lock_timestamp_text = Formatted(row.lock_timestamp);
        }
        const long item = InsertItem(static_cast<long>(i), row.title);
        SetItem(item, DocumentColumnName, row.title);
        SetItem(item, DocumentColumnType, row.extension);
        SetItem(item, DocumentColumnSize, row.size_text);
        SetItem(item, DocumentColumnAuthor, row.owner_name);
        SetItem(item, DocumentColumnCreation, row.date_cre_text);
        SetItem(item, DocumentColumnLastUpdate, row.date_last_modif_text);
        SetItem(item, DocumentColumnLockedBy, row.lock_user_name);
        SetItem(item, DocumentColumnLockedSince, row.lock_timestamp_text);
        if (m_mode == DocumentsListMyTopic)
            SetItem(item, DocumentColumnInheritedFrom, row.inherited_from);
        lockedBy = lockedBy || !row.lock_user_name.empty();
        lockedSince = lockedSince || row.lock_timestamp.length() > 1;
        inheritedFrom =
            inheritedFrom || (m_mode == DocumentsListMyTopic && !row.inherited_from.empty());
    }
    if (GetItemCount() > 0) {
        for (int column = DocumentColumnName; column <= DocumentColumnLastUpdate; ++column)
            SetColumnWidth(column, wxLIST_AUTOSIZE);
        // A column without any value keeps its width.
        if (lockedBy)
            SetColumnWidth(DocumentColumnLockedBy, wxLIST_AUTOSIZE);
        if (lockedSince)
            SetColumnWidth(DocumentColumnLockedSince, wxLIST_AUTOSIZE);
        if (inheritedFrom)
            SetColumnWidth(DocumentColumnInheritedFrom, wxLIST_AUTOSIZE);
        SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    // Both hosts keep their documents page at index 1 of their notebook.
    auto* notebook =
        GetParent() ? wxDynamicCast(GetParent()->GetParent(), wxBookCtrlBase) : nullptr;
    if (notebook && notebook->GetPageCount() > 1)
        notebook->SetPageText(1, _("Documents") + wxString::Format(" ( %d )", GetItemCount()));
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

void DocumentsList::OnItemActivated(wxListEvent&)
{
    m_selection.clear();
    for (long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
         item = GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        m_selection.push_back(item);
    wxCommandEvent open;
    OnOpen(open);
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
    if (EditLabel(item)) {
        // Selected now and again after the caret that the edit's start
        // queues, so that the base name wins.
        SelectInEditField(this, selected);
        CallAfter([this, selected] { SelectInEditField(this, selected); });
    }
    m_renaming = true;
}

void DocumentsList::OnBeginLabelEdit(wxListEvent& event)
{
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
        SetItemText(item, m_labelBeforeEdit);
        event.Veto();
        return;
    }
    std::string date;
    if (store::RenameDocument(row.id, label.utf8_string(), &date, MakeTimestamp) != 0) {
        SetItemText(item, m_labelBeforeEdit);
        event.Veto();
        wxMessageBox(_("The document could not be renamed."), _("Error"), wxOK | wxICON_ERROR,
                     this);
        return;
    }
    SetItemText(item, label);
    // The control would write the name into the row it began the edit on,
    // which a refill may have given to another document.
    if (item != event.GetIndex())
        event.Veto();
    row.date_last_modif = wxString::FromUTF8(date);
    row.date_last_modif_text = Formatted(row.date_last_modif);
    SetItem(item, DocumentColumnLastUpdate, row.date_last_modif_text);
    row.title = label;
    SetColumnWidth(DocumentColumnName, wxLIST_AUTOSIZE);
    m_labelBeforeEdit.clear();

    // The topic record stays in step with the list.
    if (!g_MainFrame)
        return;
    TopicRecord& topic = g_MainFrame->m_currentTopic;
    for (size_t i = 0; i < topic.doc_ids.size(); ++i) {
        if (topic.doc_ids[i] == row.id) {
            topic.doc_titles[i] = label.utf8_string();
            topic.doc_dates_modified[i] = date;
        }
    }
}
