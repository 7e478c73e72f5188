// Where the rows of a link pane sit, and which rows a view of it meets.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "browse/link_pane_layout.h"

namespace {

using Rows = std::pair<size_t, size_t>;

TEST(LinkPaneLayoutTest, ABandMeetsTheRowsItOverlaps)
{
    LinkPaneLayout layout;
    layout.Assign({20, 30, 30, 17, 30});  // tops 0, 20, 50, 80, 97; total 127
    EXPECT_EQ(layout.Total(), 127);
    EXPECT_EQ(layout.Top(4), 97);

    const struct {
        int top, bottom;
        Rows rows;
    } cases[] = {
        {0, 20, {0, 1}},      // exactly the first row
        {0, 21, {0, 2}},      // a pixel of the second
        {19, 20, {0, 1}},     // the first row's last pixel
        {20, 50, {1, 2}},
        {55, 90, {2, 4}},
        {-40, 10, {0, 1}},    // above the top
        {100, 400, {4, 5}},   // past the end
        {127, 400, {5, 5}},   // below every row
        {-40, 0, {0, 0}},     // above every row
        {30, 30, {0, 0}},     // an empty band
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout.RowsMeeting(c.top, c.bottom), c.rows) << c.top << ".." << c.bottom;
}

TEST(LinkPaneLayoutTest, ARowThatChangesItsHeightMovesTheRowsBelow)
{
    LinkPaneLayout layout;
    layout.Assign({20, 30, 30});
    layout.SetHeight(1, 45);
    EXPECT_EQ(layout.Top(1), 20);
    EXPECT_EQ(layout.Top(2), 65);
    EXPECT_EQ(layout.Total(), 95);
    EXPECT_EQ(layout.RowsMeeting(60, 70), (Rows{1, 3}));

    layout.Assign({});
    EXPECT_EQ(layout.Total(), 0);
    EXPECT_EQ(layout.RowsMeeting(0, 100), (Rows{0, 0}));
}

}  // namespace
