// Check-out, check-in and release of the documents' locks.
#include "documents/documents_list.h"

void DocumentsList::OnCheckOut(wxCommandEvent&) {}
void DocumentsList::OnCheckIn(wxCommandEvent&) {}
void DocumentsList::ReleaseLocks(wxCommandEvent&) {}
