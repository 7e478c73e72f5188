/*
 * Writes a document's content to a file in a folder and opens it with a program, or opens a
 * web-address document in the browser. Every outside action goes through the DocumentLauncher held
 * by CurrentDocumentLauncher, so starting processes, desktop queries, dialogs and error messages
 * can all be replaced. OpenDocumentWithApplication writes the file whole. OpenWrittenDocument then
 * tries the program stored for the extension, then the desktop default, then a program the user
 * picks, and stores that pick for the extension. OpeningApplicationName predicts the program
 * without the document being on disk, by typing a one-byte probe file and reading the matching
 * desktop entry.
 */
#include "documents/document_opening.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/textfile.h>
#include <wx/tokenzr.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "documents/file_types.h"
#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/platform/files.h"
#include "shell/platform/process.h"

// Passed to posix_spawnp so that the child inherits this process's environment, including the PATH
// used to find the program.
extern char** environ;

namespace {

// Runs a program, waits for it and gives back the first line it printed;
// empty when it could not run or failed.
wxString FirstOutputLine(const std::vector<wxString>& argv)
{
    std::vector<std::string> texts;
    for (const wxString& arg : argv)
        texts.push_back(arg.utf8_string());
    std::vector<char*> args;
    for (std::string& text : texts)
        args.push_back(text.data());
    args.push_back(nullptr);

    int pipeEnds[2];
    // O_CLOEXEC keeps both pipe ends out of other programs this process starts. The child still
    // gets the write end as its output through the dup2 action, because dup2 clears that flag on
    // the copy.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return wxString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    // The child's error output is thrown away, so only its standard output reaches the pipe.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end at once; while it stays open, read would never see
    // end-of-file after the child exits.
    close(pipeEnds[1]);

    std::string output;
    char buffer[512];
    ssize_t n = 0;
    // Reads until end-of-file and retries any read that a signal interrupts. Nothing is read when
    // the spawn failed.
    while (spawned == 0 && ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0)
            output.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    if (spawned != 0)
        return wxString();
    int status = 0;
    // Reaps the child, retrying whenever a signal interrupts waitpid.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A non-zero exit, or death by a signal, counts as failure even when the child printed
    // something.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return wxString();
    // Example: the output "text/plain\nmore" gives "text/plain". Output without a newline is taken
    // whole, because find then returns npos.
    return wxString::FromUTF8(output.substr(0, output.find('\n'))).Strip(wxString::both);
}

wxString DesktopDefaultApplication(const wxString& path)
{
    // Two queries: first the file's MIME type, then the desktop entry registered as the default
    // for that type.
    const wxString type = FirstOutputLine({"xdg-mime", "query", "filetype", path});
    if (type.empty())
        return wxString();
    return FirstOutputLine({"xdg-mime", "query", "default", type});
}

wxString ChooseProgram(wxWindow* parent)
{
    // Programs seldom have an extension: every file is shown.
    wxFileDialog dialog(parent, _("Open with"), g_ProgramFilesFolder, wxEmptyString, "*",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    return dialog.GetPath();
}

void ShowError(const wxString& message, const wxString& caption)
{
    wxMessageBox(message, caption, wxOK | wxICON_ERROR);
}

struct FreeData {
    void operator()(char* data) const { std::free(data); }
};

// The folder as the user reads it, without its closing "/".
wxString FolderText(const wxString& folder)
{
    // The root folder "/" is kept as it is, while "docs/" becomes "docs".
    return folder.length() > 1 && folder.EndsWith("/") ? folder.substr(0, folder.length() - 1) : folder;
}

}  // namespace

DocumentLauncher SystemDocumentLauncher()
{
    DocumentLauncher launcher;
    // startProcess reports success when RunCommand returns a non-zero value.
    launcher.startProcess = [](const std::vector<wxString>& argv) { return RunCommand(argv) != 0; };
    launcher.defaultApplication = DesktopDefaultApplication;
    launcher.openWithDefault = [](const wxString& path) { return wxLaunchDefaultApplication(path); };
    launcher.openInBrowser = [](const wxString& address) { return wxLaunchDefaultBrowser(address); };
    launcher.chooseProgram = ChooseProgram;
    launcher.showError = ShowError;
    return launcher;
}

DocumentLauncher& CurrentDocumentLauncher()
{
    // Built once from the system launcher. The returned reference lets callers swap single
    // functions.
    static DocumentLauncher launcher = SystemDocumentLauncher();
    return launcher;
}

bool IsWebAddress(const wxString& name)
{
    // The prefixes are matched case-sensitively, so "HTTP:" or "mailto:" is not taken as a web
    // address.
    for (const char* prefix : {"http:", "https:", "ftp:", "sftp:"})
        if (name.StartsWith(prefix))
            return true;
    return false;
}

wxString DocumentFilePath(const wxString& folder, const wxString& title)
{
    // Refuses titles that would leave the folder or name no file: an empty title, ".", "..", any
    // "/" or an embedded NUL. The folder must already end with "/", because the two are joined as
    // they are: "/tmp/" and "a.txt" give "/tmp/a.txt".
    if (title.empty() || title == "." || title == ".." || title.Find('/') != wxNOT_FOUND ||
        title.Find(wxUniChar(0)) != wxNOT_FOUND)
        return wxString();
    return folder + title;
}

bool WriteDocumentFile(const wxString& path, const char* data, size_t size)
{
    // Renamed over the path only once whole: a failed write keeps the file
    // the user had, and a link at the path is replaced, its target left alone.
    ReplacingFile file;
    if (!file.Open(path.utf8_string(), 0600, false))
        return false;
    // A size of zero writes nothing but still commits, which leaves an empty file.
    if (size > 0 && std::fwrite(data, 1, size, file.Stream()) != size)
        return false;
    return file.Commit();
}

void OpenDocumentWithApplication(char* data, wxString name, int size, wxString folder, bool open)
{
    // Takes ownership of data at once, so every return path releases it with free(). The caller
    // must therefore have allocated it with the malloc family.
    std::unique_ptr<char, FreeData> content(data);
    DocumentLauncher& launcher = CurrentDocumentLauncher();

    if (IsWebAddress(name)) {
        // A web address is never written to disk: opening it sends it to the browser, and saving
        // it only reports that there is no file.
        if (open)
            launcher.openInBrowser(name);
        else
            launcher.showError(_("This document is a web address: there is no file to save.\n") + name,
                               _("Save File"));
        return;
    }

    const wxString path = DocumentFilePath(folder, name);
    // An unusable title stops here, before anything is written.
    if (path.empty()) {
        launcher.showError(_("This document's name cannot be a file name:\n") + name, _("Open File"));
        return;
    }
    {
        std::unique_ptr<wxBusyCursor> busy;
        if (wxTheApp)
            busy = std::make_unique<wxBusyCursor>();
        // A negative size counts as zero, so an empty file is written.
        const bool written = WriteDocumentFile(path, content.get(), size > 0 ? static_cast<size_t>(size) : 0);
        // The content is freed as soon as it is written, before any error is shown or any program
        // is chosen.
        content.reset();
        if (!written) {
            launcher.showError(_("The document could not be written to the file:\n") + path, _("Open File"));
            return;
        }
    }
    // When open is false, the call only saves the file into the folder.
    if (open)
        OpenWrittenDocument(path, name, folder);
}

void OpenWrittenDocument(const wxString& path, const wxString& name, const wxString& folder)
{
    DocumentLauncher& launcher = CurrentDocumentLauncher();
    const wxString extension = FileExtension(name);
    // A stored association for the extension takes precedence over the desktop; k is its index in
    // g_MimeApplications.
    const int k = extension.empty() ? -1 : FindMimeAssociation(extension);
    if (k >= 0) {
        // The result of startProcess is not checked, so a failed start shows no error here.
        launcher.startProcess({g_MimeApplications[static_cast<size_t>(k)], path});
        return;
    }

    // xdg-open starts whatever the desktop says, so only a named
    // application shows that the file will really be opened.
    if (!launcher.defaultApplication(path).empty() && launcher.openWithDefault(path))
        return;

    // Reached when no association exists, or when the desktop names no default or fails to open
    // the file.
    const wxString program = launcher.chooseProgram(MainWindowParent());
    if (program.empty()) {
        launcher.showError(wxString::Format(_("No application associated to this file type\nThe file "
                                              "was downloaded in the %s directory"),
                                            FolderText(folder)),
                           _("Open File"));
        return;
    }
    // A program the user picked that cannot be run is refused and not stored.
    if (!IsRunnableProgram(program)) {
        launcher.showError(_("This application doesn't exist") + "\n" + program, _("Open File"));
        return;
    }
    // Only a file with an extension gets its chosen program stored, as the association for that
    // extension.
    if (!extension.empty())
        AppendMimeAssociation(extension, program);
    launcher.startProcess({program, path});
}

wxString DesktopEntryProgram(const wxString& desktopEntry)
{
    // Search order: the user's data folder first, then each system data folder in turn, with the
    // usual defaults when the variables are unset.
    wxString dataHome = wxGetenv("XDG_DATA_HOME");
    if (dataHome.empty())
        dataHome = wxGetHomeDir() + "/.local/share";
    wxString dataDirs = wxGetenv("XDG_DATA_DIRS");
    if (dataDirs.empty())
        dataDirs = "/usr/local/share:/usr/share";
    wxArrayString folders = wxStringTokenize(dataDirs, ":");
    folders.Insert(dataHome, 0);
    for (const wxString& folder : folders) {
        const wxString path = folder + "/applications/" + desktopEntry;
        if (!wxFileName::FileExists(path))
            continue;
        wxTextFile file;
        if (!file.Open(path, wxConvUTF8))
            continue;
        bool inEntry = false;
        for (wxString line = file.GetFirstLine(); !file.Eof(); line = file.GetNextLine()) {
            line.Trim(false);
            // Each group header sets whether the following lines are inside [Desktop Entry], so
            // only an Exec= key in that group counts.
            if (line.StartsWith("["))
                inEntry = line.StartsWith("[Desktop Entry]");
            else if (inEntry && line.StartsWith("Exec=")) {
                wxString command = line.Mid(5).Trim(false);
                wxString program;
                // A quoted command keeps the text inside the quotes; otherwise the program runs up
                // to the first space. Then only the last path part is kept, so
                // "Exec=/usr/bin/viewer %U" gives "viewer".
                if (command.StartsWith("\""))
                    program = command.Mid(1).BeforeFirst('"');
                else
                    program = command.BeforeFirst(' ');
                return program.AfterLast('/');
            }
        }
        // Only the first folder that holds the entry is read, so later folders cannot override it.
        break;
    }
    // Without a usable Exec= line, the entry name itself is returned without ".desktop":
    // "org.example.Viewer.desktop" gives "org.example.Viewer".
    return desktopEntry.EndsWith(".desktop") ? desktopEntry.Left(desktopEntry.length() - 8) : desktopEntry;
}

wxString OpeningApplicationName(const wxString& title)
{
    const wxString extension = FileExtension(title);
    const int k = extension.empty() ? -1 : FindMimeAssociation(extension);
    if (k >= 0)
        return g_MimeApplications[static_cast<size_t>(k)];

    // The desktop types a file by its name and content: a one-byte probe of
    // that name stands in for the document, which is not on disk.
    std::string folder = (wxFileName::GetTempDir() + "/velmora-type-XXXXXX").utf8_string();
    // mkdtemp fills in the XXXXXX in place and creates a new folder, so the probe cannot meet
    // another file with the same name.
    if (!mkdtemp(folder.data()))
        return wxString();
    const wxString path = DocumentFilePath(wxString::FromUTF8(folder) + "/", title);
    wxString entry;
    // A refused title or a failed write leaves entry empty, and the result is then empty.
    if (!path.empty() && WriteDocumentFile(path, "", 1)) {
        entry = CurrentDocumentLauncher().defaultApplication(path);
        // The probe is deleted whatever the desktop answered, and its folder is removed right
        // after.
        unlink(path.utf8_string().c_str());
    }
    rmdir(folder.c_str());
    // An empty answer gives an empty name without DesktopEntryProgram being called.
    return entry.empty() ? wxString() : DesktopEntryProgram(entry);
}
