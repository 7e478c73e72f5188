/*
 * Tests the user-name cache read by GetUserNameById. Each test replaces store::GetUsers with a
 * fake that serves names and ids from two test-owned vectors and counts how often it is called.
 * SetUp empties the global cache vectors and binds the fake, and TearDown unbinds it, so every
 * test starts with an empty cache. The tests check that one fill answers many look-ups, that an
 * unknown id answers "Unknown", and that an empty cache is fetched again.
 */
#include <gtest/gtest.h>

#include "shell/globals.h"
#include "shell/plugin_binding.h"
#include "shell/user_names.h"

namespace {

int g_getUsersCalls = 0;
std::vector<std::string> g_storedNames;
std::vector<int64_t> g_storedIds;

// Only the first stored user gets a true admin flag, which is why the test below expects {true,
// false, false}. Names are read at the same index as ids, so both vectors must be the same length.
void FakeGetUsers(std::vector<std::string>* names, std::vector<int64_t>* ids,
                  std::vector<bool>* adminFlags)
{
    ++g_getUsersCalls;
    for (size_t i = 0; i < g_storedIds.size(); ++i) {
        names->push_back(g_storedNames[i]);
        ids->push_back(g_storedIds[i]);
        adminFlags->push_back(i == 0);
    }
}

class UserNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_UserIds.clear();
        g_UserNames.clear();
        g_UserAdminFlags.clear();
        g_getUsersCalls = 0;
        store::GetUsers = FakeGetUsers;
    }
    void TearDown() override { store::GetUsers = nullptr; }

    static std::string NameOf(int64_t id)
    {
        // The starting text shows whether GetUserNameById wrote the output at all.
        std::string name = "unchanged";
        GetUserNameById(id, &name);
        return name;
    }
};

TEST_F(UserNamesTest, FillsTheCacheOnceAndAnswersFromIt)
{
    g_storedNames = {"mhwarirw_vdkm", "ada", "grace"};
    // The id 1 << 40 needs more than 32 bits, so it only matches if ids are compared whole.
    g_storedIds = {1, 5, int64_t(1) << 40};
    EXPECT_EQ(NameOf(5), "ada");
    EXPECT_EQ(NameOf(int64_t(1) << 40), "grace");
    EXPECT_EQ(NameOf(99), "Unknown");
    EXPECT_EQ(g_getUsersCalls, 1);
    EXPECT_EQ(g_UserAdminFlags, (std::vector<bool>{true, false, false}));

    // A user added later elsewhere stays unknown until the cache is refilled.
    g_storedNames.push_back("linus");
    g_storedIds.push_back(7);
    EXPECT_EQ(NameOf(7), "Unknown");
    EXPECT_EQ(g_getUsersCalls, 1);
}

TEST_F(UserNamesTest, AnEmptyStoreLeavesEveryoneUnknown)
{
    g_storedNames.clear();
    g_storedIds.clear();
    EXPECT_EQ(NameOf(1), "Unknown");
    EXPECT_EQ(NameOf(1), "Unknown");
    // After one call with an empty store, the second call fetches again, giving two fetches.
    EXPECT_EQ(g_getUsersCalls, 2) << "an empty cache is asked for again";
}

TEST_F(UserNamesTest, UnboundStoreAnswersUnknown)
{
    store::GetUsers = nullptr;
    EXPECT_EQ(NameOf(1), "Unknown");
}

}  // namespace
