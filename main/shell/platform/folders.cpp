/*
 * Works out the program's places from the kernel's link to the running executable and from the
 * user's home, each replaceable by a test override kept in the two strings below. ExecutablePath
 * feeds InstallationRoot, which both bounds DialogStartFolder and, with HomeFolder, fills the
 * global folders in ComputeFolders. An override set after ComputeFolders has run does not reach
 * the globals it already filled.
 */
#include "shell/platform/folders.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <filesystem>
#include <system_error>

#include "shell/globals.h"

namespace {

// Empty means no override, so the real place is used.
wxString g_executableOverride;
wxString g_homeOverride;

}  // namespace

wxString ExecutablePath()
{
    if (!g_executableOverride.empty())
        return g_executableOverride;
    std::error_code error;
    // On failure error is set and the function answers an empty text, which InstallationRoot turns
    // into an unknown root.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return wxString(self.c_str(), *wxConvFileName);
}

wxString InstallationRoot()
{
    wxFileName program(ExecutablePath());
    // Without the program's own place there is no root: a relative one
    // would follow the working directory.
    if (!program.IsOk() || !program.IsAbsolute())
        return {};
    // Example: /opt/app/bin/prog gives the folder /opt/app/bin/, whose last folder is dropped, so
    // the root is /opt/app/; a program directly in / has no folder to drop and its root stays /.
    wxFileName root = wxFileName::DirName(program.GetPath());
    if (root.GetDirCount() > 0)
        root.RemoveLastDir();
    return root.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

wxString HomeFolder() { return g_homeOverride.empty() ? wxGetHomeDir() : g_homeOverride; }

wxString DialogStartFolder(const wxString& last, const wxString& first)
{
    const wxString root = InstallationRoot();
    auto usable = [&root](const wxString& folder) {
        if (folder.empty() || !wxFileName::DirExists(folder))
            return false;
        wxFileName name = wxFileName::DirName(folder);
        if (!name.IsAbsolute())
            return false;
        // Dots are resolved before the prefix test, so /opt/app/../app/docs still counts as inside
        // /opt/app/; the trailing separator on both sides keeps /opt/app2/ outside it, and an
        // unknown root excludes nothing.
        name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
        const wxString path = name.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
        return root.empty() || !path.StartsWith(root);
    };
    if (usable(last))
        return last;
    if (usable(first))
        return first;
    return HomeFolder();
}

void OverrideExecutablePath(const wxString& path) { g_executableOverride = path; }

void OverrideHomeFolder(const wxString& path) { g_homeOverride = path; }

bool MakePrivateFolder(const wxString& path)
{
    if (wxFileName::DirExists(path))
        return true;
    // The callers report, or ignore, a folder that cannot be made.
    wxLogNull quiet;
    // wxPATH_MKDIR_FULL makes every missing parent too, each made with mode 0700 less the umask.
    return wxFileName::Mkdir(path, 0700, wxPATH_MKDIR_FULL);
}

void ComputeFolders()
{
    // An unknown root leaves g_PluginFolder as the relative "lib/database/", which PluginFileName
    // refuses, so no plug-in can then be loaded.
    g_RootFolder = InstallationRoot();
    g_PluginFolder = g_RootFolder + "lib/database/";
    g_BitmapsFolder = g_RootFolder + "bitmaps/";
    g_LocaleFolder = wxFileName(ExecutablePath()).GetPath() + "/locale";
    g_DocsFolder = HomeFolder() + "/velmora.docs";
}
