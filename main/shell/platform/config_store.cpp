/*
 * Opens a wxFileConfig for a profile that merges a per-user file with a machine-wide one, both
 * named after the profile. The user folder follows XDG_CONFIG_HOME when it is absolute, otherwise
 * .config under the home folder. OverrideConfigFolders replaces either folder, and an empty string
 * restores the default.
 */
#include "shell/platform/config_store.h"

#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/utils.h>

#include "shell/platform/folders.h"

namespace {

wxString g_userFolderOverride;
wxString g_machineFolderOverride;

wxString UserConfigFolder()
{
    if (!g_userFolderOverride.empty())
        return g_userFolderOverride;
    wxString base;
    // A relative value is ignored, so the config path never depends on the working directory.
    if (!wxGetEnv("XDG_CONFIG_HOME", &base) || !wxIsAbsolutePath(base))
        base = HomeFolder() + "/.config";
    return base + "/velmora";
}

wxString MachineConfigFolder()
{
    return g_machineFolderOverride.empty() ? wxString("/etc/velmora") : g_machineFolderOverride;
}

}  // namespace

bool IsValidProfileName(const wxString& profile)
{
    // Rejects names that would add path parts: "a/b" or ".." would leave the config folder.
    return !profile.Contains("/") && !profile.Contains("..") && !profile.Contains(wxString(L'\0'));
}

ConfigFiles ConfigFilesFor(const wxString& profile)
{
    return {UserConfigFolder() + "/" + profile + ".conf",
            MachineConfigFolder() + "/" + profile + ".conf"};
}

void OverrideConfigFolders(const wxString& userFolder, const wxString& machineFolder)
{
    g_userFolderOverride = userFolder;
    g_machineFolderOverride = machineFolder;
}

std::unique_ptr<wxConfigBase> OpenConfigStore(const wxString& profile)
{
    if (!IsValidProfileName(profile))
        return nullptr;
    ConfigFiles files = ConfigFilesFor(profile);
    // A missing folder would make every flush fail.
    wxFileName::Mkdir(UserConfigFolder(), 0700, wxPATH_MKDIR_FULL);
    return std::make_unique<wxFileConfig>(profile, wxEmptyString, files.user, files.machine,
                                          wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE);
}
