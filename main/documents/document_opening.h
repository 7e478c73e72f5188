// Showing a document with another program: its content is written to a file
// in a folder, then the program of the file-type table, the desktop's
// default application or one the user chooses is started on that file.
// Names whose text is a web address go to the browser. GUI thread only.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

class wxWindow;

// Everything that reaches outside the process, replaceable by tests.
struct DocumentLauncher {
    // Starts argv[0] with the rest as its arguments, without waiting.
    std::function<bool(const std::vector<wxString>& argv)> startProcess;
    // The desktop's default application for the file (its .desktop name),
    // empty when the desktop names none.
    std::function<wxString(const wxString& path)> defaultApplication;
    // Has the desktop open the file with its default application.
    std::function<bool(const wxString& path)> openWithDefault;
    std::function<bool(const wxString& address)> openInBrowser;
    // The program the user picks to open the file with; empty when cancelled.
    std::function<wxString(wxWindow* parent)> chooseProgram;
    // An error message box.
    std::function<void(const wxString& message, const wxString& caption)> showError;
};

// The launcher in use; the real one unless a test put another in.
DocumentLauncher& CurrentDocumentLauncher();
// The real launcher: processes, xdg-mime, the desktop and file dialogs.
DocumentLauncher SystemDocumentLauncher();

// Whether the name is a web address ("http:", "https:", "ftp:", "sftp:"
// prefixes, case-sensitive).
bool IsWebAddress(const wxString& name);

// The file a document title becomes inside folder (which ends with "/"):
// empty when the title cannot be a file name there ("", ".", "..", a "/",
// a NUL).
wxString DocumentFilePath(const wxString& folder, const wxString& title);

// Writes size bytes to path, mode 0600, through a file beside it renamed
// over path once whole: a link or file already at path is replaced, never
// followed, and stays as it was when the write fails. False when the file
// could not be written whole.
bool WriteDocumentFile(const wxString& path, const char* data, size_t size);

// Writes the document (data: size bytes from malloc, which this function
// frees on every path) as the title inside folder (ending with "/") and,
// with open, starts a program on it: the table's program for its extension,
// else the desktop's default, else one the user chooses, which is added to
// the table. Web addresses open in the browser and write nothing. Failures
// are told in a message box and start nothing.
void OpenDocumentWithApplication(char* data, wxString name, int size, wxString folder, bool open);

// Starts a program on a document already written to path (inside folder,
// ending with "/"), chosen as OpenDocumentWithApplication chooses it.
void OpenWrittenDocument(const wxString& path, const wxString& name, const wxString& folder);

// What opening a document of that title would start, by name: the program
// of the file-type table as stored, else the program of the desktop's
// default application (without its folder), else empty. Asks the launcher
// in use, as opening does.
wxString OpeningApplicationName(const wxString& title);

// The program a desktop entry ("name.desktop") starts, without its folder:
// the first word of its Exec line, from the first of the XDG data folders
// that holds it; the entry's name without ".desktop" when none does.
wxString DesktopEntryProgram(const wxString& desktopEntry);
