// Questions about files that the program asks of the operating system.
#pragma once

#include <wx/string.h>

// 1 when path names an existing regular file (links followed) that the
// current user can open for reading, else 0.
int IsReadableFile(const wxString& path);
