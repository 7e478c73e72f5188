#include "browse/security_button.h"

CSecurityButton::CSecurityButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap)
    : wxBitmapButton(parent, id, bitmap, wxDefaultPosition, wxSize(20, 20), wxBU_AUTODRAW)
{
    Enable();
    Bind(wxEVT_BUTTON, &CSecurityButton::OnClick, this, GetId());
}

void CSecurityButton::OnClick(wxCommandEvent&)
{
    // The rights dialog comes with the access-control windows; until then
    // the button has nothing to open.
}
