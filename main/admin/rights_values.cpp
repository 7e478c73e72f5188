#include "admin/rights_values.h"

#include "shell/globals.h"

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
    return g_IsAdmin || (ownerId == g_CurrentUserId && !rights.empty() && rights[0] == 'w');
}

bool MayChangeDocumentRights(int64_t ownerId) { return g_IsAdmin || ownerId == g_CurrentUserId; }
