// The access-rights button of the toolbar row, on multi-user connections.
#pragma once

#include <wx/bmpbuttn.h>

class CSecurityButton : public wxBitmapButton {
public:
    CSecurityButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap);

    // Opens the access-rights dialog of the topic on display.
    void OnClick(wxCommandEvent& event);
};
