/*
 * Builds and repairs the process-wide history at start-up and after a topic proves unreadable.
 * StartHistory either seeds the parallel lists g_HistoryTopicIds, g_HistoryScopeIds and
 * g_HistoryTitles with the root or pads them to one length and clamps g_HistoryPosition. It then
 * reads the entry through HistoryEntryAtCursor, which looks the scope up in the parallel
 * g_ScopeIds and g_ScopeNames cache. ForgetUnreadableTopic prunes the shortcut lists and the
 * history of a topic and picks the topic to show next.
 */
#include "browse/history_start.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>

#include "shell/globals.h"
#include "shell/plugin_binding.h"

namespace {

// The cached name of a scope, or null when it is not cached.
const std::string* CachedScopeName(int64_t scopeId)
{
    // A scope id's name sits at the same index in g_ScopeNames. The first match wins. An id found
    // past the end of the names list counts as not cached.
    auto it = std::find(g_ScopeIds.begin(), g_ScopeIds.end(), scopeId);
    if (it == g_ScopeIds.end() || static_cast<size_t>(it - g_ScopeIds.begin()) >= g_ScopeNames.size())
        return nullptr;
    return &g_ScopeNames[it - g_ScopeIds.begin()];
}

void RemoveFromShortcuts(int64_t topicId)
{
    bool removed = false;
    // Walks from the back, so erasing index i leaves every lower index in place and each duplicate
    // shortcut of the topic goes. The scope and title lists are erased only where they reach i.
    for (size_t i = g_ShortcutTopicIds.size(); i-- > 0;) {
        if (g_ShortcutTopicIds[i] != topicId)
            continue;
        g_ShortcutTopicIds.erase(g_ShortcutTopicIds.begin() + i);
        if (i < g_ShortcutScopeIds.size())
            g_ShortcutScopeIds.erase(g_ShortcutScopeIds.begin() + i);
        if (i < g_ShortcutTitles.size())
            g_ShortcutTitles.erase(g_ShortcutTitles.begin() + i);
        removed = true;
    }
    // Part of falling back from a topic, after its own message: a failure
    // only goes to the status bar.
    if (removed && store::UpdateShortcuts &&
        store::UpdateShortcuts(g_ShortcutTopicIds, g_ShortcutScopeIds, g_CurrentUserId) != 0)
        wxLogStatus(_("Your shortcuts could not be saved"));
}

}  // namespace

wxString AnyScopeLabel() { return wxGetTranslation(AnyScopeName); }

HistoryStart StartHistory(int64_t storedPosition)
{
    if (g_HistoryTopicIds.empty()) {
        g_HistoryTopicIds = {NodeIdRoot};
        g_HistoryScopeIds = {0};
        g_HistoryTitles = {"Root"};
        g_HistoryPosition = 0;
        return HistoryStart();
    }
    // The three lists come from one stored text; keep them of one length
    // whatever it held.
    const size_t count = g_HistoryTopicIds.size();
    // For example, 3 topic ids with 1 scope id get two 0 scopes (any scope) and empty titles.
    // Longer scope or title lists are cut to 3.
    g_HistoryScopeIds.resize(count, 0);
    g_HistoryTitles.resize(count);
    const int64_t last = static_cast<int64_t>(count) - 1;
    // The clamp runs in 64 bits before narrowing to int. A stored 7 with 3 entries gives 2, and -4
    // gives 0.
    g_HistoryPosition = static_cast<int>(std::clamp<int64_t>(storedPosition, 0, last));
    return HistoryEntryAtCursor();
}

HistoryStart HistoryEntryAtCursor()
{
    HistoryStart entry;
    entry.topic_id = g_HistoryTopicIds[g_HistoryPosition];
    const int64_t scope = g_HistoryScopeIds[g_HistoryPosition];
    if (scope == 0)
        return entry;
    if (const std::string* name = CachedScopeName(scope)) {
        entry.scope_id = scope;
        entry.scope_name = *name;
    } else {
        g_HistoryScopeIds[g_HistoryPosition] = 0;
    }
    return entry;
}

int64_t ForgetUnreadableTopic(int64_t topicId)
{
    RemoveFromShortcuts(topicId);
    if (g_HistoryPosition <= 0 || g_HistoryTopicIds.empty())
        return NodeIdRoot;
    // Brings the cursor into the history before the loop compares against it and before the final
    // index.
    g_HistoryPosition = std::min<int>(g_HistoryPosition, static_cast<int>(g_HistoryTopicIds.size()) - 1);
    // Stops at 1, so entry 0 stays and the history is never emptied; the returned index is always
    // valid. Erasing from all three lists relies on their having one length, as StartHistory
    // leaves them.
    for (size_t i = g_HistoryTopicIds.size() - 1; i >= 1; --i) {
        if (g_HistoryTopicIds[i] != topicId)
            continue;
        g_HistoryTopicIds.erase(g_HistoryTopicIds.begin() + i);
        g_HistoryScopeIds.erase(g_HistoryScopeIds.begin() + i);
        g_HistoryTitles.erase(g_HistoryTitles.begin() + i);
        // For history [A, X, B, X] with cursor 3, forgetting X goes like this. At i=3, X is erased
        // and the cursor becomes 2, on B. At i=1, X is erased and the cursor becomes 1. The result
        // is [A, B] with B returned.
        if (g_HistoryPosition >= static_cast<int>(i))
            --g_HistoryPosition;
    }
    return g_HistoryTopicIds[g_HistoryPosition];
}
