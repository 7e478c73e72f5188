// The modeless windows that the main window opens once and raises when
// asked again; null while closed. Each window clears its own entry when it
// closes. GUI thread only.
#pragma once

#include <wx/gdicmn.h>

#include <vector>

#include "shell/window_layouts.h"

class SearchDlgClass;
class wxWindow;

extern wxWindow* g_ShortcutsWindow;
extern wxWindow* g_UsersWindow;
extern wxWindow* g_GroupsWindow;

// Where "Find" opens its window: the slot of g_SearchWindows it takes and
// the window's position.
struct SearchSlot {
    int slot = 0;
    wxPoint position;
};

// Takes the first empty slot of the list, appending one when none is free.
// The window opens at (100, 100), or at the slot's layout record while the
// list is shorter than ten slots and that record was ever set.
SearchSlot TakeSearchSlot(std::vector<SearchDlgClass*>& windows,
                          const std::vector<WindowLayout>& layouts);
