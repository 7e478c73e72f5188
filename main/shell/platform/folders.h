// Where the program's files are: the installation root comes from the
// executable's own location, never from the working directory, so that no
// library is ever loaded from a folder the caller chose.
#pragma once

#include <wx/string.h>

// The file of the running program, as the kernel names it (/proc/self/exe).
wxString ExecutablePath();

// The installation root: the parent of the folder that holds the program,
// with a trailing "/"; empty when the program's place is unknown.
wxString InstallationRoot();

// The user's home folder.
wxString HomeFolder();

// The folder a file or folder chooser opens on: last, the folder the user
// last chose in that chooser, else first (the home folder when empty). A
// folder is passed over when it is relative (it would follow the working
// directory), missing, or inside the installation root. Each chooser keeps
// its own last folder, for the life of the process.
wxString DialogStartFolder(const wxString& last, const wxString& first = wxString());

// Tests put other places in; an empty text restores the real one.
void OverrideExecutablePath(const wxString& path);
void OverrideHomeFolder(const wxString& path);

// Makes a folder, and any missing folder above it, readable only by the
// user (mode 0700): they hold the user's database files and documents. A
// folder that exists already is left as it is. True when the folder exists
// afterwards.
bool MakePrivateFolder(const wxString& path);

// Fills g_RootFolder, g_PluginFolder, g_BitmapsFolder, g_LocaleFolder and
// g_DocsFolder from the places above.
void ComputeFolders();
