// The scope editor: a modal dialog that edits the scope set of one object in
// two lists, "Available Scopes" (the cached scopes the object lacks) and
// "Assigned Scopes", moved across by the arrows, by activating rows and by
// dragging them. Nothing is stored before OK. The opener builds an editor,
// presets the object's set, gives it the store that OK hands the set to (if
// the object exists), runs ShowModal (0 after OK, wxID_CANCEL otherwise),
// then reads Choice and applies it. GUI thread.
#pragma once

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "admin/scope_drag.h"
#include "admin/scope_sets.h"
#include "shell/platform/escape_key.h"

inline constexpr int ScopeAssignId = 1000;
inline constexpr int ScopeRemoveId = 1001;
inline constexpr int ScopeOkId = 1002;
inline constexpr int ScopeNewScopeId = 1004;
inline constexpr int ScopeAvailableListId = 1010;
inline constexpr int ScopeAssignedListId = 1011;

inline constexpr int ScopeEditorWidth = 420;
inline constexpr int ScopeEditorHeight = 350;

class ListScopes;
class ScopeditWindow;

// Runs the drag of one scope out of a list and gives the toolkit's result;
// the toolkit's drop source unless replaced (tests replace it: a real drag
// waits for the mouse). An empty runner puts the toolkit's back.
using ScopeDragRunner = std::function<wxDragResult(ListScopes* source, DragDropScope& data)>;
void SetScopeDragRunner(ScopeDragRunner runner);

// The drop target of one list of the editor.
class DropScopeTarget_Scopedit : public DropScopeTarget {
public:
    explicit DropScopeTarget_Scopedit(ListScopes* list);
    ~DropScopeTarget_Scopedit() override;

    // A drag that began in this list is refused here: its row is already
    // in the list.
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested) override;
    // Appends the dropped scope to the list; data that cannot be had, or
    // that is not this process's, logs "Failed to get drag and drop data"
    // and ends the drop with wxDragNone.
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult suggested) override;

    ListScopes* m_list;
};

// One list of the editor: a row per scope, its name in the one column and
// its full 64-bit id as the row's item data, which moves with the row.
class ListScopes : public wxListCtrl {
public:
    ListScopes(ScopeditWindow* editor, wxWindow* parent, int id, const wxString& title);
    ~ListScopes() override;

    // Appends a row for the scope. Always false: it never refuses a drop.
    bool AddScope(int x, int y, TopicRef ref);
    void AppendRow(const wxString& name, int64_t id);
    int64_t RowId(long row) const;
    // The rows, top to bottom; names in UTF-8.
    ScopeSet Rows() const;
    // Selects the row, gives it the keyboard cursor and shows it.
    void SelectRow(long row);
    // Whether a drag out of this list is running.
    bool IsDragSource() const { return m_dragging; }

    // Escape closes the editor; other keys go on.
    void OnChar(wxKeyEvent& event);
    void OnActivateAvailable(wxListEvent& event);
    void OnActivateAssigned(wxListEvent& event);
    void OnItemSelected(wxListEvent& event);
    void OnBeginDrag(wxListEvent& event);

    TopicRef m_selected;  // the row last selected: id and name
    DropScopeTarget_Scopedit* m_dropTarget = nullptr;  // owned by the list; null when read-only

private:
    ScopeditWindow* m_editor;
    bool m_dragging = false;

    wxDECLARE_EVENT_TABLE();
};

// The set an editor hands back: ids and UTF-8 names.
using ScopeChoice = ScopeSet;

class ScopeditWindow : public wxDialog {
public:
    // The opener's store of the set OK hands it: whether it took it. A
    // refusal is told by the store, over the editor it is given.
    using Store = std::function<bool(const ScopeChoice& set, wxWindow* editor)>;

    // Builds the window. The object's owner, group and rights decide (as
    // CheckRights) whether the user may change anything; otherwise the
    // lists are shown disabled and only Cancel is offered.
    ScopeditWindow(wxWindow* parent, const wxString& title, const wxPoint& pos,
                   const wxSize& size, int64_t ownerId, int64_t groupId, const char* rights);
    // For the editors whose right to modify is decided otherwise.
    ScopeditWindow(wxWindow* parent, const wxString& title, const wxPoint& pos,
                   const wxSize& size, int64_t ownerId, int64_t groupId, const char* rights,
                   bool mayModify);
    ~ScopeditWindow() override;

    // The object's set before the edit; names where known.
    void Preset(const ScopeChoice& set);
    // Without a store, OK takes the set as it is.
    void SetStore(Store store) { m_store = std::move(store); }
    // Holds the Escape key, fills the lists from the preset and runs the
    // modal loop at the place the opener gave.
    int ShowModal() override;
    // The set OK took; nothing after Cancel.
    const std::optional<ScopeChoice>& Choice() const { return m_choice; }

    // Fills the lists from the scope cache and m_scopeIds, and selects the
    // first row of the first list that has one.
    void FillScopeLists();
    // Moves the selected rows of one list to the end of the other, then
    // selects a row where the user goes on: in the source list at the
    // place of the rows moved, or the target's first row when the source
    // is now empty. With nothing selected, only the source's first row is
    // selected.
    void MoveSelectedScopes(ListScopes* from, ListScopes* to);
    // The set that OK stores (see AssignedScopeSet).
    ScopeSet AssignedScopes() const;
    bool MayModify() const { return m_mayModify; }

    void OnAssign(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    // OK: the set goes to the store. Taken, it becomes the object's and the
    // editor ends; refused, the editor stays open as it was.
    void OnOK(wxCommandEvent& event);
    // "New Scope": creates a scope and assigns it.
    void OnNewScope(wxCommandEvent& event);
    // The Escape key while held: releases it and cancels the editor.
    void OnHotKey(wxKeyEvent& event);

    wxBitmapButton* m_forwardButton = nullptr;
    wxBitmapButton* m_backButton = nullptr;
    wxButton* m_okButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxButton* m_newScopeButton = nullptr;  // null unless the user may create scopes here
    ListScopes* m_availableList = nullptr;
    ListScopes* m_assignedList = nullptr;
    wxBoxSizer* m_buttonSizer = nullptr;
    std::vector<int64_t> m_scopeIds;  // the object's scopes: preset, then rebuilt by OK
    std::vector<std::string> m_scopeNames;  // UTF-8, beside m_scopeIds where known
    int64_t m_ownerId = 0;
    int64_t m_groupId = 0;
    std::string m_rights;
    wxWindow* m_panel = nullptr;

private:
    bool m_mayModify = false;
    Store m_store;
    std::optional<ScopeChoice> m_choice;
    EscapeKey m_escapeKey;

    wxDECLARE_EVENT_TABLE();
};

// The editors, by their object. The topic on display, by its rights.
class ScopeditTopic : public ScopeditWindow {
public:
    using ScopeditWindow::ScopeditWindow;
    ~ScopeditTopic() override;
};

// One association. An association has no rights of its own: it may be
// changed in administrator mode, on a single-user connection, or when the
// user may write every member he can read (and none is hidden); the owner,
// group and rights given are not what decides.
class ScopeditAssoc : public ScopeditWindow {
public:
    ScopeditAssoc(wxWindow* parent, const wxString& title, const wxPoint& pos,
                  const wxSize& size, int64_t assocId, int64_t ownerId, int64_t groupId,
                  const char* rights);
    ~ScopeditAssoc() override;
};

// One document, by its rights.
class ScopeditOcc : public ScopeditWindow {
public:
    using ScopeditWindow::ScopeditWindow;
    ~ScopeditOcc() override;
};

// A topic not made yet, and every topic of an XTM import: always editable,
// nothing stored; the opener keeps the set.
class ScopeditNewTopic : public ScopeditWindow {
public:
    ScopeditNewTopic(wxWindow* parent, const wxString& title, const wxPoint& pos,
                     const wxSize& size, int64_t ownerId, int64_t groupId, const char* rights);
    ~ScopeditNewTopic() override;
};

// The scope editor of a topic being made, over the main window, run and
// read; no value when cancelled.
std::optional<ScopeChoice> ChooseNewTopicScopes(const ScopeChoice& preset, int64_t owner,
                                                int64_t group, const char* rights);

class ScopeditImport : public ScopeditWindow {
public:
    ScopeditImport(wxWindow* parent, const wxString& title, const wxPoint& pos,
                   const wxSize& size);
    ~ScopeditImport() override;
};

// Tells the user that the store refused a scope set, over the editor.
void SayScopesNotStored(wxWindow* editor);
// The editor's store out of a plain one: a refusal is told over the editor.
ScopeditWindow::Store TellingRefusal(std::function<bool(const ScopeChoice&)> store);

// Where the editors open: the stored place of the scope editor's layout
// slot, its top-left corner or (centred) that corner plus half its size.
wxPoint ScopeEditorPosition(bool centred);

// The openers of the association and document editors, parented to the
// main window, at the size 420 x 350. Each presets the object's set from
// the store and stores OK's set there.
// "Edit Scope" of the association window.
void OpenAssociationScopeEditor(int64_t assocId);
// The scope action of a documents list: the document of that owner, group
// and rights.
void OpenOccurrenceScopeEditor(int64_t documentId, int64_t ownerId, int64_t groupId,
                               const char* rights);
