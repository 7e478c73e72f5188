// The role chooser: a small modal list of candidate roles, by name, from
// which the user picks the role a dropped topic plays. GUI thread.
#pragma once

#include <wx/dialog.h>

#include <cstdint>
#include <vector>

class wxListBox;
class wxPanel;

inline constexpr int IdSelectRoleList = 111;
inline constexpr int IdSelectRoleOk = 109;

// The caller runs the dialog with ShowModal and reads ChosenRole afterwards:
// 0 when no role was chosen. OK (or a double click) ends the dialog with 1;
// Cancel and the close box with wxID_CANCEL.
class DlgSelectRole : public wxDialog {
public:
    // One entry per distinct name among the candidates, in their order,
    // standing for the first candidate of that name; a role missing from
    // the role cache is listed as " ".
    DlgSelectRole(std::vector<int64_t> candidateRoles, wxWindow* parent);

    void OnOK(wxCommandEvent& event);

    // The candidate behind the entry chosen by OK; 0 until then.
    int64_t ChosenRole() const { return m_chosenRole; }

    wxListBox* m_list = nullptr;
    std::vector<int64_t> m_candidateRoles;
    wxPanel* m_panel = nullptr;

private:
    // The candidate each entry stands for, by entry.
    std::vector<int64_t> m_entryRoles;
    int64_t m_chosenRole = 0;

    wxDECLARE_EVENT_TABLE();
};
