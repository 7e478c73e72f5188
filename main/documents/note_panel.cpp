#include "documents/note_panel.h"

namespace {

// The command event being offered to a focused control, so that it is not
// offered again when it climbs back from that control to the panel. GUI
// thread; both 0 when nothing is being offered (no event type is 0).
wxEventType g_ForwardedType = 0;
int g_ForwardedId = 0;

}  // namespace

NotePanel::NotePanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel")
{
}

NotePanel::~NotePanel() = default;

bool NotePanel::ProcessEvent(wxEvent& event)
{
    if (!event.IsCommandEvent() || event.GetEventType() == wxEVT_CHILD_FOCUS)
        return wxPanel::ProcessEvent(event);
    if (g_ForwardedType != 0 &&
        (event.GetId() == g_ForwardedId || event.GetEventType() == g_ForwardedType))
        return false;

    wxWindow* focused = FindFocus();
    if (focused && focused != this && IsDescendant(focused)) {
        g_ForwardedType = event.GetEventType();
        g_ForwardedId = event.GetId();
        const bool handled = focused->GetEventHandler()->ProcessEvent(event);
        g_ForwardedType = 0;
        g_ForwardedId = 0;
        if (handled)
            return true;
    }
    return wxPanel::ProcessEvent(event);
}
