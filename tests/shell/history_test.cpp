// The history: moves of the cursor, visits after it, reset; the shortcuts:
// duplicates, one-line titles, storing, groups by scope.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/globals.h"
#include "shell/history.h"
#include "shell/main_window_seam.h"
#include "shell/plugin_binding.h"

namespace {

// The history as "topic/scope" texts, the cursor's entry in brackets.
std::string HistoryText()
{
    std::string text;
    for (size_t i = 0; i < g_HistoryTopicIds.size(); ++i) {
        std::string entry =
            std::to_string(g_HistoryTopicIds[i]) + "/" + std::to_string(g_HistoryScopeIds[i]);
        if (static_cast<int>(i) == g_HistoryPosition)
            entry = "[" + entry + "]";
        text += (text.empty() ? "" : " ") + entry;
    }
    return text;
}

struct StoredShortcuts {
    int calls = 0;
    std::vector<int64_t> topics;
    std::vector<int64_t> scopes;
    int64_t user = 0;
    int result = 0;  // what the store answers
};
StoredShortcuts g_Stored;

int RecordShortcuts(std::vector<int64_t> topics, std::vector<int64_t> scopes, int64_t user)
{
    ++g_Stored.calls;
    g_Stored.topics = topics;
    g_Stored.scopes = scopes;
    g_Stored.user = user;
    return g_Stored.result;
}

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_topic.name = "Shown topic";
        m_scopeFilter = 0;
        SetMainWindowSeam({&m_scopeFilter, &m_topic});
        g_HistoryTopicIds.clear();
        g_HistoryScopeIds.clear();
        g_HistoryTitles.clear();
        g_HistoryPosition = 0;
        g_ShortcutTopicIds.clear();
        g_ShortcutScopeIds.clear();
        g_ShortcutTitles.clear();
        g_ShortcutGroupScopeIds.clear();
        g_ShortcutGroupExpanded.clear();
        g_Stored = {};
        store::UpdateShortcuts = RecordShortcuts;
        g_CurrentUserId = 42;
    }
    void TearDown() override
    {
        SetMainWindowSeam({});
        store::UpdateShortcuts = nullptr;
    }

    // Topics 1..n visited in scope 0, the cursor then set.
    void Visit(int count, int cursor)
    {
        for (int topic = 1; topic <= count; ++topic)
            PushHistory(topic, "T" + std::to_string(topic));
        g_HistoryPosition = cursor;
    }

    int64_t m_scopeFilter = 0;
    TopicRecord m_topic;
};

TEST_F(HistoryTest, VisitsMoveTheCursorOrFollowIt)
{
    struct Case {
        int count;
        int cursor;
        int64_t pushed;
        int64_t scope;
        const char* expected;
    };
    const Case cases[] = {
        {3, 1, 1, 0, "[1/0] 2/0 3/0"},      // the entry before: back
        {3, 1, 3, 0, "1/0 2/0 [3/0]"},      // the entry after: forward
        {3, 1, 4, 0, "1/0 2/0 [4/0]"},      // a new topic replaces what followed
        {4, 0, 5, 0, "1/0 [5/0]"},          // every entry after the cursor dropped
        {2, 1, 2, 0, "1/0 2/0 [2/0]"},      // the topic at the cursor itself: appended
        {2, 1, 1, 9, "[1/0] 2/0"},          // another scope: still the same entry
        {3, 1, 3, 9, "1/0 2/0 [3/0]"},      // so is the last one, after the cursor
        {2, 1, 3, 9, "1/0 2/0 [3/9]"},      // a new visit takes the scope filter
        {0, 0, 1, 0, "[1/0]"},              // the very first entry
    };
    for (const Case& c : cases) {
        SetUp();
        Visit(c.count, c.cursor);
        m_scopeFilter = c.scope;
        PushHistory(c.pushed, "pushed");
        EXPECT_EQ(HistoryText(), c.expected)
            << c.count << " entries, cursor " << c.cursor << ", pushed " << c.pushed;
        EXPECT_EQ(g_HistoryTitles.size(), g_HistoryTopicIds.size());
    }
}

TEST_F(HistoryTest, AMoveKeepsTheEntrysTitle)
{
    Visit(2, 1);
    PushHistory(1, "renamed");
    EXPECT_EQ(g_HistoryTitles[0], "T1");
    PushHistory(2, "renamed");
    EXPECT_EQ(g_HistoryPosition, 1);
    EXPECT_EQ(g_HistoryTitles, (std::vector<std::string>{"T1", "T2"})) << "the last entry too";
    g_HistoryPosition = 0;
    PushHistory(3, "Third");
    EXPECT_EQ(g_HistoryTitles, (std::vector<std::string>{"T1", "Third"}));
}

TEST_F(HistoryTest, ResetKeepsOnlyTheTopicOnDisplay)
{
    Visit(4, 2);
    g_CurrentTopicId = 77;
    m_scopeFilter = 5;
    ResetHistory();
    EXPECT_EQ(HistoryText(), "[77/5]");
    EXPECT_EQ(g_HistoryTitles, std::vector<std::string>{"Shown topic"});

    SetMainWindowSeam({});
    ResetHistory();
    EXPECT_EQ(HistoryText(), "[77/0]") << "no main window: any scope, no title";
    EXPECT_EQ(g_HistoryTitles, std::vector<std::string>{""});
}

TEST_F(HistoryTest, ShortcutsAreAddedOnceOnOneLineAndStored)
{
    EXPECT_TRUE(AddShortcut(30, 0, "Two\nlines"));
    EXPECT_EQ(g_ShortcutTitles, std::vector<std::string>{"Two lines"});
    EXPECT_EQ(g_Stored.calls, 1);
    EXPECT_EQ(g_Stored.topics, std::vector<int64_t>{30});
    EXPECT_EQ(g_Stored.scopes, std::vector<int64_t>{0});
    EXPECT_EQ(g_Stored.user, 42);

    EXPECT_TRUE(AddShortcut(30, 6, "Again elsewhere"));
    EXPECT_EQ(g_ShortcutTopicIds, std::vector<int64_t>{30});
    EXPECT_EQ(g_Stored.calls, 1) << "a topic already there stores nothing";
    EXPECT_EQ(g_ShortcutGroupScopeIds, std::vector<int64_t>{0}) << "nor makes a group";

    AddShortcut(31, 6, wxString::FromUTF8("Éte\u0301"));
    EXPECT_EQ(g_ShortcutTitles[1], "Éte\u0301");
    EXPECT_EQ(g_Stored.topics, (std::vector<int64_t>{30, 31}));
    EXPECT_EQ(g_Stored.scopes, (std::vector<int64_t>{0, 6}));

    // A list the store refuses is said so, and kept for this session.
    g_Stored.result = 1;
    EXPECT_FALSE(AddShortcut(32, 0, "Refused"));
    EXPECT_EQ(g_Stored.topics, (std::vector<int64_t>{30, 31, 32}));
    EXPECT_EQ(g_ShortcutTopicIds, (std::vector<int64_t>{30, 31, 32}));
}

TEST_F(HistoryTest, ShortcutGroupsStayInScopeOrderWithTheirFlags)
{
    g_ShortcutGroupScopeIds = {5, 9};
    g_ShortcutGroupExpanded = {false, true};
    AddShortcut(40, 3, "in scope 3");
    AddShortcut(41, 7, "in scope 7");
    AddShortcut(42, 9, "in scope 9");
    EXPECT_EQ(g_ShortcutGroupScopeIds, (std::vector<int64_t>{3, 5, 7, 9}));
    EXPECT_EQ(g_ShortcutGroupExpanded, (std::vector<bool>{true, false, true, true}));
}

}  // namespace
