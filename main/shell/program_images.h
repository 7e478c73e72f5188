// The images the program loads by name from its bitmaps folder
// (g_BitmapsFolder). GUI thread.
#pragma once

#include <wx/icon.h>
#include <wx/image.h>
#include <wx/string.h>

// The PNG image of that file name, or an invalid image when the file is
// missing or unreadable; nothing is reported.
wxImage LoadProgramImage(const wxString& fileName);

// A bitmap of the image, or a blank one of the fallback size when the image
// cannot be had, for controls that need a valid bitmap.
wxBitmap ProgramBitmap(const wxString& fileName, const wxSize& fallbackSize = wxSize(16, 16));

// The program's icon ("velmora.png"), or an empty icon.
wxIcon ProgramIcon();
