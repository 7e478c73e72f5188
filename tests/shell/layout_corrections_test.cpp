// Start-up's corrections of the stored window layouts.
#include <gtest/gtest.h>

#include "shell/layout_corrections.h"

namespace {

// Gives the four placement fields in the order the cases list them, so that status can be compared
// separately.
std::vector<int> Values(const WindowLayout& layout)
{
    return {layout.x, layout.y, layout.width, layout.height};
}

TEST(CorrectWindowLayouts, BringsEveryRecordOntoTheScreen)
{
    struct Case {
        const char* what;
        int slot;
        WindowLayout stored;
        std::vector<int> expected;
    };
    // Traced on a 1920 by 1200 screen: a negative place becomes 20 and a negative size 100. A
    // place past the screen is pulled back to 50 short of its edge (1870, 1150). A size larger
    // than the screen is cut to it. An empty main-window record gets full width, y 50 and half the
    // height (600).
    const Case cases[] = {
        {"negative place and size", 2, {-5, -5, -1, -1, 0}, {20, 20, 100, 100}},
        {"beyond the screen", 4, {2000, 1500, 3000, 2000, 1}, {1870, 1150, 1920, 1200}},
        {"inside stays", 1, {10, 10, 300, 200, 1}, {10, 10, 300, 200}},
        {"record 15 too", 15, {-3, 5000, 5000, -2, 0}, {20, 1150, 1920, 100}},
        {"an empty main window record", 0, {0, 0, 0, 0, 1}, {0, 50, 1920, 600}},
    };
    for (const Case& c : cases) {
        std::vector<WindowLayout> layouts(LayoutSlotCount);
        // Slot 0 gets a non-empty record for the cases on other slots; the main-window case
        // overwrites it with its empty one.
        layouts[LayoutMainFrame] = {1, 1, 1, 1, 1};
        layouts[c.slot] = c.stored;
        CorrectWindowLayouts(layouts, 1920, 1200);
        EXPECT_EQ(Values(layouts[c.slot]), c.expected) << c.what;
        // Correction changes only place and size; the status field must come through unchanged.
        EXPECT_EQ(layouts[c.slot].status, c.stored.status) << c.what;
    }
}

TEST(CorrectWindowLayouts, FillsUpAShortListAndPlacesUnplacedWindows)
{
    // Only two records: CorrectWindowLayouts must grow the list to LayoutSlotCount, or the
    // indexing below would run past its end.
    std::vector<WindowLayout> layouts(2);
    layouts[LayoutShortcuts] = {0, 0, 0, 0, 1};
    CorrectWindowLayouts(layouts, 1280, 1024);
    ASSERT_EQ(layouts.size(), static_cast<size_t>(LayoutSlotCount));
    // The padded main record is empty, so it gets the default: width 1280, y 50 and half of 1024.
    EXPECT_EQ(Values(layouts[LayoutMainFrame]), (std::vector<int>{0, 50, 1280, 512}));

    layouts[LayoutScopeEditor] = {20, 20, 0, 0, 0};  // corrected from (-5, -5): not unplaced
    PlaceUnplacedWindows(layouts);
    EXPECT_EQ(Values(layouts[LayoutShortcuts]), (std::vector<int>{50, 100, 150, 200}));
    for (int slot : {LayoutAssociation, LayoutUsers, LayoutGroups})
        EXPECT_EQ(Values(layouts[slot]), (std::vector<int>{100, 100, 0, 0})) << slot;
    EXPECT_EQ(Values(layouts[LayoutScopeEditor]), (std::vector<int>{20, 20, 0, 0}));
    EXPECT_EQ(Values(layouts[4]), (std::vector<int>{0, 0, 0, 0})) << "search windows are not placed";
}

}  // namespace
