// The note's formatting commands.
#include <wx/event.h>

#include "documents/window_document.h"

// The state of the formatting tools and menu items.
void WindowDocument::OnUpdateFormattingUI(wxUpdateUIEvent& event) { event.Skip(); }
