#include "xtm/xtm_import_dialog.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>
#include <wx/utils.h>

#include "admin/scope_editor.h"
#include "admin/security_dialogs.h"
#include "browse/connection_background.h"
#include "browse/main_frame.h"
#include "shell/bitmap_panel.h"
#include "shell/globals.h"
#include "shell/lookup_caches.h"
#include "shell/program_images.h"
#include "xtm/xtm_import.h"
#include "xtm/xtm_import_file.h"

XtmImportDlg* g_XtmImportDialog = nullptr;
int64_t g_XtmImportSizeLimit = int64_t{1} << 30;
XtmImportRunner g_XtmImportRunner = ImportXtm;

namespace {

constexpr int kLogColumnWidth = 802;
constexpr int kScopeColumnWidth = 196;

}  // namespace

void XtmImportLogCallback(std::string line)
{
    if (g_XtmImportDialog)
        g_XtmImportDialog->AppendLog(std::move(line));
}

XtmImportDlg::XtmImportDlg(wxWindow* parent, const wxPoint& pos)
    : wxDialog(parent, wxID_ANY, _("XTM File Import"), pos, wxSize(340, 500),
               wxDEFAULT_DIALOG_STYLE, "dialog")
    , m_escapeKey(this, [this](wxKeyEvent& event) { OnEscapeHotKey(event); })
{
    SetIcon(ProgramIcon());

    auto* top = new wxBoxSizer(wxVERTICAL);
    m_panel = NewDefaultBackgroundPanel(this);
    top->Add(m_panel, wxSizerFlags(1).Expand());
    auto* column = new wxBoxSizer(wxVERTICAL);
    g_XtmImportDialog = this;
    m_ownerId = g_CurrentUserId;
    m_groupId = g_MainGroupId;

    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    auto* chooseButton = new wxButton(m_panel, IdXtmImportChooseFile, _("Choose file") + "..");
    fileRow->Add(chooseButton, wxSizerFlags(1).Border(wxALL, 5));
    m_fileLabel = new wxStaticText(m_panel, wxID_ANY, "--", wxDefaultPosition, wxDefaultSize,
                                   wxST_NO_AUTORESIZE | wxALIGN_CENTRE);
    fileRow->Add(m_fileLabel, wxSizerFlags(3).Align(wxALIGN_CENTRE).Border(wxALL, 5));
    chooseButton->SetFocus();
    column->Add(fileRow, wxSizerFlags(0));

    auto* scopeRow = new wxBoxSizer(wxHORIZONTAL);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* scopesButton = new wxButton(m_panel, IdXtmImportScopes, _("Scopes to assign..."));
    buttons->Add(scopesButton, wxSizerFlags(0).Expand().Border(wxALL, 5));
    wxButton* rightsButton = nullptr;
    if (!g_SingleUser) {
        rightsButton = new wxButton(m_panel, IdXtmImportRights, _("Access rights") + " ...");
        buttons->Add(rightsButton, wxSizerFlags(0).Expand().Border(wxALL, 5));
    }
    scopeRow->Add(buttons, wxSizerFlags(0));
    // GTK sizes a list by its columns: the log's wide column would make the
    // dialog as wide, so both lists are given a width of their own.
    m_scopeList = new wxListCtrl(m_panel, IdXtmImportLists, wxDefaultPosition, wxSize(200, 200),
                                 wxLC_REPORT | wxBORDER_SUNKEN);
    m_scopeList->AppendColumn(_("Chosen Scopes"), wxLIST_FORMAT_LEFT,
                              m_scopeList->GetClientSize().x);
    scopeRow->Add(m_scopeList, wxSizerFlags(1).Expand().Border(wxALL, 5));
    column->Add(scopeRow, wxSizerFlags(1).Expand().Border(wxALL, 5));

    m_logList = new wxListCtrl(m_panel, IdXtmImportLists, wxDefaultPosition, wxSize(200, 200),
                               wxLC_REPORT | wxBORDER_SUNKEN);
    m_logList->AppendColumn(_("Import log"), wxLIST_FORMAT_LEFT, kLogColumnWidth);
    column->Add(m_logList, wxSizerFlags(1).Expand().Border(wxALL, 5));

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    m_startButton = new wxButton(m_panel, IdXtmStartImport, _("Start import"));
    m_cancelButton = new wxButton(m_panel, wxID_CANCEL, _("Cancel"));
    buttonRow->Add(m_startButton, wxSizerFlags(1).Border(wxALL, 5));
    buttonRow->Add(m_cancelButton, wxSizerFlags(1).Border(wxALL, 5));
    column->Add(buttonRow, wxSizerFlags(0).Center());
    m_panel->SetSizer(column);
    m_escapeKey.Register();

    chooseButton->Connect(IdXtmImportChooseFile, wxEVT_COMMAND_BUTTON_CLICKED,
                          wxCommandEventHandler(XtmImportDlg::OnChooseFile), nullptr, this);
    scopesButton->Connect(IdXtmImportScopes, wxEVT_COMMAND_BUTTON_CLICKED,
                          wxCommandEventHandler(XtmImportDlg::OnScopes), nullptr, this);
    if (rightsButton)
        rightsButton->Connect(IdXtmImportRights, wxEVT_COMMAND_BUTTON_CLICKED,
                              wxCommandEventHandler(XtmImportDlg::OnAccessRights), nullptr, this);
    m_startButton->Connect(IdXtmStartImport, wxEVT_COMMAND_BUTTON_CLICKED,
                           wxCommandEventHandler(XtmImportDlg::OnStartImport), nullptr, this);
    m_startButton->Disable();

    SetSizer(top);
    top->Fit(this);
    m_scopeList->SetColumnWidth(0, m_scopeList->GetClientSize().x);
    SetMinClientSize(GetClientSize());
    Centre(wxBOTH);
    ShowModal();
    // Every way out (Cancel, Close, the close box) ends up here.
    m_escapeKey.Unregister();
}

XtmImportDlg::~XtmImportDlg()
{
    if (g_XtmImportDialog == this)
        g_XtmImportDialog = nullptr;
}

void XtmImportDlg::AppendLog(std::string line)
{
    m_logList->InsertItem(m_logList->GetItemCount(), wxString::FromUTF8(line));
}

void XtmImportDlg::ResetLog()
{
    m_logList->ClearAll();
    m_logList->AppendColumn(_("Import log"), wxLIST_FORMAT_LEFT, kLogColumnWidth);
}

void XtmImportDlg::OnChooseFile(wxCommandEvent&)
{
    m_startButton->Disable();
    wxFileDialog chooser(this, _("Select an XTM file to import"), g_XtmImportFolder,
                         wxEmptyString, "*.xtm", wxFD_OPEN, wxDefaultPosition, wxDefaultSize,
                         "filedlg");
    // The chooser's path, not its folder: a path typed into it may lie
    // elsewhere.
    const wxString path = chooser.ShowModal() == wxID_OK ? chooser.GetPath() : wxString();
    if (path.empty())
        return;
    g_XtmImportFolder = wxPathOnly(path);
    const std::string name = wxFileNameFromPath(path).utf8_string();

    // The earlier file goes first, so that two large ones are never held
    // at once.
    int64_t size = 0;
    switch (ReadXtmImportFile(std::string(path.fn_str()), g_XtmImportSizeLimit, &m_buffer,
                              &size)) {
    case XtmFileRead::CannotOpen:
        return;
    case XtmFileRead::Empty:
        ResetLog();
        AppendLog("The file " + name + " is empty");
        AppendLog("Unable to import XTM file");
        return;
    case XtmFileRead::TooLarge:
        ResetLog();
        AppendLog("The file " + name + " is too large to import: " + std::to_string(size) +
                  " bytes, at most " + std::to_string(g_XtmImportSizeLimit));
        AppendLog("Unable to import XTM file");
        return;
    case XtmFileRead::OutOfMemory:
        ResetLog();
        AppendLog("Not enough memory to read the file " + name + " (" + std::to_string(size) +
                  " bytes)");
        AppendLog("Unable to import XTM file");
        return;
    case XtmFileRead::Read:
        break;
    }
    ResetLog();
    AppendLog("Reading file " + name + " into memory");

    if (!HoldsXtmTopicMap(m_buffer)) {
        AppendLog("This file doesn't contain any valid Topic Map");
        AppendLog("Unable to import XTM file");
        return;
    }

    m_startButton->Enable();
    wxString folder, base, extension;
    wxFileName::SplitPath(path, &folder, &base, &extension);
    m_fileLabel->SetLabelText(extension.empty() ? base : base + "." + extension);
    m_fileLabel->SetToolTip(path);
    wxToolTip::SetDelay(1000);
}

void XtmImportDlg::OnScopes(wxCommandEvent&)
{
    // The objects are not made yet: whoever imports chooses their scopes.
    ScopeditImport editor(this, _("Scopes to assign to the imported Topic Map"),
                          wxGetMousePosition(), wxSize(ScopeEditorWidth, ScopeEditorHeight));
    editor.Preset(ScopeChoice{m_scopeIds, m_scopeNames});
    editor.ShowModal();
    if (editor.Choice()) {
        m_scopeIds = editor.Choice()->ids;
        m_scopeNames = editor.Choice()->names;
    }
    m_scopeList->ClearAll();
    m_scopeList->AppendColumn(_("Chosen Scopes"), wxLIST_FORMAT_LEFT, kScopeColumnWidth);
    for (const std::string& name : m_scopeNames)
        m_scopeList->InsertItem(m_scopeList->GetItemCount(), wxString::FromUTF8(name));
}

void XtmImportDlg::OnAccessRights(wxCommandEvent&)
{
    DlgImportSecurity rights(this, wxGetMousePosition(),
                             RightsChoice{m_ownerId, m_groupId, std::string(m_rights, 3)});
    rights.ShowModal();
    if (rights.Choice())
        CopyRightsChoice(*rights.Choice(), &m_ownerId, &m_groupId, m_rights);
}

void XtmImportDlg::OnStartImport(wxCommandEvent&)
{
    m_logList->DeleteAllItems();
    wxBeginBusyCursor();
    g_XtmImportRunner(m_buffer, m_scopeIds, XtmImportLogCallback, m_ownerId, m_groupId,
                      m_rights);
    if (g_MainFrame)
        g_MainFrame->ShowTopic(g_CurrentTopicId);
    m_startButton->Disable();
    m_cancelButton->SetLabel(_("Close"));
    // The outcome is the last line: show it.
    if (m_logList->GetItemCount() > 0)
        m_logList->EnsureVisible(m_logList->GetItemCount() - 1);
    // The import may have made roles, association types, scopes, classes
    // and constraints.
    FillLookupCaches();
    // New scopes become choices of the main window's filter, which stays as
    // it was.
    if (g_MainFrame)
        g_MainFrame->FillScopeFilter();
    wxEndBusyCursor();
}

void XtmImportDlg::OnEscapeHotKey(wxKeyEvent&)
{
    m_escapeKey.Unregister();
}
