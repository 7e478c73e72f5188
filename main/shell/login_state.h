// The changes of the login state (globals.h) after the login road filled it:
// the administrator mode, the user's groups and his language. Nothing else
// writes them. GUI thread.
#pragma once

#include <string>

// Turns the administrator mode on or off for the session: the designer view,
// a single-user connection reading what its user may not, a save of the
// user's own administrator flag. The caller shows the mode.
void SetAdministratorMode(bool on);

// Reads the logged-in user's main group and groups from the store into
// g_MainGroupId, g_UserGroupIds and g_GroupsSql, so that what he creates next
// never goes to a group that is gone. Leaves them as they were when the
// store does not know the user.
void RefreshLoginGroups();

// The user's language once the store holds it.
void SetUserLanguage(const std::string& language);
