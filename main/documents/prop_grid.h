// The "Properties" page of the document window: the topic's property
// categories, its own merged with the inheritable ones of its superclasses,
// as a two-column grid of category rows (green) and entry rows. It is the
// editing copy of m_currentTopic.properties: StoreProperties copies it back
// before anything reads or saves them. GUI thread.
#pragma once

#include <wx/grid.h>

#include <functional>
#include <memory>
#include <vector>

#include "lodestore.h"
#include "shell/property_categories.h"

class wxMenu;

// What the grid asks of the window that holds it, and tells it.
struct PropGridOwner {
    // Whether the topic is being edited: only then does a right click offer
    // the grid's menu.
    std::function<bool()> inEditMode;
    // The user changed the properties; rowsChanged when rows came or went,
    // so that the grid must be read again before it is shown.
    std::function<void(bool rowsChanged)> edited;
};

// Ids of the right-click menu.
inline constexpr int IdPropAddEntry = 2004;
inline constexpr int IdPropDeleteEntry = 2005;
inline constexpr int IdPropAddCategory = 2007;
inline constexpr int IdPropDeleteCategory = 2008;
inline constexpr int IdPropInheritable = 2009;
inline constexpr int IdPropForceValue = 2010;

class PropGrid : public wxGrid {
public:
    PropGrid(wxWindow* parent, int id);
    ~PropGrid() override;

    void SetOwner(PropGridOwner owner);
    // Rebuilds the grid from the topic's properties merged with its
    // inherited ones; ownerWidth sizes the value column, and the grid is
    // editable only inEditMode when the user may write the topic.
    void Fill(TopicRecord& topic, int ownerWidth, bool inEditMode);

    // Rebuilds m_currentTopic.properties from the grid: every category row,
    // and every entry row that is not inherited; the placeholder "(None)"
    // as a value is stored as an empty value.
    void StoreProperties();
    // Turns the text of the named rows red, and tells the user when there
    // are any. Positions count the topic's own entries, as StoreProperties
    // stores them.
    void HighlightDuplicates(std::vector<PropertyPosition> duplicates);

    void OnCellChanged(wxGridEvent& event);
    // In edit mode only: the menu of BuildContextMenu for the clicked row.
    void OnCellRightClick(wxGridEvent& event);
    // The menu for m_clickedRow.
    std::unique_ptr<wxMenu> BuildContextMenu();
    void OnAddEntry(wxCommandEvent& event);
    void OnDeleteEntry(wxCommandEvent& event);
    void OnAddCategory(wxCommandEvent& event);
    void OnDeleteCategory(wxCommandEvent& event);
    void OnToggleInheritable(wxCommandEvent& event);
    void OnForceValue(wxCommandEvent& event);

    // True for a category row (its first cell is pure green).
    bool IsCategoryRow(int row);
    // Whether the window is the text control of the editor of the cell last
    // typed in, closed since, and that cell may be edited again.
    bool CanReopenCellEditor(const wxWindow* window);
    // True while a read of the grid closes the cell being typed in: the keys
    // the grid then takes from it did not move by the user's hand.
    bool ClosingEditorToRead() const { return m_closingEditorToRead; }
    // After CanReopenCellEditor: opens that cell's editor again with the
    // typed text, the caret at its end, the keys in it. The cell itself
    // holds its value from before the typing once more, which Escape gives
    // back and Return replaces.
    void ReopenCellEditor();

    // One entry per grid row.
    std::vector<bool> m_rowInheritable;
    std::vector<bool> m_rowInherited;  // a superclass's entry, not stored with the topic
    std::vector<bool> m_rowOverrides;
    int m_clickedRow = -1;
    int m_clickedCategory = -1;

private:
    bool OwnerInEditMode() const;
    void TellEdited(bool rowsChanged);
    void OnEditorShown(wxGridEvent& event);

    // A cell as it was when its editor last opened.
    struct TypingStart {
        int row = -1;
        int col = -1;
        wxString value;
        bool inherited = false;
    };

    PropGridOwner m_owner;
    bool m_closingEditorToRead = false;
    TypingStart m_typingStart;

    wxDECLARE_EVENT_TABLE();
};
