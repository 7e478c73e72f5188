/*
 * Adjusts the window layout records in place. CorrectWindowLayouts clamps every record to the
 * screen, and PlaceUnplacedWindows gives defaults to records whose four fields are all zero. Both
 * first grow the list to LayoutSlotCount, so the fixed slot indexes stay in range.
 */
#include "shell/layout_corrections.h"

namespace {

bool IsUnplaced(const WindowLayout& layout)
{
    return layout.x == 0 && layout.y == 0 && layout.width == 0 && layout.height == 0;
}

}  // namespace

void CorrectWindowLayouts(std::vector<WindowLayout>& layouts, int screenWidth, int screenHeight)
{
    if (layouts.size() < LayoutSlotCount)
        layouts.resize(LayoutSlotCount);
    for (WindowLayout& layout : layouts) {
        if (layout.x < 0)
            layout.x = 20;
        if (layout.y < 0)
            layout.y = 20;
        if (layout.width < 0)
            layout.width = 100;
        if (layout.height < 0)
            layout.height = 100;
        // Checked after the negative fixes: on a screen 1920 wide, an x of 2000 becomes 1870.
        if (layout.x > screenWidth)
            layout.x = screenWidth - 50;
        if (layout.y > screenHeight)
            layout.y = screenHeight - 50;
        if (layout.width > screenWidth)
            layout.width = screenWidth;
        if (layout.height > screenHeight)
            layout.height = screenHeight;
    }
    WindowLayout& main = layouts[LayoutMainFrame];
    // Tested after clamping, which never turns a non-zero field into zero; on 1920 by 1080 this
    // gives (0, 50, 1920, 540), keeping the status.
    if (IsUnplaced(main))
        main = {0, 50, screenWidth, screenHeight / 2, main.status};
}

void PlaceUnplacedWindows(std::vector<WindowLayout>& layouts)
{
    if (layouts.size() < LayoutSlotCount)
        layouts.resize(LayoutSlotCount);
    WindowLayout& shortcuts = layouts[LayoutShortcuts];
    if (IsUnplaced(shortcuts)) {
        shortcuts.x = 50;
        shortcuts.y = 100;
        shortcuts.width = 150;
        shortcuts.height = 200;
    }
    for (int slot : {LayoutAssociation, LayoutUsers, LayoutGroups, LayoutScopeEditor}) {
        WindowLayout& layout = layouts[slot];
        // Only the place is set; the sizes remain 0.
        if (IsUnplaced(layout)) {
            layout.x = 100;
            layout.y = 100;
        }
    }
}
