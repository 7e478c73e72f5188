// Where the rows of a link pane sit, one under the other: each row's top
// from the heights of the rows above it, and the rows that a band of the
// pane (the part in view) meets. No window: the pane makes windows only for
// the rows in view and places them with this.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

class LinkPaneLayout {
public:
    // Rows of these heights (pixels, none negative), from the top at 0.
    void Assign(std::vector<int> heights);
    // Changes one row's height; the rows below it move.
    void SetHeight(size_t row, int height);

    size_t Rows() const { return m_heights.size(); }
    int Top(size_t row) const { return m_tops[row]; }
    int Height(size_t row) const { return m_heights[row]; }
    // The height of all rows.
    int Total() const { return m_tops.empty() ? 0 : m_tops.back() + m_heights.back(); }

    // The rows [first, last) that overlap the band of pixels [top, bottom);
    // first == last when none does.
    std::pair<size_t, size_t> RowsMeeting(int top, int bottom) const;

private:
    void PlaceFrom(size_t row);

    std::vector<int> m_heights;
    std::vector<int> m_tops;
};
