// The window layout records that the quit handler writes and the restore
// handler reads: record 0 the main window, 1 the shortcuts window, 4 to 13
// the search windows by their slot in g_SearchWindows, 14 and 15 the user
// and group windows.
#pragma once

#include <optional>
#include <vector>

#include "lodestore.h"

struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Writes the rectangles of the windows open at quit: the main window's
// (its status unchanged); the shortcuts window's with status 1 when it is
// open (the record is left alone when it is not); and, for each of the
// first ten search slots, the open window's rectangle with status 1, or
// status 0 for an empty slot. Records beyond the slots stay as they were.
void RecordWindowLayouts(std::vector<WindowLayout>& layouts, const WindowRect& mainWindow,
                         const std::optional<WindowRect>& shortcutsWindow,
                         const std::vector<std::optional<WindowRect>>& searchSlots);

// The search slots whose windows were open at the last quit (status 1 in
// records 4 to 13), in ascending order.
std::vector<int> SearchSlotsToRestore(const std::vector<WindowLayout>& layouts);

// Records the rectangle of a window as it closes, with status 0 (it is not
// reopened at the next start); quit stores the records with the others.
void RecordClosedWindow(std::vector<WindowLayout>& layouts, int slot, const WindowRect& rect);

// The rectangle stored in a slot; none when the list has no such slot or the
// slot was never set.
std::optional<WindowRect> StoredWindowRect(const std::vector<WindowLayout>& layouts, int slot);
