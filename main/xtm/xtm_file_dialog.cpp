/*
 * Builds the frame that the XTM import and export dialogs share, in two steps. The constructor
 * puts the background panel into the top sizer and the file row at the head of m_column. A derived
 * dialog then adds its own rows to m_column. FinishFrame appends the log and the button row, gives
 * m_column to the panel and sizes the dialog. The Escape key is registered at the end of
 * FinishFrame and released once the modal loop returns, so ShowModal must come after FinishFrame.
 * ShowChosenFile and ShowRunEnded switch the start button on and off around a run.
 */
#include "xtm/xtm_file_dialog.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

#include "shell/bitmap_panel.h"
#include "shell/program_images.h"

XtmFileDialog::XtmFileDialog(wxWindow* parent, const wxString& title, const wxPoint& pos,
                             const wxSize& size, int chooseId, const wxPoint& labelPosition,
                             const wxSize& labelSize)
    : wxDialog(parent, wxID_ANY, title, pos, size, wxDEFAULT_DIALOG_STYLE, "dialog")
    , m_escapeKey(this, [this](wxKeyEvent& event) { OnEscapeHotKey(event); })
{
    SetIcon(ProgramIcon());
    m_top = new wxBoxSizer(wxVERTICAL);
    m_panel = NewDefaultBackgroundPanel(this);
    m_top->Add(m_panel, wxSizerFlags(1).Expand());
    m_column = new wxBoxSizer(wxVERTICAL);

    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    auto* chooseButton = new wxButton(m_panel, chooseId, _("Choose file") + "..");
    fileRow->Add(chooseButton, wxSizerFlags(1).Border(wxALL, 5));
    // Without auto-resize the label keeps the size it was given, so a long file name does not
    // widen the row.
    m_fileLabel = new wxStaticText(m_panel, wxID_ANY, "--", labelPosition, labelSize,
                                   wxST_NO_AUTORESIZE | wxALIGN_CENTRE);
    // With proportions 1 and 3, the button takes a quarter of the row's width and the label three
    // quarters.
    fileRow->Add(m_fileLabel, wxSizerFlags(3).Align(wxALIGN_CENTRE).Border(wxALL, 5));
    chooseButton->SetFocus();
    m_column->Add(fileRow, wxSizerFlags(0));
}

void XtmFileDialog::FinishFrame(const XtmLogLook& log, int startId, const wxString& startLabel)
{
    m_logList = new wxListCtrl(m_panel, log.id, log.position, log.size,
                               wxLC_REPORT | wxBORDER_SUNKEN);
    m_logList->AppendColumn(log.title, wxLIST_FORMAT_LEFT, XtmLogColumnWidth);
    m_column->Add(m_logList, wxSizerFlags(log.proportion).Expand().Border(wxALL, 5));

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    m_startButton = new wxButton(m_panel, startId, startLabel);
    m_cancelButton = new wxButton(m_panel, wxID_CANCEL, _("Cancel"));
    buttonRow->Add(m_startButton, wxSizerFlags(1).Border(wxALL, 5));
    buttonRow->Add(m_cancelButton, wxSizerFlags(1).Border(wxALL, 5));
    m_column->Add(buttonRow, wxSizerFlags(0).Center());
    m_panel->SetSizer(m_column);
    m_escapeKey.Register();
    // The start button stays off until ShowChosenFile accepts a file.
    m_startButton->Disable();

    SetSizer(m_top);
    m_top->Fit(this);
}

int XtmFileDialog::ShowModal()
{
    const int code = wxDialog::ShowModal();
    m_escapeKey.Unregister();
    return code;
}

void XtmFileDialog::OnEscapeHotKey(wxKeyEvent& event) { m_escapeKey.PassOn(event); }

void XtmFileDialog::AppendLog(std::string line)
{
    m_logList->InsertItem(m_logList->GetItemCount(), wxString::FromUTF8(line));
}

void XtmFileDialog::ShowChosenFile(const wxString& path)
{
    m_startButton->Enable();
    wxString folder, name, extension;
    wxFileName::SplitPath(path, &folder, &name, &extension);
    // For a path ending in map.xtm the label reads map.xtm. A file with no extension shows its
    // bare name, with no trailing dot.
    m_fileLabel->SetLabelText(extension.empty() ? name : name + "." + extension);
    m_fileLabel->SetToolTip(path);
    // The delay is static, so it sets one second for every tooltip in the application, not only
    // this label's.
    wxToolTip::SetDelay(1000);
}

void XtmFileDialog::ShowRunEnded()
{
    // The start button that was clicked holds the keyboard; disabled, it
    // would leave the dialog deaf to Escape and Return.
    m_cancelButton->SetFocus();
    m_startButton->Disable();
    m_cancelButton->SetLabel(_("Close"));
}
