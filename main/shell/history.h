// The navigation history and the shortcut list, process-wide (globals.h):
// recording a visit, starting the history afresh, adding a shortcut. The
// history is stored, and the windows refreshed, by the callers. GUI thread.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>

// Records a visit of the topic under the main window's scope filter. A
// topic right before or after the cursor is moved onto instead, whatever
// its scope, keeping its entry; otherwise the visit follows the cursor, and
// the entries that followed it are dropped.
void PushHistory(int64_t topicId, const std::string& title);

// The history becomes the topic on display alone (g_CurrentTopicId, the
// scope filter, its title), with the cursor on it.
void ResetHistory();

// Adds the topic to the shortcuts, its title on one line, and stores the
// list (UpdateShortcuts); a topic that is a shortcut already, in any scope,
// changes nothing. Its scope becomes a group, expanded, when it is not one.
// False when the list could not be stored (it is kept in memory all the same).
bool AddShortcut(int64_t topicId, int64_t scopeId, const wxString& title);

// Makes the scope a shortcut group, expanded, unless it is one; the groups
// stay in ascending order, each with its own flag.
void AddShortcutGroup(int64_t scopeId);
