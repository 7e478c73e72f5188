// The dialog that asks a report template's name, without its extension.
#pragma once

#include <wx/colour.h>
#include <wx/dialog.h>

#include <optional>
#include <string>

class wxTextCtrl;

class EnterReportName : public wxDialog {
public:
    // Shows the dialog modally over parent. On "OK" *name receives the typed
    // text (UTF-8); "Cancel" and the close box leave it alone.
    EnterReportName(wxWindow* parent, std::string* name);
    ~EnterReportName() override;

    // Whether the dialog ended with "OK".
    bool Accepted() const { return m_accepted; }

    wxTextCtrl* m_text = nullptr;

private:
    void OnOk(wxCommandEvent& event);

    std::string* m_name;
    bool m_accepted = false;
};

// The background colour of the report editor's windows: the connection's
// own colour when it uses one and no image; none otherwise.
std::optional<wxColour> ReportEditorColour();
