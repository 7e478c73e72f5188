#include "documents/prop_grid.h"

#include <wx/menu.h>

#include "documents/window_document.h"

wxBEGIN_EVENT_TABLE(PropGrid, wxGrid)
wxEND_EVENT_TABLE()

PropGrid::PropGrid(wxWindow* parent, int id)
    : wxGrid(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "grid")
{
}

PropGrid::~PropGrid() = default;

void PropGrid::StoreProperties() {}
void PropGrid::HighlightDuplicates(std::vector<PropertyPosition>) {}
void PropGrid::OnCellChanged(wxGridEvent&) {}
void PropGrid::OnCellRightClick(wxGridEvent&) {}
std::unique_ptr<wxMenu> PropGrid::BuildContextMenu() { return std::make_unique<wxMenu>(); }
void PropGrid::OnAddEntry(wxCommandEvent&) {}
void PropGrid::OnDeleteEntry(wxCommandEvent&) {}
void PropGrid::OnAddCategory(wxCommandEvent&) {}
void PropGrid::OnDeleteCategory(wxCommandEvent&) {}
void PropGrid::OnToggleInheritable(wxCommandEvent&) {}
void PropGrid::OnForceValue(wxCommandEvent&) {}
bool PropGrid::IsCategoryRow(int) { return false; }
WindowDocument* PropGrid::DocumentWindow() { return nullptr; }

void WindowDocument::FillProperties() {}
