#include "browse/link_pane_layout.h"

#include <algorithm>

void LinkPaneLayout::Assign(std::vector<int> heights)
{
    m_heights = std::move(heights);
    m_tops.assign(m_heights.size(), 0);
    PlaceFrom(0);
}

void LinkPaneLayout::SetHeight(size_t row, int height)
{
    m_heights[row] = height;
    PlaceFrom(row + 1);
}

void LinkPaneLayout::PlaceFrom(size_t row)
{
    for (size_t i = std::max<size_t>(row, 1); i < m_tops.size(); ++i)
        m_tops[i] = m_tops[i - 1] + m_heights[i - 1];
}

std::pair<size_t, size_t> LinkPaneLayout::RowsMeeting(int top, int bottom) const
{
    if (bottom <= top)
        return {0, 0};
    // The rows' bottoms rise with their tops: the first row that meets the
    // band is the last one starting at or above its top, unless that one
    // ends there; the rows that meet it end before the first one starting
    // at or below its bottom.
    const auto begin = m_tops.begin();
    size_t first = static_cast<size_t>(std::upper_bound(begin, m_tops.end(), top) - begin);
    if (first > 0 && m_tops[first - 1] + m_heights[first - 1] > top)
        --first;
    const size_t last = static_cast<size_t>(std::lower_bound(begin, m_tops.end(), bottom) - begin);
    return {first, std::max(first, last)};
}
