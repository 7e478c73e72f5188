/*
 * Keeps window positions in layout slots at fixed indexes. A save overwrites the main, shortcuts
 * and search slots; a restore lists the search slots whose status is 1; a closed window stores its
 * rectangle with status 0. A slot whose rectangle is all zero counts as never stored.
 */
#include "shell/window_layouts.h"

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
    // A short list grows to LayoutSlotCount; a longer one keeps its extra slots.
    if (layouts.size() < LayoutSlotCount)
        layouts.resize(LayoutSlotCount);
    Place(layouts[LayoutMainFrame], mainWindow);
    // Without a shortcuts window, its slot, status included, stays as it was.
    if (shortcutsWindow) {
        Place(layouts[LayoutShortcuts], *shortcutsWindow);
        layouts[LayoutShortcuts].status = 1;
    }
    // Search windows beyond LayoutSearchCount are ignored; an empty entry marks its slot closed
    // but keeps the old rectangle.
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

void RecordClosedWindow(std::vector<WindowLayout>& layouts, int slot, const WindowRect& rect)
{
    if (slot < 0)
        return;
    // Grows to slot + 1 or LayoutSlotCount, whichever is larger.
    if (layouts.size() <= static_cast<size_t>(slot))
        layouts.resize(std::max<size_t>(slot + 1, LayoutSlotCount));
    Place(layouts[slot], rect);
    layouts[slot].status = 0;
}

std::optional<WindowRect> StoredWindowRect(const std::vector<WindowLayout>& layouts, int slot)
{
    if (slot < 0 || static_cast<size_t>(slot) >= layouts.size())
        return std::nullopt;
    const WindowLayout& layout = layouts[slot];
    if (layout.x == 0 && layout.y == 0 && layout.width == 0 && layout.height == 0)
        return std::nullopt;
    return WindowRect{layout.x, layout.y, layout.width, layout.height};
}
