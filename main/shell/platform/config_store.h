// The configuration store: one wxFileConfig per profile, reading the
// per-user file first and the machine-wide file as a read-only fallback.
// Writes go to the per-user file only; flush after each batch of writes.
#pragma once

#include <wx/string.h>

#include <memory>

class wxConfigBase;

// A profile name becomes part of a file name: one holding "/" or ".." is
// refused.
bool IsValidProfileName(const wxString& profile);

struct ConfigFiles {
    wxString user;  // $XDG_CONFIG_HOME (or ~/.config) + "/velmora/" + profile + ".conf"
    wxString machine;  // "/etc/velmora/" + profile + ".conf"
};
ConfigFiles ConfigFilesFor(const wxString& profile);

// Tests put other folders in; empty texts restore the real ones.
void OverrideConfigFolders(const wxString& userFolder, const wxString& machineFolder);

// The store of a profile, its per-user folder made (mode 0700) when missing;
// null for a refused profile name.
std::unique_ptr<wxConfigBase> OpenConfigStore(const wxString& profile);
