/*
 * Keeps window placements in a vector of fixed records: the main window, the shortcuts window, and
 * LayoutSearchCount search slots from LayoutSearchFirst, with status 1 marking a window open.
 * RecordWindowLayouts writes them; SearchSlotsToRestore reads the open search slots back.
 */
#include "browse/window_layouts.h"

#include <algorithm>

namespace {

void Place(WindowLayout& layout, const WindowRect& rect)
{
    layout.x = rect.x;
    layout.y = rect.y;
    layout.width = rect.width;
    layout.height = rect.height;
}

}  // namespace

void RecordWindowLayouts(std::vector<WindowLayout>& layouts, const WindowRect& mainWindow,
                         const std::optional<WindowRect>& shortcutsWindow,
                         const std::vector<std::optional<WindowRect>>& searchSlots)
{
    if (layouts.size() < LayoutSlotCount)
        layouts.resize(LayoutSlotCount);
    Place(layouts[LayoutMainFrame], mainWindow);
    // With no shortcuts window, its record stays as it was, status included, while an empty search
    // slot gets status 0.
    if (shortcutsWindow) {
        Place(layouts[LayoutShortcuts], *shortcutsWindow);
        layouts[LayoutShortcuts].status = 1;
    }
    const size_t slots = std::min<size_t>(searchSlots.size(), LayoutSearchCount);
    for (size_t i = 0; i < slots; ++i) {
        WindowLayout& layout = layouts[LayoutSearchFirst + i];
        if (searchSlots[i]) {
            Place(layout, *searchSlots[i]);
            layout.status = 1;
        } else {
            layout.status = 0;
        }
    }
}

// Slot numbers count from LayoutSearchFirst: open records at LayoutSearchFirst and
// LayoutSearchFirst + 2 give {0, 2}.
std::vector<int> SearchSlotsToRestore(const std::vector<WindowLayout>& layouts)
{
    std::vector<int> slots;
    for (int i = 0; i < LayoutSearchCount; ++i) {
        const size_t record = LayoutSearchFirst + i;
        if (record < layouts.size() && layouts[record].status == 1)
            slots.push_back(i);
    }
    return slots;
}
