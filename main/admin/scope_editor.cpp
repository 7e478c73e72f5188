/*
 * Implements the two-list scope editor. Each ListScopes row carries a scope id as its item data.
 * Rows move between the available and assigned lists by the arrow buttons, by activating a row and
 * by dragging, and each of these ends in MoveSelectedScopes or AppendRow. ShowModal fills the
 * lists from the global scope cache and the preset ids. OK builds the assigned set, hands it to
 * the optional store and keeps it as the choice only when the store takes it. Only an editor
 * allowed to modify binds the arrows, OK, the selection and drag handlers and the drop targets.
 * The openers at the end preset the set from the store and pass a store that writes it back and
 * reports a refusal.
 */
#include "admin/scope_editor.h"

#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include <algorithm>

#include "admin/new_topic_dialog.h"
#include "shell/bitmap_panel.h"
#include "shell/globals.h"
#include "shell/link_topics.h"
#include "shell/main_window_seam.h"
#include "shell/plugin_binding.h"
#include "shell/program_images.h"
#include "shell/rights.h"
#include "shell/topic_creation.h"

// Ids are kept as the row's pointer-sized item data, so a wxUIntPtr narrower than 64 bits would
// cut them; the build stops instead.
static_assert(sizeof(wxUIntPtr) >= sizeof(int64_t), "a row's item data holds a whole id");

namespace {

// The default drag runner is a toolkit drop source over the list that allows a move. DoDragDrop
// blocks until the mouse is released and returns the result the target reported.
wxDragResult RunToolkitDrag(ListScopes* source, DragDropScope& data)
{
    wxDropSource drag(data, source);
    return drag.DoDragDrop(wxDrag_AllowMove);
}

// A function-local static is created on first use, so SetScopeDragRunner and OnBeginDrag share one
// instance.
ScopeDragRunner& DragRunner()
{
    static ScopeDragRunner runner = RunToolkitDrag;
    return runner;
}

}  // namespace

void SetScopeDragRunner(ScopeDragRunner runner)
{
    // Calling an empty std::function in OnBeginDrag would throw, so an empty argument puts the
    // toolkit runner back.
    DragRunner() = runner ? std::move(runner) : ScopeDragRunner(RunToolkitDrag);
}

// Built with an empty TopicRef because the owned data object only receives the dropped data and
// names no scope of its own.
DropScopeTarget_Scopedit::DropScopeTarget_Scopedit(ListScopes* list)
    : DropScopeTarget(TopicRef{}), m_list(list)
{
}

DropScopeTarget_Scopedit::~DropScopeTarget_Scopedit() = default;

wxDragResult DropScopeTarget_Scopedit::OnDragOver(wxCoord, wxCoord, wxDragResult suggested)
{
    // A drag from elsewhere passes the suggested result (copy or move) through unchanged.
    return m_list->IsDragSource() ? wxDragNone : suggested;
}

wxDragResult DropScopeTarget_Scopedit::OnData(wxCoord x, wxCoord y, wxDragResult suggested)
{
    // OnData repeats the OnDragOver test, so a drop onto the source list never adds a second row
    // for the dragged scope.
    if (m_list->IsDragSource())
        return wxDragNone;
    // The lambda receives the dropped scope. AddScope ignores the coordinates, so the row always
    // goes to the end of the list.
    return DeliverDrop(suggested, [&](TopicRef scope) { return m_list->AddScope(x, y, scope); });
}

// Escape and row activation are wired statically for both lists. The selection and drag handlers
// are bound at run time, and only when the editor may modify.
wxBEGIN_EVENT_TABLE(ListScopes, wxListCtrl)
    EVT_CHAR(ListScopes::OnChar)
    EVT_LIST_ITEM_ACTIVATED(ScopeAvailableListId, ListScopes::OnActivateAvailable)
    EVT_LIST_ITEM_ACTIVATED(ScopeAssignedListId, ListScopes::OnActivateAssigned)
wxEND_EVENT_TABLE()

ListScopes::ListScopes(ScopeditWindow* editor, wxWindow* parent, int id, const wxString& title)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxBORDER_SUNKEN),
      m_editor(editor)
{
    // One report column, 196 pixels wide, holds the scope name.
    InsertColumn(0, title, wxLIST_FORMAT_LEFT, 196);
}

ListScopes::~ListScopes() = default;

bool ListScopes::AddScope(int, int, TopicRef ref)
{
    // No duplicate check is made, so a dropped scope is appended as given. The false result tells
    // the drop code that nothing was refused.
    AppendRow(ref.name, ref.id);
    return false;
}

void ListScopes::AppendRow(const wxString& name, int64_t id)
{
    // Inserting at the current count appends the row, and the returned index is where the id goes.
    const long row = InsertItem(GetItemCount(), name);
    // The id value itself is the item data, not a pointer, so deleting the row frees nothing.
    SetItemPtrData(row, static_cast<wxUIntPtr>(id));
}

// Casting back from the item data recovers the full 64-bit id, negative ids included, because the
// item data is at least as wide (see the static_assert).
int64_t ListScopes::RowId(long row) const { return static_cast<int64_t>(GetItemData(row)); }

// Reads the list top to bottom into parallel vectors and converts the names to UTF-8 so they
// compare with the cache's strings.
ScopeSet ListScopes::Rows() const
{
    ScopeSet rows;
    const long count = GetItemCount();
    rows.ids.reserve(static_cast<size_t>(count));
    rows.names.reserve(static_cast<size_t>(count));
    for (long row = 0; row < count; ++row) {
        rows.ids.push_back(RowId(row));
        rows.names.push_back(GetItemText(row).utf8_string());
    }
    return rows;
}

void ListScopes::SelectRow(long row)
{
    // Using the same value as state and mask selects and focuses this row without clearing the
    // selection of other rows.
    const long both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    SetItemState(row, both, both);
    EnsureVisible(row);
}

void ListScopes::OnChar(wxKeyEvent& event)
{
    // Escape force-closes the whole editor. Skip lets every other key reach the list's own
    // handling.
    if (event.GetKeyCode() == WXK_ESCAPE)
        m_editor->Close(true);
    else
        event.Skip();
}

void ListScopes::OnActivateAvailable(wxListEvent&)
{
    // Activating one row (double-click or Enter) moves every selected row, not only the activated
    // one.
    m_editor->MoveSelectedScopes(m_editor->m_availableList, m_editor->m_assignedList);
}

void ListScopes::OnActivateAssigned(wxListEvent&)
{
    m_editor->MoveSelectedScopes(m_editor->m_assignedList, m_editor->m_availableList);
}

void ListScopes::OnItemSelected(wxListEvent& event)
{
    // An index outside the list is ignored, and the previously remembered selection stays.
    const long row = event.GetIndex();
    if (row < 0 || row >= GetItemCount())
        return;
    m_selected.id = RowId(row);
    m_selected.name = GetItemText(row);
}

void ListScopes::OnBeginDrag(wxListEvent& event)
{
    // The event's row is preferred. When it is out of range, the last selected scope is used and
    // its row is found by id; FindItem from -1 searches from the top, so the first row with that
    // id is taken.
    long row = event.GetIndex();
    TopicRef scope = m_selected;
    if (row >= 0 && row < GetItemCount())
        scope = TopicRef{RowId(row), GetItemText(row), 0, 0};
    else
        row = FindItem(-1, static_cast<wxUIntPtr>(scope.id));
    // If neither the event's row nor a row holding the remembered id exists, there is nothing to
    // drag.
    if (row < 0)
        return;
    DragDropScope data(scope);
    // m_dragging stays set for the whole blocking drag, so this list's own drop target refuses the
    // drop. It is cleared before the row is deleted.
    m_dragging = true;
    const wxDragResult result = DragRunner()(this, data);
    m_dragging = false;
    // Only the dragged row leaves: another row of the same scope stays.
    if ((result == wxDragCopy || result == wxDragMove) && row < GetItemCount() &&
        RowId(row) == scope.id)
        DeleteItem(row);
}

// Delegates to the other constructor. The editor may modify only when CheckRights gives write
// access for the owner, group and rights, and a null rights string is read as empty.
ScopeditWindow::ScopeditWindow(wxWindow* parent, const wxString& title, const wxPoint& pos,
                               const wxSize& size, int64_t ownerId, int64_t groupId,
                               const char* rights)
    : ScopeditWindow(parent, title, pos, size, ownerId, groupId, rights,
                     CheckRights(ownerId, groupId, rights ? rights : "") == AccessWrite)
{
}

ScopeditWindow::ScopeditWindow(wxWindow* parent, const wxString& title, const wxPoint& pos,
                               const wxSize& size, int64_t ownerId, int64_t groupId,
                               const char* rights, bool mayModify)
    : wxDialog(parent, wxID_ANY, title, pos, size, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
               "dialog"),
      m_ownerId(ownerId),
      m_groupId(groupId),
      m_rights(rights ? rights : ""),
      m_mayModify(mayModify),
      m_escapeKey(this, [this](wxKeyEvent& event) { OnHotKey(event); })
{
    // The controls live on a background panel that fills the dialog. The panel's vertical sizer
    // holds the row of lists above the row of buttons.
    auto* topSizer = new wxBoxSizer(wxVERTICAL);
    m_panel = NewDefaultBackgroundPanel(this);
    topSizer->Add(m_panel, 1, wxEXPAND);
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);

    auto* listsRow = new wxBoxSizer(wxHORIZONTAL);
    m_availableList = new ListScopes(this, m_panel, ScopeAvailableListId, _("Available Scopes"));
    m_assignedList = new ListScopes(this, m_panel, ScopeAssignedListId, _("Assigned Scopes"));
    auto* arrows = new wxBoxSizer(wxVERTICAL);
    // These ids are what the modify-only Bind calls route to OnAssign and OnRemove.
    m_forwardButton = new wxBitmapButton(m_panel, ScopeAssignId, ProgramBitmap("forward.png"),
                                         wxDefaultPosition, wxSize(30, -1), wxBU_AUTODRAW);
    m_backButton = new wxBitmapButton(m_panel, ScopeRemoveId, ProgramBitmap("back.png"),
                                      wxDefaultPosition, wxSize(30, -1), wxBU_AUTODRAW);
    arrows->Add(m_forwardButton, 0, wxALL, 5);
    arrows->Add(m_backButton, 0, wxALL, 5);
    listsRow->Add(m_availableList, 1, wxEXPAND | wxALL, 5);
    listsRow->Add(arrows, 0, wxALIGN_CENTER | wxALL, 5);
    listsRow->Add(m_assignedList, 1, wxEXPAND | wxALL, 5);
    panelSizer->Add(listsRow, 1, wxEXPAND | wxALL, 5);

    m_buttonSizer = new wxBoxSizer(wxHORIZONTAL);
    m_okButton = new wxButton(m_panel, ScopeOkId, _("OK"));
    // Cancel uses wxID_CANCEL, so the dialog's default handling ends the modal loop with
    // wxID_CANCEL without any handler here.
    m_cancelButton = new wxButton(m_panel, wxID_CANCEL, _("Cancel"));
    m_buttonSizer->Add(m_okButton, 1, wxEXPAND | wxALL, 5);
    m_buttonSizer->Add(m_cancelButton, 1, wxEXPAND | wxALL, 5);
    panelSizer->Add(m_buttonSizer, 0, wxEXPAND);

    // Only an editor that may modify gets handlers. A read-only editor never binds OK, the arrows,
    // selection or dragging, so nothing in it can change the set.
    if (m_mayModify) {
        // New Scope is offered only to users allowed to create scopes and to administrators. Its
        // click reaches OnNewScope through the static event table.
        if (g_CanCreateScopes || g_IsAdmin) {
            m_newScopeButton = new wxButton(m_panel, ScopeNewScopeId, _("New Scope"));
            m_buttonSizer->Add(m_newScopeButton, 1, wxEXPAND | wxALL, 5);
        }
        Bind(wxEVT_BUTTON, &ScopeditWindow::OnAssign, this, ScopeAssignId);
        Bind(wxEVT_BUTTON, &ScopeditWindow::OnRemove, this, ScopeRemoveId);
        // OK is bound on the button itself, so its click reaches OnOK directly.
        m_okButton->Bind(wxEVT_BUTTON, &ScopeditWindow::OnOK, this);
        for (ListScopes* list : {m_availableList, m_assignedList}) {
            list->Bind(wxEVT_LIST_ITEM_SELECTED, &ListScopes::OnItemSelected, list);
            list->Bind(wxEVT_LIST_BEGIN_DRAG, &ListScopes::OnBeginDrag, list);
            // The raw pointer is kept in m_dropTarget, while SetDropTarget hands ownership of the
            // target to the list.
            list->m_dropTarget = new DropScopeTarget_Scopedit(list);
            list->SetDropTarget(list->m_dropTarget);
        }
    } else {
        // The controls are disabled rather than removed, so a read-only user still sees the
        // scopes. OK is also hidden, which leaves Cancel as the only way out.
        for (wxWindow* control : std::initializer_list<wxWindow*>{
                 m_availableList, m_assignedList, m_forwardButton, m_backButton, m_okButton})
            control->Disable();
        m_okButton->Hide();
    }

    m_panel->SetSizer(panelSizer);
    SetSizer(topSizer);
    Layout();
}

// The destructor also releases the Escape key, as ShowModal and OnOK do after the modal run.
ScopeditWindow::~ScopeditWindow() { m_escapeKey.Unregister(); }

// Preset only stores the set; the lists are built from it when ShowModal calls FillScopeLists, so
// Preset must come before ShowModal.
void ScopeditWindow::Preset(const ScopeChoice& set)
{
    m_scopeIds = set.ids;
    m_scopeNames = set.names;
}

int ScopeditWindow::ShowModal()
{
    // The Escape key is held only while the editor is modal, and the lists are filled here, after
    // Preset.
    m_escapeKey.Register();
    FillScopeLists();
    // The toolkit centres a modal dialog on its parent when it shows it:
    // the editor opens where its opener placed it.
    const wxPoint placed = GetPosition();
    // CallAfter defers the move until after the toolkit's own placement during the show. Skip
    // keeps the default show handling.
    Bind(wxEVT_SHOW, [this, placed](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown())
            CallAfter([this, placed] { Move(placed); });
    });
    // Blocks until EndModal: 0 from OnOK, or wxID_CANCEL from Cancel or Escape.
    const int result = wxDialog::ShowModal();
    m_escapeKey.Unregister();
    return result;
}

void ScopeditWindow::FillScopeLists()
{
    // PlanScopeRows splits positions in the cache between the two lists by the preset ids. Each
    // row takes its name and id from g_ScopeNames and g_ScopeIds at that position.
    const ScopeRowPlan plan = PlanScopeRows(g_ScopeIds, m_scopeIds);
    auto fill = [](ListScopes* list, const std::vector<size_t>& entries) {
        // Freeze and Thaw bracket the appends, so the list redraws once.
        list->Freeze();
        for (size_t i : entries)
            list->AppendRow(wxString::FromUTF8(g_ScopeNames[i]), g_ScopeIds[i]);
        list->Thaw();
    };
    fill(m_availableList, plan.available);
    fill(m_assignedList, plan.assigned);
    // The focus goes to the available list when it has rows, otherwise to the assigned list. With
    // both lists empty, nothing is selected.
    for (ListScopes* list : {m_availableList, m_assignedList}) {
        if (list->GetItemCount() > 0) {
            list->SetFocus();
            list->SelectRow(0);
            break;
        }
    }
}

void ScopeditWindow::MoveSelectedScopes(ListScopes* from, ListScopes* to)
{
    // The selected rows are collected first, in ascending order, because deleting rows while
    // walking would shift the indexes GetNextItem returns.
    std::vector<long> rows;
    for (long row = from->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = from->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(row);
    // Where the user goes on: the place of the last row moved once the rows
    // above it have left too.
    long place = 0;
    if (!rows.empty()) {
        from->Freeze();
        to->Freeze();
        // Rows are appended to the target in their original order, keeping their names and ids.
        for (long row : rows)
            to->AppendRow(from->GetItemText(row), from->RowId(row));
        // When every row moves, a single DeleteAllItems replaces the row-by-row deletes.
        if (static_cast<long>(rows.size()) == from->GetItemCount()) {
            from->DeleteAllItems();
        } else {
            // Bottom up, so that every index still names its row.
            for (auto row = rows.rbegin(); row != rows.rend(); ++row)
                from->DeleteItem(*row);
        }
        to->Thaw();
        from->Thaw();
        // Example: if rows 2, 5 and 7 moved, place is 7 - 2 = 5, which is where the old row 8 now
        // stands. With nothing selected, place stays 0.
        place = rows.back() - static_cast<long>(rows.size() - 1);
    }
    // An emptied source hands the focus to the target and selects the target's first row.
    if (from->GetItemCount() == 0) {
        to->SetFocus();
        if (to->GetItemCount() > 0)
            to->SelectRow(0);
        return;
    }
    from->SetFocus();
    // The clamp covers rows moved from the bottom. For example, with five rows and rows 3 and 4
    // moved, place is 3 but only three rows remain, so row 2 is selected.
    from->SelectRow(std::min(place, static_cast<long>(from->GetItemCount() - 1)));
}

ScopeSet ScopeditWindow::AssignedScopes() const
{
    // AssignedScopeSet combines the assigned rows with the preset ids and names and with the cache
    // ids.
    return AssignedScopeSet(m_assignedList->Rows(), ScopeSet{m_scopeIds, m_scopeNames},
                            g_ScopeIds);
}

void ScopeditWindow::OnAssign(wxCommandEvent&)
{
    MoveSelectedScopes(m_availableList, m_assignedList);
}

void ScopeditWindow::OnRemove(wxCommandEvent&)
{
    MoveSelectedScopes(m_assignedList, m_availableList);
}

namespace {

// The row of the list named exactly so, or -1.
long RowNamed(const ListScopes* list, const std::string& name)
{
    // Compares the exact UTF-8 bytes, so a different letter case counts as another name. The first
    // match wins.
    const ScopeSet rows = list->Rows();
    const auto it = std::find(rows.names.begin(), rows.names.end(), name);
    return it == rows.names.end() ? -1 : static_cast<long>(it - rows.names.begin());
}

// The row of the list that holds the scope, or -1.
long RowOfScope(const ListScopes* list, int64_t id)
{
    // Finds the first row whose item data holds the id.
    const ScopeSet rows = list->Rows();
    const auto it = std::find(rows.ids.begin(), rows.ids.end(), id);
    return it == rows.ids.end() ? -1 : static_cast<long>(it - rows.ids.begin());
}

void SelectOnly(ListScopes* list, long row)
{
    // Every other selected row is deselected first, so a following move carries only this one row.
    for (long each = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); each != -1;
         each = list->GetNextItem(each, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        list->SetItemState(each, 0, wxLIST_STATE_SELECTED);
    list->SelectRow(row);
}

}  // namespace

void SayScopesNotStored(wxWindow* editor)
{
    // The message box is modal over the editor that asked.
    wxMessageBox(_("The scopes could not be saved !"), _("Error"), wxOK | wxICON_ERROR, editor);
}

// A new scope, made in the repository at once and assigned here; the
// object receives it only through OK.
void ScopeditWindow::OnNewScope(wxCommandEvent&)
{
    // Only a modifying editor that has a main frame window may make a scope.
    if (!MainFrameWindow() || !m_mayModify)
        return;
    wxString name;
    int64_t noteTemplate = 0, classId = 0, role = 0;
    // The dialog starts with the current user as owner, the main group as group and the current
    // scope filter as the only scope. Only the scopes edited in the dialog are passed on below;
    // the topic takes the current user and main group.
    int64_t owner = g_CurrentUserId, group = g_MainGroupId;
    const int64_t filter = CurrentScopeFilter();
    std::vector<int64_t> scopes{filter};
    bool constraints = false;
    {
        DlgNew dialog(_("Scope name : "), &name, wxEmptyString, wxDefaultPosition,
                      wxSize(350, 120), &noteTemplate, &classId, &role, &owner, &group, nullptr,
                      &scopes, &constraints, true);
        // Any non-zero dialog result, or an empty name, abandons the new scope before anything is
        // made.
        if (dialog.ShowModal() != 0 || name.empty())
            return;
    }
    // A scope of either list is assigned from there; nothing is made.
    const auto assignListed = [this](long assignedRow, long availableRow) {
        // An assigned match is only selected. An available match is selected alone and then moved
        // to the assigned list.
        if (assignedRow >= 0) {
            SelectOnly(m_assignedList, assignedRow);
            return true;
        }
        if (availableRow < 0)
            return false;
        SelectOnly(m_availableList, availableRow);
        MoveSelectedScopes(m_availableList, m_assignedList);
        return true;
    };
    // The name is first looked up in both lists exactly as typed. A match assigns that scope, and
    // no topic is made.
    const std::string utf8 = name.utf8_string();
    if (assignListed(RowNamed(m_assignedList, utf8), RowNamed(m_availableList, utf8)))
        return;

    // From here on, the escaped name is used for the store. The user chooses whether to reuse an
    // existing topic of that name or to cancel.
    const std::string escaped = EscapedTopicName(name);
    const ExistingName existing = AskAboutExistingName(
        escaped, _("Do you want to turn the existing topic into a scope ?"), this);
    if (existing == ExistingName::Cancelled)
        return;
    // Reuses or creates a topic owned by the current user and the main group with the rights
    // "wr-". An id of 0 means no topic could be had.
    const CreatedTopic created = CreateTopicNamed(escaped, existing == ExistingName::Reuse,
                                                  g_CurrentUserId, g_MainGroupId, "wr-", 0, 0,
                                                  scopes);
    if (created.id == 0) {
        wxMessageBox(_("The topic could not be created."), _("Error"), wxOK | wxICON_ERROR, this);
        return;
    }
    // Taken by another letter case, a scope the lists hold already.
    if (assignListed(RowOfScope(m_assignedList, created.id),
                     RowOfScope(m_availableList, created.id)))
        return;
    // A topic that exists but cannot be written is not turned into a scope.
    if (!created.writable) {
        wxMessageBox(_("You are not allowed to modify this topic."), _("New Scope"),
                     wxOK | wxICON_ERROR, this);
        return;
    }
    // The link makes the topic an instance of the scope class, with the current filter passed
    // along.
    const int64_t link = LinkTopics(NodeIdClassLinkType, NodeIdScopeClass, NodeIdClassRole,
                                    created.id, NodeIdInstanceRole, filter, false);
    // Results 0 and 1 end here without listing the scope; any other value counts as a link made.
    if (link == 0 || link == 1)
        return;
    // Linked under the scope class, the store puts the scope into itself:
    // its own scope is the filter it was made in, none under "Any scope".
    std::vector<int64_t> own;
    if (filter != 0)
        own.push_back(filter);
    // The scope exists all the same: it is assigned and listed.
    if (store::ReplaceTopicScope(own, created.id) != 0)
        SayScopesNotStored(this);
    // The row shows the name as typed, not the escaped one.
    m_assignedList->AppendRow(name, created.id);
    // The new row is selected alone at the bottom, where it was appended.
    SelectOnly(m_assignedList, m_assignedList->GetItemCount() - 1);
    // From the refreshed cache, so that no name is listed twice.
    RefillScopeFilter();
}

void ScopeditWindow::OnOK(wxCommandEvent&)
{
    // The set is built from the rows before the store runs, so a refusal leaves the rows and the
    // preset as they were.
    ScopeChoice set = AssignedScopes();
    if (m_store && !m_store(set, this))
        return;
    // The preset becomes the stored set, so a later AssignedScopes starts from it.
    m_scopeIds = set.ids;
    m_scopeNames = set.names;
    m_choice = std::move(set);
    m_escapeKey.Unregister();
    // 0 is what ShowModal returns after OK, and openers use it to tell OK from Cancel.
    EndModal(0);
}

ScopeditWindow::Store TellingRefusal(std::function<bool(const ScopeChoice&)> store)
{
    // The plain store is moved into the lambda, which lives on inside the editor after this call.
    return [store = std::move(store)](const ScopeChoice& set, wxWindow* editor) {
        if (store(set))
            return true;
        SayScopesNotStored(editor);
        return false;
    };
}

// Forwards to the key holder that was built with this handler in the constructor.
void ScopeditWindow::OnHotKey(wxKeyEvent& event) { m_escapeKey.PassOn(event); }

// The editors.

wxBEGIN_EVENT_TABLE(ScopeditWindow, wxDialog)
    EVT_BUTTON(ScopeNewScopeId, ScopeditWindow::OnNewScope)
wxEND_EVENT_TABLE()

ScopeditTopic::~ScopeditTopic() = default;

// ReadAssociationAccess yields a rights character, and only 'w' makes the editor modifiable.
ScopeditAssoc::ScopeditAssoc(wxWindow* parent, const wxString& title, const wxPoint& pos,
                             const wxSize& size, int64_t assocId, int64_t ownerId,
                             int64_t groupId, const char* rights)
    : ScopeditWindow(parent, title, pos, size, ownerId, groupId, rights,
                     ReadAssociationAccess(assocId) == 'w')
{
}

ScopeditAssoc::~ScopeditAssoc() = default;

ScopeditOcc::~ScopeditOcc() = default;

// The object is not made yet: whoever may make it chooses its scopes.
ScopeditNewTopic::ScopeditNewTopic(wxWindow* parent, const wxString& title, const wxPoint& pos,
                                   const wxSize& size, int64_t ownerId, int64_t groupId,
                                   const char* rights)
    : ScopeditWindow(parent, title, pos, size, ownerId, groupId, rights, true)
{
}

ScopeditNewTopic::~ScopeditNewTopic() = default;

// The editor lives on the stack for the modal run. No store is set, so OK takes the set as it is,
// and Choice is copied into the result before the editor is destroyed.
std::optional<ScopeChoice> ChooseNewTopicScopes(const ScopeChoice& preset, int64_t owner,
                                                int64_t group, const char* rights)
{
    ScopeditNewTopic editor(MainWindowParent(), _("Select New Topic's Scope"),
                            ScopeEditorPosition(false), wxSize(420, 350), owner, group, rights);
    editor.Preset(preset);
    editor.ShowModal();
    return editor.Choice();
}

// The objects of an import are not made yet and have no rights.
ScopeditImport::ScopeditImport(wxWindow* parent, const wxString& title, const wxPoint& pos,
                               const wxSize& size)
    : ScopeditWindow(parent, title, pos, size, 0, 0, "", true)
{
}

ScopeditImport::~ScopeditImport() = default;

// The openers.

wxPoint ScopeEditorPosition(bool centred)
{
    // If the layout table lacks the scope editor's slot, placement is left to the toolkit.
    if (static_cast<size_t>(LayoutScopeEditor) >= g_WindowLayouts.size())
        return wxDefaultPosition;
    const WindowLayout& layout = g_WindowLayouts[LayoutScopeEditor];
    if (centred)
        return wxPoint(layout.x + layout.width / 2, layout.y + layout.height / 2);
    return wxPoint(layout.x, layout.y);
}

namespace {

// Read the scope ids of one stored object; write them (0 on success).
using ScopeLoad = std::function<void(std::vector<int64_t>* ids)>;
using ScopeSave = std::function<int(std::vector<int64_t>* ids)>;

// An object the store holds: its set is read through load, and OK's set
// written through save, a refusal told over the editor. The association
// and the document differ in these two calls alone.
void RunStoredScopeEditor(ScopeditWindow& editor, const ScopeLoad& load, const ScopeSave& save)
{
    // The loaded set carries ids only; its names are left empty.
    std::vector<int64_t> ids;
    load(&ids);
    editor.Preset(ScopeChoice{ids, {}});
    // The store captures save by reference, which holds because ShowModal runs below while save is
    // alive. The ids are copied because save takes a non-const pointer.
    editor.SetStore(TellingRefusal([&save](const ScopeChoice& set) {
        std::vector<int64_t> written = set.ids;
        return save(&written) == 0;
    }));
    // The result is not needed: after OK, the store has already written the set.
    editor.ShowModal();
}

}  // namespace

void OpenAssociationScopeEditor(int64_t assocId)
{
    // Nothing opens without a current topic. Its owner, group and rights are passed on, though the
    // association's own access decides whether it may be modified.
    const TopicRecord* topic = CurrentTopic();
    if (!topic)
        return;
    // A local copy supplies the c_str passed to the constructor.
    const std::string rights = topic->rights;
    ScopeditAssoc editor(MainFrameWindow(), _("Modify Association's Scope"),
                         ScopeEditorPosition(false),
                         wxSize(ScopeEditorWidth, ScopeEditorHeight), assocId, topic->user_id,
                         topic->group_id, rights.c_str());
    RunStoredScopeEditor(
        editor, [assocId](std::vector<int64_t>* ids) { store::GetAssocScope(ids, assocId); },
        [assocId](std::vector<int64_t>* ids) { return store::SaveAssocScope(ids, assocId); });
}

void OpenOccurrenceScopeEditor(int64_t documentId, int64_t ownerId, int64_t groupId,
                               const char* rights)
{
    // The document's owner, group and rights decide modification through CheckRights, via the
    // inherited constructor.
    ScopeditOcc editor(MainFrameWindow(), _("Modify Occurrence's Scope"),
                       ScopeEditorPosition(false), wxSize(ScopeEditorWidth, ScopeEditorHeight),
                       ownerId, groupId, rights);
    RunStoredScopeEditor(
        editor,
        [documentId](std::vector<int64_t>* ids) { store::GetDocScope(ids, documentId); },
        [documentId](std::vector<int64_t>* ids) { return store::SaveDocScope(ids, documentId); });
}
