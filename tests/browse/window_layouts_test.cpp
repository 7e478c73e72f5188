// The window layout records written at quit and read at the next start.
#include <gtest/gtest.h>

#include "shell/window_layouts.h"

namespace {

// Each record i holds i in all four coordinates and status 1, so a test can tell an untouched
// record, whose coordinates equal its index, from one that was written.
std::vector<WindowLayout> Records()
{
    std::vector<WindowLayout> layouts(LayoutSlotCount);
    for (int i = 0; i < LayoutSlotCount; ++i)
        layouts[i] = {i, i, i, i, 1};
    return layouts;
}

TEST(RecordWindowLayouts, WritesTheOpenWindowsAndClosesTheEmptySlots)
{
    std::vector<WindowLayout> layouts = Records();
    // Status 0 on the main window checks that recording its rectangle leaves the status as it was.
    layouts[LayoutMainFrame].status = 0;
    // Search windows in slots 0 and 2 of three; the shortcuts window closed.
    RecordWindowLayouts(layouts, {10, 20, 800, 600}, std::nullopt,
                        {WindowRect{1, 2, 3, 4}, std::nullopt, WindowRect{5, 6, 7, 8}});
    const WindowLayout main = layouts[LayoutMainFrame];
    EXPECT_EQ((std::vector<int>{main.x, main.y, main.width, main.height, main.status}),
              (std::vector<int>{10, 20, 800, 600, 0}))
        << "the main window's status stays";
    EXPECT_EQ(layouts[LayoutShortcuts].x, 1) << "a closed shortcuts window leaves its record";
    // The search slots start at record 4, so slot 0's x of 1 comes from the first rectangle and
    // not from Records, which gave it 4.
    EXPECT_EQ(layouts[4].x, 1);
    EXPECT_EQ(layouts[4].status, 1);
    EXPECT_EQ(layouts[5].status, 0);
    EXPECT_EQ(layouts[5].x, 5) << "an empty slot keeps its rectangle";
    EXPECT_EQ(layouts[6].width, 7);
    EXPECT_EQ(layouts[6].status, 1);
    for (int i = 7; i <= 13; ++i)
        EXPECT_EQ(layouts[i].status, 1) << "record " << i << " is beyond the slots";
    // Restoring takes the slots whose status is 1: slot 1 was cleared, and slots 3 to 9 keep the
    // status Records gave them.
    EXPECT_EQ(SearchSlotsToRestore(layouts), (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(RecordWindowLayouts, AnOpenShortcutsWindowAndMoreThanTenSearchWindows)
{
    std::vector<WindowLayout> layouts(3);  // fewer records than slots
    std::vector<std::optional<WindowRect>> searches(12, WindowRect{9, 9, 9, 9});
    RecordWindowLayouts(layouts, {}, WindowRect{50, 100, 150, 200}, searches);
    ASSERT_EQ(layouts.size(), static_cast<size_t>(LayoutSlotCount));
    EXPECT_EQ(layouts[LayoutShortcuts].height, 200);
    EXPECT_EQ(layouts[LayoutShortcuts].status, 1);
    // Record 13, the tenth search slot, is written; the eleventh and twelfth rectangles have no
    // slot to go to.
    EXPECT_EQ(layouts[13].status, 1);
    EXPECT_EQ(layouts[LayoutUsers].status, 0) << "the eleventh window has no record";
    EXPECT_EQ(SearchSlotsToRestore(layouts).size(), 10u);
}

}  // namespace
