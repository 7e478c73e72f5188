/*
 * Defines the open-window globals and picks where a new search window goes.
 */
#include "shell/open_windows.h"

wxWindow* g_ShortcutsWindow = nullptr;
wxWindow* g_UsersWindow = nullptr;
wxWindow* g_GroupsWindow = nullptr;

SearchSlot TakeSearchSlot(std::vector<SearchDlgClass*>& windows,
                          const std::vector<WindowLayout>& layouts)
{
    SearchSlot taken;
    size_t slot = 0;
    // Reuses the lowest null entry, so a closed window's slot and its layout record are taken
    // again before the list grows.
    while (slot < windows.size() && windows[slot])
        ++slot;
    if (slot == windows.size())
        windows.push_back(nullptr);
    taken.slot = static_cast<int>(slot);
    taken.position = wxPoint(100, 100);
    // Each of the first ten slots has its record, which quit writes.
    const size_t record = LayoutSearchFirst + slot;
    if (slot < LayoutSearchCount && record < layouts.size()) {
        const WindowLayout& layout = layouts[record];
        // An all-zero record was never saved, so the default position stays.
        if (layout.x != 0 || layout.y != 0 || layout.width != 0 || layout.height != 0)
            taken.position = wxPoint(layout.x, layout.y);
    }
    return taken;
}
