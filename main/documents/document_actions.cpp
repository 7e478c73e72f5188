// The document actions of the documents list, each the one place where
// they plug into the list. Until they are built, they do nothing.
#include "documents/documents_list.h"

// Opens the rows of m_selection.
void DocumentsList::OnOpen(wxCommandEvent&) {}

// The right-click menu of the rows.
void DocumentsList::OnItemRightClick(wxListEvent&) {}

// Drags the selected documents out of the list.
void DocumentsList::OnBeginDrag(wxListEvent&) {}

// In mode 2: takes documents dropped from other lists.
void DocumentsList::AttachDropTarget() {}

void DocumentsList::OnAddDocument(wxCommandEvent&) {}
void DocumentsList::OnSaveInto(wxCommandEvent&) {}
void DocumentsList::OnEditReport(wxCommandEvent&) {}
void DocumentsList::OnUnlink(wxCommandEvent&) {}
void DocumentsList::OnEditScope(wxCommandEvent&) {}
void DocumentsList::OnInheritable(wxCommandEvent&) {}
void DocumentsList::OnAccessRights(wxCommandEvent&) {}
void DocumentsList::OnProperties(wxCommandEvent&) {}
