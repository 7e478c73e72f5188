// What the note's commands decide without a window.
#pragma once

#include <wx/string.h>

// Whether a link clicked in a note may open: an http, https, ftp or mailto
// address (the scheme in any case).
bool IsBrowsableAddress(const wxString& address);
