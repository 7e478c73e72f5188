// The main window's status bar: one field, where the upload handler writes
// the files still waiting and the toolkit shows the help of menu items.
#pragma once

#include <wx/statusbr.h>

class StatusBar : public wxStatusBar {
public:
    explicit StatusBar(wxWindow* parent);

private:
    void OnSize(wxSizeEvent& event);

    wxDECLARE_EVENT_TABLE();
};
