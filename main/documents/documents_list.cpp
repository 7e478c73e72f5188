#include "documents/documents_list.h"

wxBEGIN_EVENT_TABLE(DocumentsList, wxListCtrl)
wxEND_EVENT_TABLE()

DocumentsList::DocumentsList(int mode, wxWindow* parent, int id, const wxPoint& position,
                             const wxSize& size, long style)
    : wxListCtrl(parent, id, position, size, style, wxDefaultValidator, "listCtrl"), m_mode(mode)
{
}

DocumentsList::~DocumentsList() = default;

void DocumentsList::Refill() {}
void DocumentsList::SortByText() {}
void DocumentsList::SortBySize() {}
void DocumentsList::SwapDocumentRows(unsigned) {}
char DocumentsList::SelectionRights() { return '-'; }
void DocumentsList::OnColumnClick(wxListEvent&) {}
void DocumentsList::OnKeyDown(wxKeyEvent& event) { event.Skip(); }
void DocumentsList::OnItemActivated(wxListEvent&) {}
void DocumentsList::OnItemSelected(wxListEvent&) {}
void DocumentsList::OnRename(wxCommandEvent&) {}
void DocumentsList::OnBeginLabelEdit(wxListEvent&) {}
void DocumentsList::OnEndLabelEdit(wxListEvent&) {}
