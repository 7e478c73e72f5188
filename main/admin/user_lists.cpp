/*
 * Runs the two user lists of the group window and the wxSecurity drag between them. Each row keeps
 * its user id in the item data, and a row's kept status is nothing but its text colour. A drag
 * starts from the user remembered at selection. After a copy or move result, the source deletes
 * that user's first row, while the target appends the user through AddDroppedUser.
 * MoveSelectedUsers does the same move without a drag, for the button and activation paths.
 */
#include "admin/user_lists.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <vector>

// Ids travel through wxUIntPtr item data, so a narrower type would cut them short.
static_assert(sizeof(wxUIntPtr) >= sizeof(int64_t), "list rows hold the whole user id");

// Kept status is stored only as this colour, so changing it changes which rows IsKeptRow
// recognises.
wxColour MainGroupColour() { return wxTheColourDatabase->Find("RED"); }

const wxDataFormat& SecurityDataFormat()
{
    // Built once on first use, so the drag source and every drop target use this one format
    // object.
    static const wxDataFormat format("wxSecurity");
    return format;
}

DragDropSecurity::DragDropSecurity(TopicRef user)
    : DragDropTopic(std::move(user), SecurityDataFormat())
{
}

DragDropSecurity::~DragDropSecurity() = default;

DropSecurityTarget::DropSecurityTarget(TopicRef user)
    : DropTopicTarget(new DragDropSecurity(std::move(user)))
{
}

DropSecurityTarget::~DropSecurityTarget() = default;

DropSecurityTarget_Security::DropSecurityTarget_Security(ListUsers* owner, TopicRef user)
    : DropSecurityTarget(std::move(user)), m_owner(owner)
{
}

DropSecurityTarget_Security::~DropSecurityTarget_Security() = default;

wxDragResult DropSecurityTarget_Security::OnData(wxCoord x, wxCoord y, wxDragResult suggested)
{
    return DeliverDrop(suggested,
                       [&](const TopicRef& user) { return m_owner->AddDroppedUser(x, y, user); });
}

ListUsers::ListUsers(wxWindow* parent, wxWindowID id, const wxPoint& position,
                     const wxSize& size, long style)
    : wxListCtrl(parent, id, position, size, style, wxDefaultValidator, "listCtrl")
{
    // SetDropTarget passes ownership of the target to the window.
    m_dropTarget = new DropSecurityTarget_Security(this, TopicRef());
    SetDropTarget(m_dropTarget);
    m_runDrag = [this](DragDropSecurity& data) {
        wxDropSource source(data, this);
        // wxDrag_AllowMove lets the target answer with a move, and OnBeginDrag treats a move like
        // a copy.
        return source.DoDragDrop(wxDrag_AllowMove);
    };
}

ListUsers::~ListUsers() = default;

void ListUsers::OnItemSelected(wxListEvent& event)
{
    m_selectedUser.name = event.GetText();
    // Reads back the id that AppendUser stored as item data.
    m_selectedUser.id = static_cast<int64_t>(event.GetData());
}

void ListUsers::OnBeginDrag(wxListEvent&)
{
    const int64_t id = m_selectedUser.id;
    // An id of 0 means no row has been selected yet. A kept row is never dragged.
    if (id <= 0)
        return;
    const long row = FindUser(id);
    if (row >= 0 && IsKeptRow(row))
        return;
    DragDropSecurity data(m_selectedUser);
    const wxDragResult result = m_runDrag(data);
    // None, cancel or error results leave the row in place.
    if (result != wxDragCopy && result != wxDragMove)
        return;
    // The drop may have landed on this very list: the first row of the user
    // is the one the drag started from.
    const long dragged = FindUser(id);
    if (dragged >= 0)
        DeleteItem(dragged);
}

bool ListUsers::AddDroppedUser(wxCoord, wxCoord, const TopicRef& user)
{
    // Ids of 0 or below are refused with true. A taken user is appended, and the call returns
    // false.
    if (user.id <= 0)
        return true;
    AppendUser(user.name, user.id);
    return false;
}

long ListUsers::AppendUser(const wxString& name, int64_t id, bool kept)
{
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_DATA);
    // Inserting at index GetItemCount() appends the row at the end.
    item.SetId(GetItemCount());
    item.SetText(name);
    item.SetData(static_cast<wxUIntPtr>(id));
    const long row = InsertItem(item);
    // Only a successful insert, one with a non-negative row, gets the kept colour.
    if (kept && row >= 0)
        SetItemTextColour(row, MainGroupColour());
    return row;
}

int64_t ListUsers::UserIdAt(long row) const { return static_cast<int64_t>(GetItemData(row)); }

bool ListUsers::IsKeptRow(long row) const
{
    const wxColour colour = GetItemTextColour(row);
    // A row with no valid colour counts as not kept.
    return colour.IsOk() && colour == MainGroupColour();
}

long ListUsers::FindUser(int64_t id) const
{
    const long count = GetItemCount();
    for (long row = 0; row < count; ++row)
        if (UserIdAt(row) == id)
            return row;
    return -1;
}

size_t MoveSelectedUsers(ListUsers* from, ListUsers* to)
{
    struct Row {
        wxString name;
        int64_t id;
        bool kept;
    };
    std::vector<long> moving;
    // Collects the selected rows in ascending order and skips kept ones, so kept rows never move.
    for (long row = from->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = from->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (!from->IsKeptRow(row))
            moving.push_back(row);
    if (moving.empty())
        return 0;

    // Freezing both lists lets the appends and deletions repaint once.
    from->Freeze();
    to->Freeze();
    for (long row : moving)
        to->AppendUser(from->GetItemText(row), from->UserIdAt(row));
    // Deleting rows one by one shifts every row below them; past a few rows
    // the list is filled again with the rows that stay.
    constexpr size_t FewRows = 32;
    if (moving.size() <= FewRows) {
        // Deletes bottom-up so that the remaining indexes in moving stay valid; for example,
        // moving [2, 5] deletes 5 and then 2.
        for (auto row = moving.rbegin(); row != moving.rend(); ++row)
            from->DeleteItem(*row);
    } else {
        std::vector<Row> staying;
        const long count = from->GetItemCount();
        size_t next = 0;
        for (long row = 0; row < count; ++row) {
            // Both moving and row ascend, so next walks through moving in the same single pass.
            if (next < moving.size() && moving[next] == row) {
                ++next;
                continue;
            }
            // Kept status is copied out, because DeleteAllItems discards the rows' colours along
            // with them.
            staying.push_back({from->GetItemText(row), from->UserIdAt(row), from->IsKeptRow(row)});
        }
        from->DeleteAllItems();
        for (const Row& row : staying)
            from->AppendUser(row.name, row.id, row.kept);
    }
    // Thawing in reverse order of freezing repaints both lists with their final contents.
    to->Thaw();
    from->Thaw();
    return moving.size();
}
