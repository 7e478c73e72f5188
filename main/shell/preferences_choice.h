// What the preferences dialog hands back at OK, and how its opener stores
// and applies it: the store first, at OK, where a refusal keeps the dialog
// open; the rest once the dialog has closed. GUI thread only.
#pragma once

#include <wx/string.h>

#include <array>
#include <cstddef>

#include "shell/colors_panel.h"

class wxWindow;

struct PreferencesChoice {
    wxString password;  // the new password; empty keeps it (always on single-user connections)
    wxString language;  // the canonical name to store; empty keeps the stored one
    int cleanupType = 0;  // TmpFilesCleanupNone, ...BySize or ...ByAge
    std::array<int, 3> cleanupLimits = {0, 0, 0};  // indexed by type, as g_TmpFilesCleanupLimits
    ConnectionColours colours;
};

enum class PreferencesRefusal {
    None,
    PasswordTooLong,  // longer than the store takes with its prefix
    PasswordRefused,
    LanguageRefused,
};

// The bytes a password may have beside the prefix the store hashes with it.
size_t PasswordRoom();

// Stores the new password, then the new language, and stops at the first
// the store refuses (what came before it stays stored).
PreferencesRefusal StorePreferences(const PreferencesChoice& choice);

// The refusal in an "Error" box over parent; nothing for None.
void ShowPreferencesRefusal(PreferencesRefusal refusal, wxWindow* parent);

// StorePreferences, with a refusal shown over the dialog; true when all was
// stored. What the opener hands the dialog for its OK.
bool StorePreferencesOrSay(const PreferencesChoice& choice, wxWindow* dialog);

// Once the choice is stored: puts the new language in place, writes the
// colours and the clean-up to the configuration of g_ProfileName, has the
// clean-up read its new rule, and has the main window (when there is one)
// lay out, paint and show its topic again.
void ApplyPreferences(const PreferencesChoice& choice);
