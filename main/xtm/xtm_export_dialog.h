// "XTM File Export": the user picks the output file and the extent (the
// whole map or one scope), starts the export and reads its log. The caller
// runs it modally. GUI thread only.
#pragma once

#include <wx/dialog.h>

#include <string>

#include "shell/platform/escape_key.h"

class wxButton;
class wxPanel;
class wxCheckBox;
class wxComboBox;
class wxListCtrl;
class wxStaticText;
class XtmExportDlg;

enum {
    IdXtmChooseFile = 1000,
    IdXtmStartExport = 1001,
    IdXtmWholeDatabase = 1003,
    IdXtmExportLog = 1004,
};

// The open export dialog, from the moment its panel exists; null when none
// is open.
extern XtmExportDlg* g_XtmExportDialog;

// The writer's log callback: appends the line to g_XtmExportDialog's log.
void XtmExportLogCallback(std::string line);

class XtmExportDlg : public wxDialog {
public:
    // scopeFilterName: the main window's scope filter, as it names it.
    XtmExportDlg(wxWindow* parent, const wxPoint& pos, const wxString& scopeFilterName);
    ~XtmExportDlg() override;

    // The modal loop; every way out (Cancel, Close, the close box) releases
    // the Escape key.
    int ShowModal() override;

    void OnChooseFile(wxCommandEvent& event);
    void OnWholeDatabase(wxCommandEvent& event);
    void OnStartExport(wxCommandEvent& event);
    void OnEscapeHotKey(wxKeyEvent& event);
    // The UTF-8 line as the last row of the log.
    void AppendLog(std::string line);

    wxButton* m_startButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxStaticText* m_fileLabel = nullptr;
    wxListCtrl* m_logList = nullptr;
    wxComboBox* m_scopeCombo = nullptr;
    wxString m_filePath;
    wxCheckBox* m_wholeDatabaseCheck = nullptr;
    wxPanel* m_panel = nullptr;

private:
    EscapeKey m_escapeKey;
};
