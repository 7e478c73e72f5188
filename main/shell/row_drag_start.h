// How a drag leaves a report list: from a press on a row once the pointer
// has moved past the toolkit's drag distance, wherever it has gone by then,
// and the open that a double click asks for, held while its press may still
// become a drag. GUI thread.
#pragma once

#include <wx/gdicmn.h>

#include <functional>
#include <optional>

class wxListCtrl;
class wxMouseEvent;

class RowDragStart {
public:
    // Binds to the list's mouse events and hands each on. The list owns
    // this object, so that the bindings never outlive it.
    explicit RowDragStart(wxListCtrl* list);
    RowDragStart(const RowDragStart&) = delete;
    RowDragStart& operator=(const RowDragStart&) = delete;

    // With the button down (the second press of a double click), holds the
    // open until the button comes up, and drops it if a drag begins first;
    // true then. False, holding nothing, with the button up: the caller
    // opens at once.
    bool HoldOpenUntilRelease(std::function<void()> open);
    // A drag began: its press begins no other, and nothing opens when the
    // button comes up.
    void Forget();

private:
    void OnPress(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnRelease(wxMouseEvent& event);

    wxListCtrl* m_list;
    std::optional<wxPoint> m_pressOnRow;  // where the button went down on a row
    std::function<void()> m_openOnRelease;
};
