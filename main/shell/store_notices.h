// What the store tells the user after the fact: a write that failed
// because the disk was full, and user names it had to change.
#pragma once

#include <wx/string.h>

#include <string>
#include <utility>
#include <vector>

class wxWindow;

// Says "The disk holding the repository is full" when the plug-in tells of
// a write that failed for that reason since it was last asked; the failed
// call has already worded its own failure. Nothing with a plug-in that
// cannot tell. True when it said so. GUI thread.
bool SayIfDiskFull(wxWindow* parent);

// A user renamed when the repository was opened: the name before, the name
// after.
using RenamedUser = std::pair<std::string, std::string>;

// The renamed users the plug-in hands back at login, one "before\tafter"
// line each; lines of another shape are skipped.
std::vector<RenamedUser> ParseRenamedUsers(const std::string& lines);

// The message that tells the user of the renamed users.
wxString RenamedUsersMessage(const std::vector<RenamedUser>& renamed);
