// Note templates: the inheritable notes of the classes above a topic, and
// the dialog in which the user picks one when there are several. GUI thread.
#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxListCtrl;
class wxButton;

inline constexpr int IdTemplateList = 1003;
inline constexpr int IdTemplateOk = 1001;

// The templates as the store gives them, one text and one class name each.
struct NoteTemplates {
    std::vector<std::string> texts;
    std::vector<std::string> names;
};

// Orders the templates by class name, in byte order of the UTF-8 names
// (upper case before lower case); equal names keep their order.
void SortNoteTemplates(NoteTemplates& templates);

// "Template Selection": one row per name, in the order given. The modal
// result is 0 after OK with a row selected (Selection() then gives it),
// wxID_CANCEL after Cancel or the close box.
class TemplateSelection : public wxDialog {
public:
    TemplateSelection(wxWindow* parent, std::vector<std::string> names);
    ~TemplateSelection() override;

    void OnOk(wxCommandEvent& event);
    // The row chosen with OK; -1 before.
    int Selection() const { return m_selection; }

    wxListCtrl* m_list = nullptr;
    wxButton* m_ok = nullptr;
    wxButton* m_cancel = nullptr;

private:
    int m_selection = -1;
};
