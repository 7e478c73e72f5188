/*
 * Asks for a report name in a modal dialog, tinted with the connection's colour when it has one.
 * The constructor builds the layout, binds the handlers and runs the dialog itself, so it returns
 * only after the dialog has closed. Both the OK button and Enter in the text field run OnOk, which
 * stores the text and marks the dialog accepted.
 */
#include "reports/report_name_dialog.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "shell/bitmap_panel.h"
#include "shell/connection_background.h"
#include "shell/globals.h"

namespace {

constexpr int IdNameOk = 1000;

}  // namespace

std::optional<wxColour> ReportEditorColour()
{
    // A negative index wraps on this cast, but the test below rejects it first.
    const size_t connection = static_cast<size_t>(g_ConnectionIndex);
    // A colour is given only when the index fits both per-connection vectors, custom colours are
    // on, and no bitmap background is set.
    if (g_ConnectionIndex < 0 || connection >= g_ConnectionCustomColors.size() ||
        connection >= g_ConnectionColorBitmap.size() || !g_ConnectionCustomColors[connection] ||
        g_ConnectionColorBitmap[connection])
        return std::nullopt;
    return ConnectionColour(g_DefaultColorRed, g_DefaultColorGreen, g_DefaultColorBlue);
}

EnterReportName::EnterReportName(wxWindow* parent, std::string* name)
    : wxDialog(parent, wxID_ANY, "Enter Report Name", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog")
    , m_name(name)
{
    if (const auto colour = ReportEditorColour())
        SetBackgroundColour(*colour);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* panel = NewDefaultBackgroundPanel(this);
    sizer->Add(panel, 1, wxEXPAND);
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(panelSizer);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(panel, wxID_ANY, _("Report Name :")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    m_text = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(200, -1),
                            wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
    row->Add(m_text, 0, wxALL, 10);
    row->Add(new wxStaticText(panel, wxID_ANY, ".VelmoraReport"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    panelSizer->Add(row, 0, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(panel, IdNameOk, _("OK"));
    ok->SetDefault();
    buttons->Add(ok, 1, wxALL, 5);
    buttons->Add(new wxButton(panel, wxID_CANCEL, _("Cancel")), 1, wxALL, 5);
    panelSizer->Add(buttons, 0, wxALIGN_CENTER);
    SetSizer(sizer);

    m_text->SetFocus();
    Bind(wxEVT_BUTTON, &EnterReportName::OnOk, this, IdNameOk);
    m_text->Bind(wxEVT_TEXT_ENTER, &EnterReportName::OnOk, this);
    Centre();
    Fit();
    // Callers read Accepted() after construction, since the modal loop has already ended here.
    ShowModal();
}

EnterReportName::~EnterReportName() = default;

void EnterReportName::OnOk(wxCommandEvent&)
{
    *m_name = m_text->GetValue().utf8_string();
    m_accepted = true;
    // The code passed to EndModal is not used; m_accepted carries the outcome.
    EndModal(0);
}
