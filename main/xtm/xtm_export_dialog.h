// "XTM File Export": the user picks the output file and the extent (the
// whole map or one scope), starts the export and reads its log. The caller
// runs it modally. GUI thread only.
#pragma once

#include <string>

#include "xtm/xtm_file_dialog.h"

class wxCheckBox;
class wxComboBox;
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

class XtmExportDlg : public XtmFileDialog {
public:
    // scopeFilterName: the main window's scope filter, as it names it.
    XtmExportDlg(wxWindow* parent, const wxPoint& pos, const wxString& scopeFilterName);
    ~XtmExportDlg() override;

    void OnChooseFile(wxCommandEvent& event);
    void OnWholeDatabase(wxCommandEvent& event);
    void OnStartExport(wxCommandEvent& event);

    wxComboBox* m_scopeCombo = nullptr;
    wxString m_filePath;
    wxCheckBox* m_wholeDatabaseCheck = nullptr;
};
