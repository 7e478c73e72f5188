/*
 * Edits the extension-to-program table in a modal dialog with a two-column grid. The dialog owns
 * m_rowMessages, one message per grid row, and gives the grid a pointer to it. The grid pushes or
 * erases a message whenever it adds or deletes a row, so index k always belongs to row k, and
 * selecting a cell shows that row's message on the message line. OK reads every row back from the
 * grid, validates all of them, paints faulty rows red, and saves and closes only when every row
 * passes; Cancel and Escape close without saving. g_MimeEditWindow points at the open dialog, so a
 * second request raises that dialog instead of opening another.
 */
#include "documents/mime_edit.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "shell/bitmap_panel.h"
#include "shell/globals.h"
#include "shell/program_images.h"
#include "shell/shown_text.h"

// Set by the MimeEdit constructor and cleared by its destructor.
MimeEdit* g_MimeEditWindow = nullptr;

MimeGrid::MimeGrid(wxWindow* parent, std::vector<wxString>* rowMessages, wxStaticText* messageLine)
    : wxGrid(parent, IdMimeGrid, wxPoint(20, 20), wxSize(525, 252), wxWANTS_CHARS)
    , m_rowMessages(rowMessages)
    , m_messageLine(messageLine)
{
    // The grid starts with no rows; rows come from AppendAssociation or from "Add File Type".
    CreateGrid(0, 2);
    HideRowLabels();
    SetColLabelValue(0, _("Extension"));
    SetColLabelValue(1, _("Associated application"));
    SetColSize(0, 79);
    SetColSize(1, 438);
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &MimeGrid::OnCellRightClick, this);
    Bind(wxEVT_GRID_SELECT_CELL, &MimeGrid::OnSelectCell, this);
    Bind(wxEVT_MENU, &MimeGrid::OnBrowseApplications, this, IdBrowseApplications);
    Bind(wxEVT_MENU, &MimeGrid::OnAddFileType, this, IdAddFileType);
    Bind(wxEVT_MENU, &MimeGrid::OnDeleteFileType, this, IdDeleteFileType);
}

MimeGrid::~MimeGrid() = default;

void MimeGrid::TakeNormalColour()
{
    // The member starts as red, which marks it as not yet known. The first time a row exists, the
    // real background of cell (0,0) is copied, before ShowRowFaults can have painted any cell.
    if (m_normalCellColour == *wxRED && GetNumberRows() > 0)
        m_normalCellColour = GetCellBackgroundColour(0, 0);
}

void MimeGrid::AppendAssociation(const wxString& extension, const wxString& program)
{
    AppendRows(1);
    const int row = GetNumberRows() - 1;
    SetCellValue(row, 0, extension);
    SetCellValue(row, 1, program);
    TakeNormalColour();
}

std::vector<MimeRow> MimeGrid::Rows() const
{
    std::vector<MimeRow> rows;
    for (int row = 0; row < GetNumberRows(); ++row)
        rows.push_back({GetCellValue(row, 0), GetCellValue(row, 1)});
    return rows;
}

void MimeGrid::ShowRowFaults()
{
    for (int row = 0; row < GetNumberRows(); ++row) {
        // A row whose index is past the end of the messages counts as faulty and is painted red.
        const bool fine = static_cast<size_t>(row) < m_rowMessages->size() &&
                          (*m_rowMessages)[static_cast<size_t>(row)] == MimeRowFine;
        for (int col = 0; col < 2; ++col)
            SetCellBackgroundColour(row, col, fine ? m_normalCellColour : *wxRED);
    }
    ForceRefresh();
}

int MimeGrid::FirstSelectedRow() const
{
    // A whole selected row takes precedence; otherwise the cursor row is used, and -1 means the
    // grid has no rows.
    const wxArrayInt rows = GetSelectedRows();
    if (!rows.empty())
        return rows[0];
    return GetNumberRows() > 0 ? GetGridCursorRow() : -1;
}

void MimeGrid::OnSelectCell(wxGridEvent& event)
{
    const size_t row = static_cast<size_t>(event.GetRow());
    // Clicks outside any row give a negative index, and such clicks leave the message line
    // unchanged.
    if (event.GetRow() >= 0 && row < m_rowMessages->size())
        m_messageLine->SetLabel((*m_rowMessages)[row]);
    // Skip lets the grid go on and move its cursor.
    event.Skip();
}

void MimeGrid::OnCellRightClick(wxGridEvent& event)
{
    const int row = event.GetRow();
    // Selecting the clicked row and moving the cursor to it makes FirstSelectedRow in the menu
    // handlers act on this row.
    SelectRow(row);
    SetGridCursor(row, 0);
    wxMenu menu(MenuItemText(GetCellValue(row, 0).utf8_string()));
    menu.Append(IdBrowseApplications, _("Browse Applications..."),
                _("Search for an application to associate with this file type"));
    menu.Append(IdAddFileType, _("Add File Type"), _("Create a new file type and its associated application"));
    menu.Append(IdDeleteFileType, _("Delete File Type"), _("Delete this file type"));
    PopupMenu(&menu);
}

void MimeGrid::OnBrowseApplications(wxCommandEvent&)
{
    const int row = FirstSelectedRow();
    if (row < 0)
        return;
    // Programs seldom have an extension: every file is shown.
    wxFileDialog dialog(this, _("Open with"), g_ProgramFilesFolder, wxEmptyString, "*",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // The chosen path is only written into the cell; it is checked when OK is pressed.
    if (dialog.ShowModal() == wxID_OK)
        SetCellValue(row, 1, dialog.GetPath());
}

void MimeGrid::OnAddFileType(wxCommandEvent&)
{
    AppendRows(1);
    const int row = GetNumberRows() - 1;
    SelectRow(row);
    SetGridCursor(row, 0);
    // A new row gets an empty message, not MimeRowFine, so it counts as faulty and shows red until
    // OK validates it.
    m_rowMessages->push_back(wxEmptyString);
    TakeNormalColour();
}

void MimeGrid::OnDeleteFileType(wxCommandEvent&)
{
    const int row = FirstSelectedRow();
    if (row < 0)
        return;
    DeleteRows(row, 1);
    // The message at the same index is erased so messages stay aligned with rows; each later row
    // shifts up by one.
    m_rowMessages->erase(m_rowMessages->begin() + row);
}

MimeEdit::MimeEdit(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("File Types Management"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER)
    , m_escapeKey(this, [this](wxKeyEvent& event) { OnHotKey(event); })
{
    // Set at the very start, so ShowFileTypesWindow finds this dialog for as long as it exists.
    g_MimeEditWindow = this;
    SetIcon(ProgramIcon());

    m_background = NewDefaultBackgroundPanel(this);

    // The line is one character high when that height is known, and wxST_NO_AUTORESIZE keeps a
    // long message from resizing it.
    m_messageLine = new wxStaticText(m_background, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                     wxSize(525, g_DefaultCharHeight > 0 ? g_DefaultCharHeight : -1),
                                     wxST_NO_AUTORESIZE);
    m_grid = new MimeGrid(m_background, &m_rowMessages, m_messageLine);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(m_background, IdMimeOk, _("OK")), wxSizerFlags(1).Border(wxALL, 5));
    buttons->Add(new wxButton(m_background, IdMimeCancel, _("Cancel")), wxSizerFlags(1).Border(wxALL, 5));

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_grid, wxSizerFlags(0).Border(wxALL, 10));
    column->Add(buttons, wxSizerFlags(0).Center());
    column->Add(m_messageLine, wxSizerFlags(0).Border(wxALL, 5));
    m_background->SetSizer(column);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(m_background, wxSizerFlags(1).Expand());
    SetSizer(outer);

    Bind(wxEVT_BUTTON, &MimeEdit::OnOk, this, IdMimeOk);
    Bind(wxEVT_BUTTON, &MimeEdit::OnCancel, this, IdMimeCancel);
    m_escapeKey.Register();

    // Every stored association starts as accepted.
    m_rowMessages.assign(g_MimeTypes.size(), MimeRowFine);
    for (size_t k = 0; k < g_MimeTypes.size() && k < g_MimeApplications.size(); ++k)
        m_grid->AppendAssociation(g_MimeTypes[k], g_MimeApplications[k]);
    // The loop stops at the shorter list, so the messages are cut to the real row count. For
    // example, 5 types with 4 programs give 4 rows, and the 5 messages become 4.
    m_rowMessages.resize(static_cast<size_t>(m_grid->GetNumberRows()), MimeRowFine);
    m_grid->EnableEditing(true);

    Layout();
    outer->Fit(this);
    // The dialog can grow but never shrink below its fitted size.
    SetMinSize(GetSize());
    Centre();
}

MimeEdit::~MimeEdit()
{
    // The global is cleared only if it still points at this dialog.
    if (g_MimeEditWindow == this)
        g_MimeEditWindow = nullptr;
}

void MimeEdit::OnOk(wxCommandEvent&)
{
    // A cell still being edited holds its text in the editor.
    if (m_grid->IsCellEditControlEnabled())
        m_grid->SaveEditControlValue();
    const std::vector<MimeRow> rows = m_grid->Rows();
    // Fresh validation replaces every message, including the empty messages of added rows.
    m_rowMessages = ValidateMimeRows(rows);
    m_grid->ShowRowFaults();
    // At the first faulty row the dialog stays open, and the message line shows the cursor row's
    // message, which may be the blank fine message when the cursor sits on a good row. A cursor of
    // -1 becomes a huge size_t and shows an empty string.
    for (const wxString& message : m_rowMessages) {
        if (message != MimeRowFine) {
            const size_t row = static_cast<size_t>(m_grid->GetGridCursorRow());
            m_messageLine->SetLabel(row < m_rowMessages.size() ? m_rowMessages[row] : wxString());
            return;
        }
    }
    // The table is written only once every row has passed.
    SaveFileTypes(rows);
    m_escapeKey.Unregister();
    EndModal(wxID_OK);
}

void MimeEdit::OnHotKey(wxKeyEvent&)
{
    m_escapeKey.Unregister();
    EndModal(wxID_CANCEL);
}

void MimeEdit::OnCancel(wxCommandEvent&)
{
    m_escapeKey.Unregister();
    EndModal(wxID_CANCEL);
}

void ShowFileTypesWindow(wxWindow* parent)
{
    // A second request only brings the open dialog to the front.
    if (g_MimeEditWindow) {
        g_MimeEditWindow->Raise();
        return;
    }
    auto* window = new MimeEdit(parent);
    // ShowModal blocks until the dialog ends, and then the window is deleted here.
    window->ShowModal();
    delete window;
}
