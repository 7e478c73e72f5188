// The properties grid: filling it from the topic record, copying it back,
// and its right-click commands.
#include "documents/prop_grid.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <utility>

#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/rights.h"

// Cell changes and right clicks reach the grid through this table; OnEditorShown is bound in the
// constructor instead.
wxBEGIN_EVENT_TABLE(PropGrid, wxGrid)
    EVT_GRID_CELL_CHANGED(PropGrid::OnCellChanged)
    EVT_GRID_CELL_RIGHT_CLICK(PropGrid::OnCellRightClick)
wxEND_EVENT_TABLE()

namespace {

// Row kinds are told by this colour of the first cell, nothing else.
const wxColour kCategoryColour(0, 255, 0, 255);

// The placeholder of category and entry names, and of an empty value.
wxString Placeholder() { return _("(None)"); }

// A category named "(None)" with no entries, so a topic without properties still shows one
// category row.
PropertyCategory PlaceholderCategory()
{
    PropertyCategory category;
    category.category = Placeholder().utf8_string();
    return category;
}

// Pushes onto all five parallel vectors, keeping their sizes equal; StoreProperties later stores
// the "(None)" value as empty.
void AppendPlaceholderEntry(PropertyCategory& category)
{
    const std::string none = Placeholder().utf8_string();
    category.names.push_back(none);
    category.values.push_back(none);
    category.inheritable.push_back(false);
    category.inheritable_loaded.push_back(false);
    category.overrides_inherited.push_back(false);
}

// An index past the end counts as false, so a flag vector shorter than the rows never throws.
bool FlagAt(const std::vector<bool>& flags, size_t i) { return i < flags.size() && flags[i]; }

// Asks the main window to fill the grid again, once the command that
// changed the record has returned.
void RequestRefresh()
{
    PostRefreshProperties();
}

}  // namespace

PropGrid::PropGrid(wxWindow* parent, int id)
    : wxGrid(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "grid")
{
    Bind(wxEVT_GRID_EDITOR_SHOWN, &PropGrid::OnEditorShown, this);
}

PropGrid::~PropGrid() = default;

void PropGrid::SetOwner(PropGridOwner owner) { m_owner = std::move(owner); }

bool PropGrid::OwnerInEditMode() const { return m_owner.inEditMode && m_owner.inEditMode(); }

void PropGrid::TellEdited(bool rowsChanged)
{
    if (m_owner.edited)
        m_owner.edited(rowsChanged);
}

bool PropGrid::IsCategoryRow(int row)
{
    // Row kind rests on the first cell's colour alone: Fill paints category rows green and entry
    // rows white.
    return row >= 0 && row < GetNumberRows() && GetCellBackgroundColour(row, 0) == kCategoryColour;
}

void PropGrid::Fill(TopicRecord& topic, int ownerWidth, bool inEditMode)
{
    PropGrid& grid = *this;
    // BeginBatch and EndBatch hold back repaints until the whole grid is rebuilt.
    grid.BeginBatch();
    // An open editor is closed before its rows are deleted.
    if (grid.IsCellEditControlEnabled())
        grid.DisableCellEditControl();
    if (grid.GetNumberRows() > 0)
        grid.DeleteRows(0, grid.GetNumberRows());
    // The three row vectors are rebuilt in step with the rows, one push per row, category rows
    // included as false.
    grid.m_rowInheritable.clear();
    grid.m_rowInherited.clear();
    grid.m_rowOverrides.clear();
    // The remembered typing start names a row that is about to go.
    grid.m_typingStart = {};

    // The merge writes into topic.properties, so the record itself changes, not only the grid.
    MergePropertyCategories(&topic.properties, &topic.inherited_properties);
    if (topic.properties.empty())
        topic.properties.push_back(PlaceholderCategory());

    grid.SetRowLabelSize(0);
    grid.SetColLabelSize(0);
    // The value column gets the owner's width less 115, never less than the grid's minimal width;
    // for example ownerWidth 400 gives 285.
    grid.SetColSize(1, std::max(ownerWidth - 115, grid.GetColMinimalAcceptableWidth()));

    for (const PropertyCategory& category : topic.properties) {
        grid.AppendRows(1);
        int row = grid.GetNumberRows() - 1;
        grid.SetCellBackgroundColour(row, 0, kCategoryColour);
        grid.SetCellValue(row, 0, wxString::FromUTF8(category.category));
        grid.SetReadOnly(row, 1);
        grid.m_rowInheritable.push_back(false);
        grid.m_rowInherited.push_back(false);
        grid.m_rowOverrides.push_back(false);

        for (size_t j = 0; j < category.names.size(); ++j) {
            grid.AppendRows(1);
            row = grid.GetNumberRows() - 1;
            grid.SetCellBackgroundColour(row, 0, *wxWHITE);
            grid.SetCellValue(row, 0, wxString::FromUTF8(category.names[j]));
            const std::string value = j < category.values.size() ? category.values[j] : "";
            grid.SetCellValue(row, 1, wxString::FromUTF8(value));
            const bool inheritable = FlagAt(category.inheritable, j);
            const bool inherited = FlagAt(category.inheritable_loaded, j);
            grid.m_rowInheritable.push_back(inheritable);
            // An inherited, inheritable entry with a value is grey and read-only in both cells; an
            // inherited one with an empty value stays editable, and a non-inheritable entry shows
            // its value in blue.
            if (inheritable && inherited && !value.empty()) {
                grid.SetCellBackgroundColour(row, 1, *wxLIGHT_GREY);
                grid.SetReadOnly(row, 0);
                grid.SetReadOnly(row, 1);
            } else if (!inheritable) {
                grid.SetCellTextColour(row, 1, *wxBLUE);
            }
            grid.m_rowInherited.push_back(inherited);
            grid.m_rowOverrides.push_back(FlagAt(category.overrides_inherited, j));
        }
    }
    // Editable only when CheckRights grants write access and the window is in edit mode; either
    // one alone leaves the grid read-only.
    grid.EnableEditing(CheckRights(topic.user_id, topic.group_id, topic.rights) == AccessWrite &&
                       inEditMode);

    grid.AutoSizeColumn(0, true);
    grid.EndBatch();
}

void PropGrid::StoreProperties()
{
    // Closing the editor enters the typed text into its cell, so the read below takes it too.
    if (IsCellEditControlEnabled()) {
        m_closingEditorToRead = true;
        DisableCellEditControl();
        m_closingEditorToRead = false;
    }
    std::vector<PropertyCategory>& properties = MainWindow()->ShownTopic().properties;
    properties.clear();
    // Each category row opens a new category and each entry row below it joins the latest one;
    // inherited rows and entry rows above the first category are skipped.
    for (int row = 0; row < GetNumberRows(); ++row) {
        if (IsCategoryRow(row)) {
            PropertyCategory category;
            category.category = GetCellValue(row, 0).utf8_string();
            properties.push_back(std::move(category));
            continue;
        }
        if (FlagAt(m_rowInherited, row) || properties.empty())
            continue;
        PropertyCategory& category = properties.back();
        const wxString value = GetCellValue(row, 1);
        category.names.push_back(GetCellValue(row, 0).utf8_string());
        // A value that reads "(None)", typed or placeholder, is stored as empty.
        category.values.push_back(value == Placeholder() ? std::string() : value.utf8_string());
        category.inheritable.push_back(FlagAt(m_rowInheritable, row));
        // Stored entries are the topic's own, so their loaded and override flags are false.
        category.inheritable_loaded.push_back(false);
        category.overrides_inherited.push_back(false);
    }
}

bool PropGrid::CanReopenCellEditor(const wxWindow* window)
{
    const TypingStart& start = m_typingStart;
    // The editor's window must be hidden, the remembered cell must still exist, and both grid and
    // cell must be editable.
    if (!window || window->IsShown() || start.row < 0 || start.row >= GetNumberRows() ||
        start.col < 0 || start.col >= GetNumberCols() || !IsEditable() ||
        IsReadOnly(start.row, start.col))
        return false;
    // GetCellEditor hands out a counted reference, which DecRef gives back on each path.
    wxGridCellEditor* editor = GetCellEditor(start.row, start.col);
    const bool control = editor->IsCreated() && editor->GetControl() == window;
    editor->DecRef();
    return control;
}

void PropGrid::OnEditorShown(wxGridEvent& event)
{
    // The cell still holds its value: the editor takes it only afterwards.
    const int row = event.GetRow();
    m_typingStart = {row, event.GetCol(), GetCellValue(row, event.GetCol()),
                     row >= 0 && FlagAt(m_rowInherited, static_cast<size_t>(row))};
    event.Skip();
}

void PropGrid::ReopenCellEditor()
{
    const TypingStart start = m_typingStart;
    // Closing the editor entered the typed text into the cell: it goes back
    // into the editor alone, and the cell, its row and the record are as
    // they were before the typing.
    const wxString typed = GetCellValue(start.row, start.col);
    // The cell and its inherited flag go back to how they were, and StoreProperties makes the
    // record match; the typed text survives only in the editor.
    SetCellValue(start.row, start.col, start.value);
    if (static_cast<size_t>(start.row) < m_rowInherited.size())
        m_rowInherited[start.row] = start.inherited;
    StoreProperties();
    // EnableCellEditControl opens the editor at the cursor, so the cursor moves to the remembered
    // cell first.
    if (GetGridCursorRow() != start.row || GetGridCursorCol() != start.col)
        SetGridCursor(start.row, start.col);
    EnableCellEditControl();
    wxGridCellEditor* editor = GetCellEditor(start.row, start.col);
    // Opening selects the whole text, which the next key would replace.
    if (auto* text = dynamic_cast<wxTextCtrl*>(editor->GetControl());
        text && IsCellEditControlEnabled()) {
        // ChangeValue puts the text in without sending a text-changed event.
        text->ChangeValue(typed);
        text->SetInsertionPointEnd();
    }
    editor->DecRef();
}

void PropGrid::HighlightDuplicates(std::vector<PropertyPosition> duplicates)
{
    // Positions count what StoreProperties stores: category rows, and the
    // entry rows that are not inherited. The rows are found from the row
    // flags as they are now, so an entry made the topic's own since the
    // last fill counts too.
    auto rowOf = [this](const PropertyPosition& position) {
        // Both counters start at -1, so the first category and the first counted entry in it are
        // 0; a position whose second part is negative names the category row itself. Example: {1,
        // 0} is the first non-inherited entry below the second category row.
        int category = -1;
        int entry = -1;
        for (int row = 0; row < GetNumberRows(); ++row) {
            if (IsCategoryRow(row)) {
                ++category;
                entry = -1;
                if (category == position.first && position.second < 0)
                    return row;
                continue;
            }
            // Rows above any category and inherited rows are not counted.
            if (category < 0 || FlagAt(m_rowInherited, row))
                continue;
            ++entry;
            if (category == position.first && entry == position.second)
                return row;
        }
        return -1;
    };
    for (const PropertyPosition& position : duplicates) {
        const int row = rowOf(position);
        // Positions that match no row are passed over.
        if (row >= 0)
            SetCellTextColour(row, 0, *wxRED);
    }
    ForceRefresh();
    // The message shows whenever positions were given, found in the grid or not.
    if (!duplicates.empty())
        wxMessageBox(_("Some proprety names or some property groups are not unique"),
                     _("failed to save properties"), wxOK | wxICON_ERROR, nullptr);
}

void PropGrid::OnCellChanged(wxGridEvent& event)
{
    const int row = event.GetRow();
    // Editing a cell makes its entry the topic's own, so StoreProperties stores it from then on.
    if (row >= 0 && static_cast<size_t>(row) < m_rowInherited.size())
        m_rowInherited[row] = false;
    TellEdited(false);
    event.Skip();
}

void PropGrid::OnCellRightClick(wxGridEvent& event)
{
    // Outside edit mode the click does nothing, not even select the row.
    if (!OwnerInEditMode())
        return;
    const int row = event.GetRow();
    if (row < 0 || row >= GetNumberRows())
        return;
    SelectRow(row, false);
    m_clickedRow = row;
    SetGridCursor(row, 0);
    m_clickedCategory = -1;
    // Counts the category rows from the top through the clicked row, minus one: the index of the
    // category that holds it. Example: rows category, entry, category, entry with row 3 clicked
    // give 1.
    for (int above = 0; above <= row; ++above)
        if (IsCategoryRow(above))
            ++m_clickedCategory;
    // The menu is freed when this handler returns.
    const std::unique_ptr<wxMenu> menu = BuildContextMenu();
    PopupMenu(menu.get());
}

std::unique_ptr<wxMenu> PropGrid::BuildContextMenu()
{
    auto menu = std::make_unique<wxMenu>();
    const int row = m_clickedRow;
    const bool categoryRow = IsCategoryRow(row);
    const bool entryRow = row >= 0 && row < GetNumberRows() && !categoryRow;

    menu->Append(IdPropAddEntry, _("Add Property/Value entry"),
                 _("Create a new Property/Value entry"));
    // Only the topic's own entries can be deleted; inherited rows are never stored.
    if (entryRow && !FlagAt(m_rowInherited, row))
        menu->Append(IdPropDeleteEntry, _("Delete Property/Value entry"),
                     _("Delete this Property/Value Entry"));
    menu->AppendSeparator();
    menu->Append(IdPropAddCategory, _("Add a category"), _("Create a new group of properties"));
    // The commands act on the record: it must match the grid first.
    StoreProperties();
    // A category can be deleted only when no row of any kind follows it before the next category
    // or the end.
    if (categoryRow && (row == GetNumberRows() - 1 || IsCategoryRow(row + 1)))
        menu->Append(IdPropDeleteCategory, _("Delete this category"),
                     _("Delete this group of properties"));
    const TopicRecord& topic = MainWindow()->ShownTopic();
    // The Inheritable item is offered only for topics with a superclass or the class root, checked
    // when the entry is inheritable or inherited.
    if (entryRow && (topic.has_superclass || topic.node_id == NodeIdClassRoot)) {
        menu->AppendSeparator();
        wxMenuItem* item =
            menu->AppendCheckItem(IdPropInheritable, _("Inheritable"),
                                  _("Make property inheritable / not inheritable"));
        item->Check(FlagAt(m_rowInheritable, row) || FlagAt(m_rowInherited, row));
    }
    // Force value appears only for a read-only value, which Fill makes of an inherited entry that
    // has a value.
    if (entryRow && IsReadOnly(row, 1))
        menu->Append(IdPropForceValue, _("Force value"), _("Override the inherited value"));

    // Bound once however often the menu is built.
    const std::pair<int, void (PropGrid::*)(wxCommandEvent&)> commands[] = {
        {IdPropAddEntry, &PropGrid::OnAddEntry},
        {IdPropDeleteEntry, &PropGrid::OnDeleteEntry},
        {IdPropAddCategory, &PropGrid::OnAddCategory},
        {IdPropDeleteCategory, &PropGrid::OnDeleteCategory},
        {IdPropInheritable, &PropGrid::OnToggleInheritable},
        {IdPropForceValue, &PropGrid::OnForceValue},
    };
    for (const auto& [id, handler] : commands) {
        // Unbinding first means each id keeps a single handler; the first time, there is nothing
        // to unbind and the call has no effect.
        Unbind(wxEVT_MENU, handler, this, id);
        Bind(wxEVT_MENU, handler, this, id);
    }
    return menu;
}

void PropGrid::OnAddEntry(wxCommandEvent&)
{
    // The entry goes into the record, not the grid; the posted refresh makes the grid show it.
    StoreProperties();
    std::vector<PropertyCategory>& properties = MainWindow()->ShownTopic().properties;
    if (m_clickedCategory < 0 || static_cast<size_t>(m_clickedCategory) >= properties.size())
        return;
    AppendPlaceholderEntry(properties[m_clickedCategory]);
    TellEdited(true);
    RequestRefresh();
}

void PropGrid::OnDeleteEntry(wxCommandEvent&)
{
    const int row = m_clickedRow;
    if (row < 0 || row >= GetNumberRows() || IsCategoryRow(row))
        return;
    // The grid loses the row itself here, so no refresh is requested and the rows need no second
    // read.
    TellEdited(false);
    // Each row vector loses the same index, so the flags stay aligned with the rows.
    for (std::vector<bool>* flags : {&m_rowInheritable, &m_rowInherited, &m_rowOverrides})
        if (static_cast<size_t>(row) < flags->size())
            flags->erase(flags->begin() + row);
    m_typingStart = {};
    DeleteRows(row, 1);
    // The record is rebuilt from the grid without the deleted row.
    StoreProperties();
}

void PropGrid::OnAddCategory(wxCommandEvent&)
{
    StoreProperties();
    PropertyCategory category = PlaceholderCategory();
    AppendPlaceholderEntry(category);
    // The new category, with one placeholder entry, goes at the end whatever row was clicked.
    MainWindow()->ShownTopic().properties.push_back(std::move(category));
    TellEdited(true);
    RequestRefresh();
}

void PropGrid::OnDeleteCategory(wxCommandEvent&)
{
    StoreProperties();
    std::vector<PropertyCategory>& properties = MainWindow()->ShownTopic().properties;
    if (m_clickedCategory < 0 || static_cast<size_t>(m_clickedCategory) >= properties.size())
        return;
    // m_clickedCategory counts category rows, and StoreProperties stores every one of them, so it
    // indexes the record directly.
    properties.erase(properties.begin() + m_clickedCategory);
    TellEdited(true);
    RequestRefresh();
}

void PropGrid::OnToggleInheritable(wxCommandEvent&)
{
    const int row = m_clickedRow;
    if (row < 0 || static_cast<size_t>(row) >= m_rowInheritable.size())
        return;
    // Inherited and overriding entries keep their inheritable flag.
    if (FlagAt(m_rowInherited, row) || FlagAt(m_rowOverrides, row)) {
        wxMessageBox(_("This value can't be modified, since this propetry\nis inherited from "
                       "another topic"),
                     _("Read-only value"), wxOK | wxICON_ERROR, nullptr);
        return;
    }
    // Only the grid's flag changes; the record takes it at the next StoreProperties.
    m_rowInheritable[row] = !m_rowInheritable[row];
    TellEdited(false);
}

void PropGrid::OnForceValue(wxCommandEvent&)
{
    // The cursor row is the clicked row, since OnCellRightClick moved the cursor there.
    const int row = GetGridCursorRow();
    if (row < 0 || static_cast<size_t>(row) >= m_rowInherited.size())
        return;
    // Clearing the inherited flag makes StoreProperties store the entry; it becomes inheritable
    // and both its cells writable.
    m_rowInherited[row] = false;
    m_rowInheritable[row] = true;
    SetReadOnly(row, 0, false);
    SetReadOnly(row, 1, false);
    // The entry is the topic's own now, whether or not its value is edited.
    TellEdited(false);
}
