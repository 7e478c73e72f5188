// A new title in the lists of names kept in memory.
#include <gtest/gtest.h>

#include "browse/topic_rename.h"
#include "shell/globals.h"

namespace {

using Names = std::vector<std::string>;

TEST(RenameTopicInLists, RenamesByIdEveryEntryOfTheListsThatRepeatAndTheFirstOfTheCaches)
{
    g_ShortcutTopicIds = {40, 41, 40};
    g_ShortcutTitles = {"Old", "Old", "Old"};
    g_HistoryTopicIds = {1, 40, 41, 40, 40};
    g_HistoryTitles = {"Root", "Old", "Old", "Old", "Old"};
    g_RoleIds = {12, 40, 40};
    g_RoleNames = {"Member", "Old", "Old"};
    g_AssocTypeIds = {8, 40};
    g_AssocTypeNames = {"Related", "Old"};
    g_ClassIds = {17, 40};
    g_ClassNames = {"Classes", "Old"};
    g_ScopeIds = {6};
    g_ScopeNames = {"Metadata"};

    EXPECT_FALSE(RenameTopicInLists(40, "New"));
    // Topic 41 bears the same title, and keeps it.
    EXPECT_EQ(g_ShortcutTitles, (Names{"New", "Old", "New"}));
    EXPECT_EQ(g_HistoryTitles, (Names{"Root", "New", "Old", "New", "New"}));
    EXPECT_EQ(g_RoleNames, (Names{"Member", "New", "Old"}));
    EXPECT_EQ(g_AssocTypeNames, (Names{"Related", "New"}));
    EXPECT_EQ(g_ClassNames, (Names{"Classes", "New"}));
    EXPECT_EQ(g_ScopeNames, Names{"Metadata"});

    g_ScopeIds = {6, 41};
    g_ScopeNames = {"Metadata", "Old"};
    EXPECT_TRUE(RenameTopicInLists(41, "Summer"));
    EXPECT_EQ(g_ScopeNames, (Names{"Metadata", "Summer"}));
    EXPECT_EQ(g_ShortcutTitles, (Names{"New", "Summer", "New"}));
    EXPECT_EQ(g_RoleNames, (Names{"Member", "New", "Old"}));

    // Lists shorter than their ids (never so in use) are not overrun.
    g_HistoryTitles.resize(2);
    g_ClassNames.clear();
    EXPECT_FALSE(RenameTopicInLists(40, "Again"));
    EXPECT_EQ(g_HistoryTitles, (Names{"Root", "Again"}));
}

}  // namespace
