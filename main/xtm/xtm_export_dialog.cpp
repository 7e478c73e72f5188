/*
 * Builds the "XTM File Export" dialog on the shared file-dialog frame and handles its three
 * controls. Choosing a file sets m_filePath. The checkbox turns the scope combo on or off.
 * Starting the export resolves the chosen scope name to an id and runs WriteXtmFile. The writer's
 * log lines reach the dialog through the global g_XtmExportDialog and XtmExportLogCallback.
 */
#include "xtm/xtm_export_dialog.h"

#include <wx/busyinfo.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "shell/globals.h"
#include "shell/platform/folders.h"
#include "xtm/xtm_writer.h"

// Set by the constructor and cleared by the destructor; the log callback needs it because the
// writer is given a free function, not the dialog.
XtmExportDlg* g_XtmExportDialog = nullptr;

void XtmExportLogCallback(std::string line)
{
    // Lines that arrive while no dialog is registered are dropped.
    if (g_XtmExportDialog)
        g_XtmExportDialog->AppendLog(std::move(line));
}

XtmExportDlg::XtmExportDlg(wxWindow* parent, const wxPoint& pos, const wxString& scopeFilterName)
    // The file's label is a line of text high: any lower, and GTK cuts off
    // what hangs below the line, a "_" first.
    : XtmFileDialog(parent, _("XTM File Export"), pos, wxSize(380, 300), IdXtmChooseFile,
                    wxPoint(120, 5), wxSize(200, -1))
{
    // Registers before the log list exists, so the callback must not be reached until FinishFrame
    // has run.
    g_XtmExportDialog = this;

    m_wholeDatabaseCheck = new wxCheckBox(m_panel, IdXtmWholeDatabase,
                                          _("Export whole database"), wxPoint(5, 36));
    m_column->Add(m_wholeDatabaseCheck, wxSizerFlags(0).Center());

    auto* scopeRow = new wxBoxSizer(wxHORIZONTAL);
    scopeRow->Add(new wxStaticText(m_panel, wxID_ANY, _("Limit to scope : "), wxPoint(5, 62)),
                  wxSizerFlags(0).Border(wxALL, 5));
    m_scopeCombo = new wxComboBox(m_panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, 0, nullptr, wxCB_READONLY);
    scopeRow->Add(m_scopeCombo, wxSizerFlags(0).Border(wxALL, 5));
    m_column->Add(scopeRow);
    m_scopeCombo->Append(_("Any scope"));
    m_scopeCombo->SetValue(scopeFilterName);
    // Walks only as far as both lists reach, so a name without an id is never offered.
    for (size_t i = 0; i < g_ScopeIds.size() && i < g_ScopeNames.size(); ++i)
        m_scopeCombo->Append(wxString::FromUTF8(g_ScopeNames[i]));
    // Whatever SetValue set, the selection ends on the first entry, "Any scope".
    m_scopeCombo->SetSelection(0);

    FinishFrame({IdXtmExportLog, wxPoint(5, 90), wxSize(345, 150), _("Export log"), 0},
                IdXtmStartExport, _("Start export"));
    Bind(wxEVT_BUTTON, &XtmExportDlg::OnChooseFile, this, IdXtmChooseFile);
    Bind(wxEVT_BUTTON, &XtmExportDlg::OnStartExport, this, IdXtmStartExport);
    Bind(wxEVT_CHECKBOX, &XtmExportDlg::OnWholeDatabase, this, IdXtmWholeDatabase);

    SetMinSize(GetSize());
    Centre(wxBOTH);
}

XtmExportDlg::~XtmExportDlg()
{
    // Clears the global only when it still points here, so another dialog registered since is
    // kept.
    if (g_XtmExportDialog == this)
        g_XtmExportDialog = nullptr;
}

void XtmExportDlg::OnChooseFile(wxCommandEvent&)
{
    // Every return before ShowChosenFile leaves the start button disabled.
    m_startButton->Disable();
    wxFileDialog chooser(this, _("Select an XTM file to export"),
                         DialogStartFolder(g_XtmExportFolder), wxEmptyString, "*.xtm", wxFD_SAVE,
                         wxDefaultPosition, wxDefaultSize, "filedlg");
    const bool chosen = chooser.ShowModal() == wxID_OK;
    // A cancelled chooser empties the path.
    m_filePath = chosen ? chooser.GetPath() : wxString();
    if (m_filePath.empty())
        return;
    // The next chooser opens in this folder, through DialogStartFolder.
    g_XtmExportFolder = wxPathOnly(m_filePath);
    // A file already there is written over only when the user says so;
    // "No" leaves no file chosen.
    if (wxFileExists(m_filePath) &&
        wxMessageBox(wxString::Format(_("The file %s exists already.\nDo you want to replace it ?"),
                                      m_filePath),
                     _("XTM File Export"), wxYES_NO | wxICON_QUESTION, this) != wxYES) {
        m_filePath.clear();
        return;
    }

    ShowChosenFile(m_filePath);
}

void XtmExportDlg::OnWholeDatabase(wxCommandEvent&)
{
    m_scopeCombo->Enable(!m_wholeDatabaseCheck->IsChecked());
}

void XtmExportDlg::OnStartExport(wxCommandEvent&)
{
    m_logList->DeleteAllItems();
    wxBeginBusyCursor();

    // Stays 0 when the whole database is chosen or when the selection matches none of
    // g_ScopeNames; with duplicate names, the last match wins.
    int64_t scopeId = 0;
    if (!m_wholeDatabaseCheck->IsChecked()) {
        const std::string chosen = m_scopeCombo->GetStringSelection().utf8_string();
        for (size_t i = 0; i < g_ScopeNames.size() && i < g_ScopeIds.size(); ++i)
            if (g_ScopeNames[i] == chosen)
                scopeId = g_ScopeIds[i];
    }

    // Filled by WriteXtmFile; they are shown only when it reports success.
    long associations = 0, topics = 0, documents = 0, properties = 0;
    const bool written = WriteXtmFile(m_filePath, XtmExportLogCallback, scopeId,
                                      m_wholeDatabaseCheck->IsChecked(), &associations, &topics,
                                      &documents, &properties);
    // After a failure the log holds the writer's reason and nothing else.
    if (written) {
        // These counts follow whatever lines the writer logged through the callback.
        AppendLog(wxString::Format("    %ld topics,", topics).utf8_string());
        AppendLog(wxString::Format("    %ld associations,", associations).utf8_string());
        AppendLog(wxString::Format("    %ld documents,", documents).utf8_string());
        AppendLog(wxString::Format("    %ld properties.", properties).utf8_string());
    }

    ShowRunEnded();
    // This call pairs with the wxBeginBusyCursor at the start, and no path between them returns
    // early.
    wxEndBusyCursor();
}
