/*
 * Keeps the navigation history (three parallel lists plus the cursor g_HistoryPosition) and the
 * shortcut lists in step. PushHistory has two paths: it moves the cursor onto a neighbouring entry
 * of the same topic, or it cuts the list after the cursor and appends, taking the scope from the
 * main window's filter. ResetHistory starts over from the topic on display. AddShortcut appends
 * the topic, stores the list through the plug-in, then makes sure its scope has a group.
 */
#include "shell/history.h"

#include <algorithm>

#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/plugin_binding.h"

namespace {

// Every append goes through here, so the three lists keep one length.
void AppendHistoryEntry(int64_t topicId, int64_t scopeId, const std::string& title)
{
    g_HistoryTopicIds.push_back(topicId);
    g_HistoryScopeIds.push_back(scopeId);
    g_HistoryTitles.push_back(title);
}

}  // namespace

void PushHistory(int64_t topicId, const std::string& title)
{
    const int count = static_cast<int>(g_HistoryTopicIds.size());
    const int cursor = g_HistoryPosition;
    // A step back: with the cursor at 3 and the same topic at index 2, the cursor becomes 2 and
    // nothing is added.
    if (cursor > 0 && cursor <= count && g_HistoryTopicIds[cursor - 1] == topicId) {
        g_HistoryPosition = cursor - 1;
        return;
    }
    if (cursor >= 0 && cursor < count - 1 && g_HistoryTopicIds[cursor + 1] == topicId) {
        g_HistoryPosition = cursor + 1;
        return;
    }
    // The visit follows the cursor; what came after it is dropped. A cursor
    // outside the list (never so once start-up has placed it) appends.
    const size_t keep = cursor >= 0 && cursor < count ? cursor + 1 : count;
    // Example: with five entries and the cursor at 1, keep is 2, so entries 2 to 4 go, the visit
    // lands at index 2 and the cursor follows it.
    g_HistoryTopicIds.resize(keep);
    g_HistoryScopeIds.resize(keep);
    g_HistoryTitles.resize(keep);
    AppendHistoryEntry(topicId, CurrentScopeFilter(), title);
    g_HistoryPosition = static_cast<int>(keep);
}

void ResetHistory()
{
    g_HistoryTopicIds.clear();
    g_HistoryScopeIds.clear();
    g_HistoryTitles.clear();
    g_HistoryPosition = 0;
    const TopicRecord* topic = CurrentTopic();
    AppendHistoryEntry(g_CurrentTopicId, CurrentScopeFilter(), topic ? topic->name : std::string());
}

bool AddShortcut(int64_t topicId, int64_t scopeId, const wxString& title)
{
    // Matched by topic alone; true is returned without storing the list again.
    if (std::find(g_ShortcutTopicIds.begin(), g_ShortcutTopicIds.end(), topicId) !=
        g_ShortcutTopicIds.end())
        return true;
    wxString oneLine = title;
    oneLine.Replace("\n", " ");
    g_ShortcutTitles.push_back(oneLine.utf8_string());
    g_ShortcutTopicIds.push_back(topicId);
    g_ShortcutScopeIds.push_back(scopeId);
    // The list in memory stands whether or not it could be stored.
    const bool stored =
        store::UpdateShortcuts(g_ShortcutTopicIds, g_ShortcutScopeIds, g_CurrentUserId) == 0;
    AddShortcutGroup(scopeId);
    return stored;
}

void AddShortcutGroup(int64_t scopeId)
{
    auto place = std::lower_bound(g_ShortcutGroupScopeIds.begin(), g_ShortcutGroupScopeIds.end(),
                                  scopeId);
    if (place != g_ShortcutGroupScopeIds.end() && *place == scopeId)
        return;
    const auto index = place - g_ShortcutGroupScopeIds.begin();
    g_ShortcutGroupScopeIds.insert(place, scopeId);
    g_ShortcutGroupExpanded.insert(g_ShortcutGroupExpanded.begin() + index, true);
}
