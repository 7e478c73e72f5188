// The two user lists of the group window, "Available Users" and "Assigned
// Users", and the "wxSecurity" drag that moves a user between them. Users
// also move by the window's arrow buttons and by activating rows
// (MoveSelectedUsers). A row drawn in MainGroupColour() is a member whose
// main group is the group on display: it never leaves its list, whatever
// the way of moving. Nothing else offers or accepts the format. GUI thread.
#pragma once

#include <wx/colour.h>
#include <wx/dnd.h>
#include <wx/listctrl.h>

#include <cstdint>
#include <functional>

#include "shell/topic_drag.h"

// The text colour of the rows that must stay in their list ("RED").
wxColour MainGroupColour();

// The data format registered under the id "wxSecurity".
const wxDataFormat& SecurityDataFormat();

// One dragged user: id and name in a TopicRef, encoded as the "wxTopic"
// payload is, so a payload from another process is refused.
class DragDropSecurity : public DragDropTopic {
public:
    explicit DragDropSecurity(TopicRef user);
    ~DragDropSecurity() override;

    TopicRef GetRef() const { return GetTopic(); }
};

// A drop target of the "wxSecurity" format; it owns its data object.
class DropSecurityTarget : public DropTopicTarget {
public:
    explicit DropSecurityTarget(TopicRef user);
    ~DropSecurityTarget() override;
};

class ListUsers;

// The drop target of one user list: a dropped user is appended to it. Data
// that cannot be had, a foreign payload or an unusable id end the drop with
// wxDragNone, so that the source keeps its row.
class DropSecurityTarget_Security : public DropSecurityTarget {
public:
    DropSecurityTarget_Security(ListUsers* owner, TopicRef user);
    ~DropSecurityTarget_Security() override;

    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult suggested) override;

    ListUsers* m_owner;
};

// A single-column report list of users: row text the name, item data the
// full user id.
class ListUsers : public wxListCtrl {
public:
    ListUsers(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
              long style);
    ~ListUsers() override;

    // Remembers the selected row as the source of the next drag.
    void OnItemSelected(wxListEvent& event);
    // Drags the remembered user, unless his row is a kept one; a drop
    // accepted elsewhere takes the row out of this list.
    void OnBeginDrag(wxListEvent& event);
    // Appends the dropped user at the end; true when it refused him (an id
    // that names no user). The position is not used.
    bool AddDroppedUser(wxCoord x, wxCoord y, const TopicRef& user);

    // Appends a row; kept rows are drawn in MainGroupColour().
    long AppendUser(const wxString& name, int64_t id, bool kept = false);
    int64_t UserIdAt(long row) const;
    bool IsKeptRow(long row) const;
    // The first row of that user, or -1.
    long FindUser(int64_t id) const;

    // Runs the toolkit's drag of the data with moving allowed and gives its
    // result; a test puts a drop of its own in its place.
    std::function<wxDragResult(DragDropSecurity& data)> m_runDrag;

    TopicRef m_selectedUser;  // id 0 until a row is selected
    DropSecurityTarget_Security* m_dropTarget;  // owned by the toolkit
};

// Moves the selected rows of from that are not kept to the end of to, in
// their order, and gives the number moved. Linear in the rows of both
// lists, however many move.
size_t MoveSelectedUsers(ListUsers* from, ListUsers* to);
