/*
 * Tests CheckRights and IsInUserGroups with the login globals set before each call: administrator,
 * single-user, user id and group ids. Traced from the cases: the rights text gives one letter each
 * to owner, group and others, 'w' write, 'r' read, anything else nothing; the owner's letter
 * decides before the group's, and a letter beyond the text's end gives nothing. Administrator and
 * single-user write anything, even with empty rights.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/globals.h"
#include "shell/rights.h"

namespace {

// 2 to the 32nd; added to small ids, it gives ids that agree with them in their low 32 bits.
constexpr int64_t High = int64_t(1) << 32;

struct RightsCase {
    const char* what;
    bool admin;
    bool singleUser;
    int64_t user;
    std::vector<int64_t> groups;
    int64_t owner;
    int64_t group;
    std::string rights;
    int expected;
};

TEST(CheckRights, AnswersByOwnerGroupOthersAndMode)
{
    const RightsCase cases[] = {
        {"owner writes", false, false, 7, {3}, 7, 3, "wr-", AccessWrite},
        {"group member reads", false, false, 8, {3}, 7, 3, "wr-", AccessRead},
        {"other user gets nothing", false, false, 9, {4}, 7, 3, "wr-", AccessNone},
        {"owner may only read", false, false, 7, {}, 7, 3, "rw-", AccessRead},
        {"owner letter wins over group", false, false, 7, {3}, 7, 3, "-ww", AccessNone},
        {"others may write", false, false, 9, {4}, 7, 3, "r-w", AccessWrite},
        {"group letter '-'", false, false, 8, {3}, 7, 3, "w-r", AccessNone},
        {"unknown letter gives nothing", false, false, 7, {}, 7, 3, "x--", AccessNone},
        {"administrator writes anything", true, false, 9, {}, 7, 3, "---", AccessWrite},
        {"single-user writes anything", false, true, 9, {}, 7, 3, "---", AccessWrite},
        {"single-user with empty rights", false, true, 9, {}, 7, 3, "", AccessWrite},
        {"rights too short for others", false, false, 9, {}, 7, 3, "ww", AccessNone},
        {"empty rights for the owner", false, false, 7, {}, 7, 3, "", AccessNone},
        {"before login", false, false, 0, {}, 5, 3, "wrr", AccessRead},
        {"owner id differs above 32 bits", false, false, 7, {}, High + 7, 3, "w-r", AccessRead},
        {"owner id above 32 bits", false, false, High + 7, {}, High + 7, 3, "w-r", AccessWrite},
        {"group id differs above 32 bits", false, false, 9, {3}, 7, High + 3, "-w-", AccessNone},
        {"group id above 32 bits", false, false, 9, {High + 3}, 7, High + 3, "-w-", AccessWrite},
    };
    // The globals are set for each case and left as the last case set them.
    for (const RightsCase& c : cases) {
        g_IsAdmin = c.admin;
        g_SingleUser = c.singleUser;
        g_CurrentUserId = c.user;
        g_UserGroupIds = c.groups;
        EXPECT_EQ(CheckRights(c.owner, c.group, c.rights), c.expected) << c.what;
    }
}

TEST(IsInUserGroups, ComparesWholeIds)
{
    g_UserGroupIds.clear();
    EXPECT_EQ(IsInUserGroups(0), 0) << "no groups before login";
    g_UserGroupIds = {2, High + 5, 9};
    EXPECT_EQ(IsInUserGroups(9), 1);
    EXPECT_EQ(IsInUserGroups(High + 5), 1);
    EXPECT_EQ(IsInUserGroups(5), 0);
    // 2 is in the list and shares its low 32 bits with this id, yet it is not found.
    EXPECT_EQ(IsInUserGroups(High + 2), 0);
}

}  // namespace
