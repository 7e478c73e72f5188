// "File Types Management": the file-type table in a grid, edited in place
// and kept only by OK once every row passes. Modal; at most one is open,
// g_MimeEditWindow. GUI thread only.
#pragma once

#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/grid.h>

#include <vector>

#include "documents/file_types.h"
#include "shell/platform/escape_key.h"

class MimeEdit;
class wxStaticText;

extern MimeEdit* g_MimeEditWindow;

enum {
    IdMimeGrid = 1000,
    IdMimeOk = 1001,
    IdMimeCancel = 5101,
    IdBrowseApplications = 2001,
    IdAddFileType = 2002,
    IdDeleteFileType = 2003,
};

class MimeGrid : public wxGrid {
public:
    // The row messages belong to the window; the message line shows the
    // selected row's.
    MimeGrid(wxWindow* parent, std::vector<wxString>* rowMessages, wxStaticText* messageLine);
    ~MimeGrid() override;

    void AppendAssociation(const wxString& extension, const wxString& program);
    std::vector<MimeRow> Rows() const;
    // Paints each row red or normal after its message.
    void ShowRowFaults();
    const wxColour& NormalCellColour() const { return m_normalCellColour; }

    void OnCellRightClick(wxGridEvent& event);
    void OnSelectCell(wxGridEvent& event);
    void OnAddFileType(wxCommandEvent& event);
    void OnDeleteFileType(wxCommandEvent& event);
    void OnBrowseApplications(wxCommandEvent& event);

private:
    void TakeNormalColour();
    int FirstSelectedRow() const;

    std::vector<wxString>* m_rowMessages;
    wxStaticText* m_messageLine;
    // Red until the first row shows the grid's own cell background.
    wxColour m_normalCellColour = *wxRED;
};

class MimeEdit : public wxDialog {
public:
    explicit MimeEdit(wxWindow* parent);
    ~MimeEdit() override;

    MimeGrid* Grid() const { return m_grid; }
    wxStaticText* MessageLine() const { return m_messageLine; }
    const std::vector<wxString>& RowMessages() const { return m_rowMessages; }

    void OnOk(wxCommandEvent& event);
    void OnHotKey(wxKeyEvent& event);
    void OnCancel(wxCommandEvent& event);

private:
    wxPanel* m_background = nullptr;
    MimeGrid* m_grid = nullptr;
    wxStaticText* m_messageLine = nullptr;
    std::vector<wxString> m_rowMessages;
    EscapeKey m_escapeKey;
};

// Raises the open "File Types Management" window, or opens one and runs it
// modally on parent.
void ShowFileTypesWindow(wxWindow* parent);
