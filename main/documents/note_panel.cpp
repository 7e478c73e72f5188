#include "documents/note_panel.h"

NotePanel::NotePanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel")
{
}

NotePanel::~NotePanel() = default;

bool NotePanel::ProcessEvent(wxEvent& event) { return wxPanel::ProcessEvent(event); }
