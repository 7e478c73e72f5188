/*
 * Runs the XTM import dialog. Choosing a file reads it whole into m_buffer and checks that it
 * holds a topic map before the start button is enabled. The scope and rights buttons fill in the
 * choices the run will use, and starting hands the buffer, scopes, owner, group and rights to the
 * start function. While the dialog exists, g_XtmImportDialog points at it, so XtmImportLogCallback
 * can append log lines to its list. Every failure while reading is reported in a freshly reset log
 * and leaves the start button off.
 */
#include "xtm/xtm_import_dialog.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "admin/scope_editor.h"
#include "admin/security_dialogs.h"
#include "shell/globals.h"
#include "shell/platform/folders.h"
#include "xtm/xtm_import.h"
#include "xtm/xtm_import_file.h"

XtmImportDlg* g_XtmImportDialog = nullptr;
// The file size limit is 2^30 bytes, one GiB.
int64_t g_XtmImportSizeLimit = int64_t{1} << 30;
XtmImportRunner g_XtmImportRunner = ImportXtm;

namespace {

constexpr int kScopeColumnWidth = 196;

}  // namespace

// Lines logged while no import dialog exists are dropped.
void XtmImportLogCallback(std::string line)
{
    if (g_XtmImportDialog)
        g_XtmImportDialog->AppendLog(std::move(line));
}

XtmImportDlg::XtmImportDlg(wxWindow* parent, const wxPoint& pos, StartFunction start)
    : XtmFileDialog(parent, _("XTM File Import"), pos, wxSize(340, 500), IdXtmImportChooseFile,
                    wxDefaultPosition, wxDefaultSize)
    , m_start(std::move(start))
{
    g_XtmImportDialog = this;
    // Ownership defaults to the current user and the main group until OnAccessRights changes it.
    m_ownerId = g_CurrentUserId;
    m_groupId = g_MainGroupId;

    auto* scopeRow = new wxBoxSizer(wxHORIZONTAL);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* scopesButton = new wxButton(m_panel, IdXtmImportScopes, _("Scopes to assign..."));
    buttons->Add(scopesButton, wxSizerFlags(0).Expand().Border(wxALL, 5));
    wxButton* rightsButton = nullptr;
    // In single-user mode there is no rights button, so the owner and group set above stay as they
    // are.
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
    m_column->Add(scopeRow, wxSizerFlags(1).Expand().Border(wxALL, 5));

    FinishFrame({IdXtmImportLists, wxDefaultPosition, wxSize(200, 200), _("Import log"), 1},
                IdXtmStartImport, _("Start import"));
    Bind(wxEVT_BUTTON, &XtmImportDlg::OnChooseFile, this, IdXtmImportChooseFile);
    scopesButton->Bind(wxEVT_BUTTON, &XtmImportDlg::OnScopes, this);
    if (rightsButton)
        rightsButton->Bind(wxEVT_BUTTON, &XtmImportDlg::OnAccessRights, this);
    m_startButton->Bind(wxEVT_BUTTON, &XtmImportDlg::OnStartImport, this);

    // The column is widened again after FinishFrame has fitted the dialog, because fitting can
    // change the list's inner width.
    m_scopeList->SetColumnWidth(0, m_scopeList->GetClientSize().x);
    // The fitted size becomes the smallest size the user can shrink the dialog to.
    SetMinClientSize(GetClientSize());
    Centre(wxBOTH);
}

// The pointer is cleared only when it still names this dialog, so a newer dialog keeps its log.
XtmImportDlg::~XtmImportDlg()
{
    if (g_XtmImportDialog == this)
        g_XtmImportDialog = nullptr;
}

void XtmImportDlg::ResetLog()
{
    // ClearAll removes the column as well as the rows, so the column has to be added back.
    m_logList->ClearAll();
    m_logList->AppendColumn(_("Import log"), wxLIST_FORMAT_LEFT, XtmLogColumnWidth);
}

void XtmImportDlg::OnChooseFile(wxCommandEvent&)
{
    // A new choice cancels the old one: start stays off until this file passes every check.
    m_startButton->Disable();
    wxFileDialog chooser(this, _("Select an XTM file to import"),
                         DialogStartFolder(g_XtmImportFolder), wxEmptyString, "*.xtm", wxFD_OPEN,
                         wxDefaultPosition, wxDefaultSize, "filedlg");
    // The chooser's path, not its folder: a path typed into it may lie
    // elsewhere.
    const wxString path = chooser.ShowModal() == wxID_OK ? chooser.GetPath() : wxString();
    // If the chooser is cancelled, the previous bytes stay in m_buffer but start remains disabled.
    if (path.empty())
        return;
    g_XtmImportFolder = wxPathOnly(path);
    const std::string name = wxFileNameFromPath(path).utf8_string();

    // The earlier file goes first, so that two large ones are never held
    // at once.
    int64_t size = 0;
    switch (ReadXtmImportFile(std::string(path.fn_str()), g_XtmImportSizeLimit, &m_buffer,
                              &size)) {
    // A file that cannot be opened gets no log line, and the earlier log stays in place.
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

    // A file that reads but holds no topic map keeps its bytes in m_buffer. They are never fed,
    // because start stays disabled.
    if (!HoldsXtmTopicMap(m_buffer)) {
        AppendLog("This file doesn't contain any valid Topic Map");
        AppendLog("Unable to import XTM file");
        return;
    }

    ShowChosenFile(path);
}

void XtmImportDlg::OnScopes(wxCommandEvent&)
{
    // The objects are not made yet: whoever imports chooses their scopes.
    ScopeditImport editor(this, _("Scopes to assign to the imported Topic Map"),
                          wxGetMousePosition(), wxSize(ScopeEditorWidth, ScopeEditorHeight));
    // The editor opens with the current choice. If it ends without a choice, the previous ids and
    // names are kept.
    editor.Preset(ScopeChoice{m_scopeIds, m_scopeNames});
    editor.ShowModal();
    if (editor.Choice()) {
        m_scopeIds = editor.Choice()->ids;
        m_scopeNames = editor.Choice()->names;
    }
    // The list is rebuilt from m_scopeNames either way, and its column is restored after ClearAll.
    m_scopeList->ClearAll();
    m_scopeList->AppendColumn(_("Chosen Scopes"), wxLIST_FORMAT_LEFT, kScopeColumnWidth);
    for (const std::string& name : m_scopeNames)
        m_scopeList->InsertItem(m_scopeList->GetItemCount(), wxString::FromUTF8(name));
}

void XtmImportDlg::OnAccessRights(wxCommandEvent&)
{
    // Exactly the first three characters of m_rights are passed.
    DlgImportSecurity rights(this, wxGetMousePosition(),
                             RightsChoice{m_ownerId, m_groupId, std::string(m_rights, 3)});
    rights.ShowModal();
    if (rights.Choice())
        CopyRightsChoice(*rights.Choice(), &m_ownerId, &m_groupId, m_rights);
}

void XtmImportDlg::OnStartImport(wxCommandEvent&)
{
    // DeleteAllItems keeps the column, unlike ResetLog's ClearAll.
    m_logList->DeleteAllItems();
    wxBeginBusyCursor();
    // The busy cursor covers the whole run. Afterwards ShowRunEnded disables start, so another run
    // needs a file chosen again.
    m_start({m_buffer, m_scopeIds, m_ownerId, m_groupId, m_rights});
    ShowRunEnded();
    // The outcome is the last line: show it.
    if (m_logList->GetItemCount() > 0)
        m_logList->EnsureVisible(m_logList->GetItemCount() - 1);
    wxEndBusyCursor();
}
