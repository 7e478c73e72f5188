#include "xtm/xtm_export_dialog.h"

#include <wx/busyinfo.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>
#include <wx/utils.h>

#include "browse/main_frame.h"
#include "shell/bitmap_panel.h"
#include "shell/connection_background.h"
#include "shell/globals.h"
#include "shell/program_images.h"
#include "xtm/xtm_writer.h"

XtmExportDlg* g_XtmExportDialog = nullptr;

void XtmExportLogCallback(std::string line)
{
    if (g_XtmExportDialog)
        g_XtmExportDialog->AppendLog(std::move(line));
}

XtmExportDlg::XtmExportDlg(wxWindow* parent, const wxPoint& pos)
    : wxDialog(parent, wxID_ANY, _("XTM File Export"), pos, wxSize(380, 300),
               wxDEFAULT_DIALOG_STYLE, "dialog")
    , m_escapeKey(this, [this](wxKeyEvent& event) { OnEscapeHotKey(event); })
{
    SetIcon(ProgramIcon());

    auto* top = new wxBoxSizer(wxVERTICAL);
    m_panel = NewDefaultBackgroundPanel(this);
    top->Add(m_panel, wxSizerFlags(1).Expand());
    g_XtmExportDialog = this;
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    auto* chooseButton = new wxButton(m_panel, IdXtmChooseFile, _("Choose file") + "..");
    fileRow->Add(chooseButton, wxSizerFlags(1).Border(wxALL, 5));
    m_fileLabel = new wxStaticText(m_panel, wxID_ANY, "--", wxPoint(120, 5), wxSize(200, 15),
                                   wxST_NO_AUTORESIZE | wxALIGN_CENTRE);
    fileRow->Add(m_fileLabel, wxSizerFlags(3).Align(wxALIGN_CENTRE).Border(wxALL, 5));
    chooseButton->SetFocus();
    column->Add(fileRow);

    m_wholeDatabaseCheck = new wxCheckBox(m_panel, IdXtmWholeDatabase,
                                          _("Export whole database"), wxPoint(5, 36));
    column->Add(m_wholeDatabaseCheck, wxSizerFlags(0).Center());

    auto* scopeRow = new wxBoxSizer(wxHORIZONTAL);
    scopeRow->Add(new wxStaticText(m_panel, wxID_ANY, _("Limit to scope : "), wxPoint(5, 62)),
                  wxSizerFlags(0).Border(wxALL, 5));
    m_scopeCombo = new wxComboBox(m_panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, 0, nullptr, wxCB_READONLY);
    scopeRow->Add(m_scopeCombo, wxSizerFlags(0).Border(wxALL, 5));
    column->Add(scopeRow);
    m_scopeCombo->Append("Any scope");
    if (g_MainFrame)
        m_scopeCombo->SetValue(wxString::FromUTF8(g_MainFrame->m_scopeFilterName));
    for (size_t i = 0; i < g_ScopeIds.size() && i < g_ScopeNames.size(); ++i)
        m_scopeCombo->Append(wxString::FromUTF8(g_ScopeNames[i]));
    m_scopeCombo->SetSelection(0);

    m_logList = new wxListCtrl(m_panel, IdXtmExportLog, wxPoint(5, 90), wxSize(345, 150),
                               wxLC_REPORT | wxBORDER_SUNKEN);
    m_logList->AppendColumn(_("Export log"), wxLIST_FORMAT_LEFT, 802);
    column->Add(m_logList, wxSizerFlags(0).Expand().Border(wxALL, 5));

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    m_startButton = new wxButton(m_panel, IdXtmStartExport, _("Start export"));
    m_cancelButton = new wxButton(m_panel, wxID_CANCEL, _("Cancel"));
    buttonRow->Add(m_startButton, wxSizerFlags(1).Border(wxALL, 5));
    buttonRow->Add(m_cancelButton, wxSizerFlags(1).Border(wxALL, 5));
    column->Add(buttonRow, wxSizerFlags(0).Center());
    m_panel->SetSizer(column);
    m_escapeKey.Register();

    Connect(IdXtmChooseFile, wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(XtmExportDlg::OnChooseFile));
    Connect(IdXtmStartExport, wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(XtmExportDlg::OnStartExport));
    Connect(IdXtmWholeDatabase, wxEVT_COMMAND_CHECKBOX_CLICKED,
            wxCommandEventHandler(XtmExportDlg::OnWholeDatabase));
    m_startButton->Disable();

    SetSizer(top);
    top->Fit(this);
    SetMinSize(GetSize());
    Centre(wxBOTH);
    ShowModal();
    // Every way out (Cancel, Close, the close box) ends up here.
    m_escapeKey.Unregister();
}

XtmExportDlg::~XtmExportDlg()
{
    if (g_XtmExportDialog == this)
        g_XtmExportDialog = nullptr;
}

void XtmExportDlg::AppendLog(std::string line)
{
    m_logList->InsertItem(m_logList->GetItemCount(), wxString::FromUTF8(line));
}

void XtmExportDlg::OnChooseFile(wxCommandEvent&)
{
    m_startButton->Disable();
    wxFileDialog chooser(this, _("Select an XTM file to export"), g_XtmExportFolder, wxEmptyString,
                         "*.xtm", wxFD_SAVE, wxDefaultPosition, wxDefaultSize, "filedlg");
    const bool chosen = chooser.ShowModal() == wxID_OK;
    m_filePath = chosen ? chooser.GetPath() : wxString();
    if (m_filePath.empty())
        return;
    // A file already there is written over only when the user says so;
    // "No" leaves no file chosen.
    if (wxFileExists(m_filePath) &&
        wxMessageBox(wxString::Format(_("The file %s exists already.\nDo you want to replace it ?"),
                                      m_filePath),
                     _("XTM File Export"), wxYES_NO | wxICON_QUESTION, this) != wxYES) {
        m_filePath.clear();
        return;
    }

    m_startButton->Enable();
    wxString folder, name, extension;
    wxFileName::SplitPath(m_filePath, &folder, &name, &extension);
    m_fileLabel->SetLabelText(extension.empty() ? name : name + "." + extension);
    m_fileLabel->SetToolTip(m_filePath);
    wxToolTip::SetDelay(1000);
}

void XtmExportDlg::OnWholeDatabase(wxCommandEvent&)
{
    m_scopeCombo->Enable(!m_wholeDatabaseCheck->IsChecked());
}

void XtmExportDlg::OnStartExport(wxCommandEvent&)
{
    m_logList->DeleteAllItems();
    wxBeginBusyCursor();

    int64_t scopeId = 0;
    if (!m_wholeDatabaseCheck->IsChecked()) {
        const std::string chosen = m_scopeCombo->GetStringSelection().utf8_string();
        for (size_t i = 0; i < g_ScopeNames.size() && i < g_ScopeIds.size(); ++i)
            if (g_ScopeNames[i] == chosen)
                scopeId = g_ScopeIds[i];
    }

    long associations = 0, topics = 0, documents = 0, properties = 0;
    const bool written = WriteXtmFile(m_filePath, XtmExportLogCallback, scopeId,
                                      m_wholeDatabaseCheck->IsChecked(), &associations, &topics,
                                      &documents, &properties);
    // After a failure the log holds the writer's reason and nothing else.
    if (written) {
        AppendLog(wxString::Format("    %ld topics,", topics).utf8_string());
        AppendLog(wxString::Format("    %ld associations,", associations).utf8_string());
        AppendLog(wxString::Format("    %ld documents,", documents).utf8_string());
        AppendLog(wxString::Format("    %ld properties.", properties).utf8_string());
    }

    m_startButton->Disable();
    m_cancelButton->SetLabel(_("Close"));
    wxEndBusyCursor();
}

void XtmExportDlg::OnEscapeHotKey(wxKeyEvent&)
{
    m_escapeKey.Unregister();
}

// "E&xport XTM file", after the properties check and the end of an edit.
void MyFrame::OpenXtmExportDialog()
{
    XtmExportDlg dialog(this, wxDefaultPosition);
}
