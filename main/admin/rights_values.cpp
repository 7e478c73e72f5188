/*
 * Converts between rights letters and positions, decides who may change topic or document rights,
 * stores a rights choice, and copies it into topic records or a caller's buffers. Rights are three
 * letters built from '-', 'r' and 'w'.
 */
#include "admin/rights_values.h"

#include <algorithm>

#include "shell/globals.h"
#include "shell/plugin_binding.h"

// Any letter other than '-', 'r' or 'w' maps to RightsPositionUnset.
int RightsPosition(char character)
{
    switch (character) {
    case '-':
        return RightsPositionNone;
    case 'r':
        return RightsPositionRead;
    case 'w':
        return RightsPositionWrite;
    default:
        return RightsPositionUnset;
    }
}

std::string ChosenRights(const std::array<int, 3>& positions, const std::string& stored,
                         bool keepReadable)
{
    static constexpr char characters[] = {'-', 'r', 'w'};
    std::string rights(3, '-');
    for (size_t i = 0; i < positions.size(); ++i) {
        const int position = positions[i];
        // A position outside None to Write keeps the stored letter at that place, or '-' when
        // stored is shorter. With keepReadable, None yields 'r', so stored "wr-" with positions
        // Write, out of range and None gives "wrr".
        if (position < RightsPositionNone || position > RightsPositionWrite) {
            if (i < stored.size())
                rights[i] = stored[i];
            continue;
        }
        rights[i] = characters[position];
        if (keepReadable && position == RightsPositionNone)
            rights[i] = 'r';
    }
    return rights;
}

bool MayChangeTopicRights(int64_t ownerId, const std::string& rights)
{
    // Only an admin, or the owner while the first letter is 'w'; empty rights never let the owner
    // change them.
    return g_IsAdmin || (ownerId == g_CurrentUserId && !rights.empty() && rights[0] == 'w');
}

bool MayChangeDocumentRights(int64_t ownerId) { return g_IsAdmin || ownerId == g_CurrentUserId; }

bool StoreTopicRights(int64_t topicId, const RightsChoice& choice)
{
    // True only when the store call returns 0.
    return store::SaveTopicRights(topicId, choice.owner, choice.group, choice.rights.c_str()) ==
           0;
}

bool StoreDocumentRights(int64_t documentId, const RightsChoice& choice)
{
    return store::SaveDocumentRights(documentId, choice.owner, choice.group,
                                     choice.rights.c_str()) == 0;
}

void ApplyTopicRights(TopicRecord& topic, int64_t topicId, const RightsChoice& choice)
{
    // Changes the record only when it is that topic.
    if (topic.node_id != topicId)
        return;
    topic.user_id = choice.owner;
    topic.group_id = choice.group;
    topic.rights = choice.rights;
}

void ApplyDocumentRights(TopicRecord& topic, int64_t documentId, const RightsChoice& choice)
{
    const auto it = std::find(topic.doc_ids.begin(), topic.doc_ids.end(), documentId);
    const auto at = static_cast<size_t>(it - topic.doc_ids.begin());
    // The lists are parallel; the place holds in all four or in none.
    if (it == topic.doc_ids.end() || at >= topic.doc_owner_ids.size() ||
        at >= topic.doc_group_ids.size() || at >= topic.doc_rights.size())
        return;
    topic.doc_owner_ids[at] = choice.owner;
    topic.doc_group_ids[at] = choice.group;
    topic.doc_rights[at] = choice.rights;
}

void CopyRightsChoice(const RightsChoice& choice, int64_t* owner, int64_t* group, char* rights)
{
    *owner = choice.owner;
    *group = choice.group;
    // Rights shorter than three letters are padded with zeros and extra letters are dropped; the
    // buffer must hold 4 bytes.
    for (size_t i = 0; i < 3; ++i)
        rights[i] = i < choice.rights.size() ? choice.rights[i] : '\0';
    rights[3] = '\0';
}
