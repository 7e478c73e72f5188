// Editing the note and the properties under the topic's lock.
#include "documents/window_document.h"

void WindowDocument::OnEdit(wxCommandEvent&) {}
void WindowDocument::OnOk(wxCommandEvent&) { SaveEdits(); }
void WindowDocument::OnCancel(wxCommandEvent&) {}
void WindowDocument::OnUnlock(wxCommandEvent&) {}
bool WindowDocument::SaveEdits() { return true; }
