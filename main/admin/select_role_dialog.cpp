/*
 * Builds a modal list of role names from candidate role ids and maps the chosen entry back to its
 * role id. Each name comes from the global role cache, and a repeated name gets no second entry,
 * so a separate vector records which candidate each entry stands for. A double click and the OK
 * button share OnOK, which keeps the dialog open until an entry is selected.
 */
#include "admin/select_role_dialog.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "shell/bitmap_panel.h"
#include "shell/globals.h"

// clang-format off
wxBEGIN_EVENT_TABLE(DlgSelectRole, wxDialog)
    EVT_LISTBOX_DCLICK(IdSelectRoleList, DlgSelectRole::OnOK)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// Searches the parallel role caches linearly, up to the shorter one. Every uncached id gives the
// same " " text, so all uncached candidates collapse into one entry.
wxString RoleText(int64_t role)
{
    const size_t count = std::min(g_RoleIds.size(), g_RoleNames.size());
    for (size_t i = 0; i < count; ++i)
        if (g_RoleIds[i] == role)
            return wxString::FromUTF8(g_RoleNames[i]);
    return " ";
}

}  // namespace

DlgSelectRole::DlgSelectRole(std::vector<int64_t> candidateRoles, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Select a role"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX),
      m_candidateRoles(std::move(candidateRoles))
{
    m_panel = NewDefaultBackgroundPanel(this);
    const wxSizerFlags centred = wxSizerFlags().Centre().Border(wxALL, 5);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(m_panel, wxID_ANY, _("Possible roles")), centred);
    m_list = new wxListBox(m_panel, IdSelectRoleList, wxDefaultPosition, wxSize(-1, 100), 0,
                           nullptr, wxLB_SINGLE);
    column->Add(m_list, centred);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(m_panel, IdSelectRoleOk, _("OK"));
    auto* cancel = new wxButton(m_panel, wxID_CANCEL, _("Cancel"));
    // Both as wide as the wider one.
    const wxSize size(std::max(ok->GetBestSize().x, cancel->GetBestSize().x), -1);
    ok->SetMinSize(size);
    cancel->SetMinSize(size);
    buttons->Add(ok, wxSizerFlags().Border(wxALL, 5));
    buttons->Add(cancel, wxSizerFlags().Border(wxALL, 5));
    column->Add(buttons, wxSizerFlags().Centre());
    m_panel->SetSizer(column);

    for (int64_t role : m_candidateRoles) {
        const wxString text = RoleText(role);
        // The match is exact and case-sensitive, and a later candidate with the same text is
        // dropped. This keeps m_entryRoles aligned with the list: for example, roles 4 and 9 both
        // named "Author" give one entry that stands for 4.
        if (m_list->FindString(text, true) != wxNOT_FOUND)
            continue;
        m_list->Append(text);
        m_entryRoles.push_back(role);
    }
    Bind(wxEVT_BUTTON, &DlgSelectRole::OnOK, this, IdSelectRoleOk);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(m_panel, wxSizerFlags(1).Expand());
    SetSizerAndFit(outer);
    CentreOnScreen();
}

void DlgSelectRole::OnOK(wxCommandEvent&)
{
    const int entry = m_list->GetSelection();
    // The bounds check keeps the selection from indexing past m_entryRoles. The message box leaves
    // the dialog open for another try.
    if (entry == wxNOT_FOUND || static_cast<size_t>(entry) >= m_entryRoles.size()) {
        wxMessageBox(_("No value selected"), "Message", wxOK | wxCENTRE);
        return;
    }
    m_chosenRole = m_entryRoles[static_cast<size_t>(entry)];
    // m_chosenRole is set before EndModal, so the caller can read it once ShowModal returns 1.
    EndModal(1);
}
