#include "shell/row_drag_start.h"

#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <cstdlib>
#include <utility>

RowDragStart::RowDragStart(wxListCtrl* list) : m_list(list)
{
    m_list->Bind(wxEVT_LEFT_DOWN, &RowDragStart::OnPress, this);
    m_list->Bind(wxEVT_LEFT_DCLICK, &RowDragStart::OnPress, this);
    m_list->Bind(wxEVT_MOTION, &RowDragStart::OnMotion, this);
    m_list->Bind(wxEVT_LEFT_UP, &RowDragStart::OnRelease, this);
}

bool RowDragStart::HoldOpenUntilRelease(std::function<void()> open)
{
    if (!wxGetMouseState().LeftIsDown())
        return false;
    m_openOnRelease = std::move(open);
    return true;
}

void RowDragStart::Forget()
{
    m_pressOnRow.reset();
    m_openOnRelease = nullptr;
}

void RowDragStart::OnPress(wxMouseEvent& event)
{
    event.Skip();
    m_pressOnRow.reset();
    // The rows' window hands its mouse events on in its own coordinates,
    // those HitTest takes.
    int flags = 0;
    if (m_list->HitTest(event.GetPosition(), flags) != wxNOT_FOUND)
        m_pressOnRow = event.GetPosition();
}

void RowDragStart::OnMotion(wxMouseEvent& event)
{
    // The toolkit begins a drag at the third move only if the pointer is
    // still on a row then: a quick move out of the row, most of all after
    // the press of a double click, would drag nothing and, once released,
    // open the row instead.
    if (!m_pressOnRow || !event.LeftIsDown()) {
        event.Skip();
        return;
    }
    const wxPoint moved = event.GetPosition() - *m_pressOnRow;
    if (std::abs(moved.x) <= wxSystemSettings::GetMetric(wxSYS_DRAG_X, m_list) &&
        std::abs(moved.y) <= wxSystemSettings::GetMetric(wxSYS_DRAG_Y, m_list)) {
        event.Skip();
        return;
    }
    Forget();
    wxListEvent drag(wxEVT_LIST_BEGIN_DRAG, m_list->GetId());
    drag.SetEventObject(m_list);
    m_list->ProcessWindowEvent(drag);
}

void RowDragStart::OnRelease(wxMouseEvent& event)
{
    event.Skip();
    m_pressOnRow.reset();
    if (std::function<void()> open = std::exchange(m_openOnRelease, nullptr))
        open();
}
