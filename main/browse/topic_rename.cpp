/*
 * Writes a new name into parallel id and name vectors held as globals, where position i of an id
 * vector belongs to position i of its name vector. The shortcut and history lists get every
 * matching entry renamed; the role, association type, class and scope lists get only their first.
 */
#include "browse/topic_rename.h"

#include <algorithm>
#include <vector>

#include "shell/globals.h"

namespace {

// The name of the first entry of that id, when the lists have one; true
// when they had.
bool RenameFirst(const std::vector<int64_t>& ids, std::vector<std::string>& names, int64_t id,
                 const std::string& newName)
{
    const auto it = std::find(ids.begin(), ids.end(), id);
    const size_t index = static_cast<size_t>(it - ids.begin());
    // An id found at a position the name vector does not reach renames nothing and counts as not
    // found.
    if (it == ids.end() || index >= names.size())
        return false;
    names[index] = newName;
    return true;
}

void RenameEvery(const std::vector<int64_t>& ids, std::vector<std::string>& names, int64_t id,
                 const std::string& newName)
{
    // Positions past the shorter of the two vectors are never read or written.
    for (size_t i = 0; i < ids.size() && i < names.size(); ++i)
        if (ids[i] == id)
            names[i] = newName;
}

}  // namespace

bool RenameTopicInLists(int64_t topicId, const std::string& newName)
{
    RenameEvery(g_ShortcutTopicIds, g_ShortcutTitles, topicId, newName);
    RenameEvery(g_HistoryTopicIds, g_HistoryTitles, topicId, newName);
    RenameFirst(g_RoleIds, g_RoleNames, topicId, newName);
    RenameFirst(g_AssocTypeIds, g_AssocTypeNames, topicId, newName);
    RenameFirst(g_ClassIds, g_ClassNames, topicId, newName);
    return RenameFirst(g_ScopeIds, g_ScopeNames, topicId, newName);
}
