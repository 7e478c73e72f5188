/*
 * A bitmap button, 20 by 20 and enabled at once, whose clicks go to OnClick.
 */
#include "browse/security_button.h"

CSecurityButton::CSecurityButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap)
    : wxBitmapButton(parent, id, bitmap, wxDefaultPosition, wxSize(20, 20), wxBU_AUTODRAW)
{
    Enable();
    Bind(wxEVT_BUTTON, &CSecurityButton::OnClick, this, GetId());
}
