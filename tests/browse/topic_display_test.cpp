// Showing a topic: the road of one request, the fallbacks of a topic that
// cannot be read, and the refresh.
#include <wx/button.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>

#include "browse/command_ids.h"
#include "browse/history_buttons.h"
#include "browse/link_panes.h"
#include "browse/topic_click.h"
#include "browse/topic_header.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "shell/plugin_binding.h"

namespace testsupport {
namespace {

// Counts the reads of topics that pass through the program's pointer, and
// runs g_AfterRead, when set, after each.
int g_GetNodeCalls = 0;
// The real read function, saved by CountReads so that CountingGetNode can forward each call to it.
GetNodeFn* g_RealGetNode = nullptr;
// A hook that runs once after each read, used to change the store between one read and the next.
std::function<void()> g_AfterRead;

// Forwards every argument unchanged and returns the real result; the hook runs after the real read
// has returned, so it can only affect the reads that follow.
int CountingGetNode(int64_t topic_id, TopicRecord* record, int unused, std::string* note_text,
                    std::vector<int64_t>* role_ids, std::vector<std::string>* role_names,
                    int64_t user_id, std::string groups_sql, bool is_admin, int64_t scope_filter)
{
    ++g_GetNodeCalls;
    const int result = g_RealGetNode(topic_id, record, unused, note_text, role_ids, role_names,
                                     user_id, groups_sql, is_admin, scope_filter);
    if (g_AfterRead)
        g_AfterRead();
    return result;
}

// Shown when a topic is missing or may not be viewed; it leads to a fallback.
const ExpectedMessage NotFound{"This topic has been deleted,\nor you don't have the right to view it",
                               "Topic not found"};
// Shown when the store could not be read at all; it leads to no fallback.
const ExpectedMessage ReadFailed{
    "The topic could not be read from the database.\nPlease try again.", "Database error"};

class TopicDisplayTest : public MainWindowTest {
protected:
    // The hook is cleared so a test that left it set cannot run it during another test.
    void TearDown() override
    {
        g_AfterRead = nullptr;
        MainWindowTest::TearDown();
    }
    // The real pointer is saved before the swap, and the counter starts at zero; tests call this
    // after opening the window, so the reads made during opening are not counted.
    void CountReads()
    {
        g_RealGetNode = store::GetNode;
        store::GetNode = CountingGetNode;
        g_GetNodeCalls = 0;
    }
    // A table the topic reads cannot be read until PutBack.
    void PutAside(const std::string& table)
    {
        m_asideTable = table;
        Exec("RENAME TABLE " + table + " TO put_aside");
    }
    void PutBack() { Exec("RENAME TABLE put_aside TO " + m_asideTable); }
    // Sets the shortcuts with scope 0 and a placeholder title each, and stores them for the user
    // so that StoredShortcuts starts from the same list.
    void SetShortcuts(std::vector<int64_t> topics)
    {
        g_ShortcutTopicIds = topics;
        g_ShortcutScopeIds.assign(topics.size(), 0);
        g_ShortcutTitles.assign(topics.size(), "shortcut");
        store::UpdateShortcuts(g_ShortcutTopicIds, g_ShortcutScopeIds, g_CurrentUserId);
    }
    std::string m_asideTable;
    // Sets the history's three parallel vectors to the same length and moves the cursor; nothing
    // is written to the store.
    void SetHistory(std::vector<int64_t> topics, int cursor)
    {
        g_HistoryTopicIds = topics;
        g_HistoryScopeIds.assign(topics.size(), 0);
        g_HistoryTitles.assign(topics.size(), "entry");
        g_HistoryPosition = cursor;
    }
    std::string StoredShortcuts()
    {
        // The stored shortcuts of user 1, the user these tests log in as.
        return Select("SELECT shortcuts FROM user WHERE user_id = 1").at(0).at(0);
    }
};

TEST_F(TopicDisplayTest, ShowsATopicWithItsLinksOrderedByRole)
{
    const int64_t cls = Map().Topic("Planet");
    const int64_t earth = Map().Topic("Earth");
    const int64_t moon = Map().Topic("Moon");
    const int64_t sun = Map().Topic("Sun");
    const int64_t body = Map().Topic("Body");
    const int64_t role = Map().Topic("orbits");
    Map().ClassLink(NodeIdRoleClass, role);
    // Earth becomes an instance of Planet, which puts Planet in Earth's classes pane.
    Map().ClassLink(cls, earth);
    Map().ClassLink(body, cls, true);
    Map().Assoc(NodeIdDefaultAssocType, {{earth, NodeIdDefaultRole}, {sun, role}});
    Map().Assoc(NodeIdDefaultAssocType, {{earth, NodeIdDefaultRole}, {moon, NodeIdDefaultRole}});
    LogIn();
    MyFrame& frame = OpenMainWindow();

    frame.ShowTopic(earth);
    EXPECT_EQ(g_CurrentTopicId, earth);
    EXPECT_EQ(frame.m_currentTopic.node_id, earth);
    EXPECT_EQ(frame.m_headerPane->m_title->GetValue(), "Earth");
    EXPECT_EQ(PaneLabels(LinkPaneClasses), std::vector<std::string>{"Planet"});
    EXPECT_TRUE(PaneLabels(LinkPaneInstances).empty());
    // "Member" before "orbits", ignoring case.
    EXPECT_EQ(PaneLabels(LinkPaneLinks), (std::vector<std::string>{"Moon", "Sun"}));
    std::vector<std::string> roles;
    // The topic's links form a list through next_link; their role names come out as Class, Member,
    // orbits.
    for (TopicRecord* link = frame.m_currentTopic.first_link; link; link = link->next_link)
        roles.push_back(link->role_name);
    EXPECT_EQ(roles, (std::vector<std::string>{"Class", "Member", "orbits"}));
    EXPECT_TRUE(frame.m_editScopeButton->IsEnabled()) << "a single-user connection may write";

    // Planet shows Body as its class and Earth as its instance.
    frame.ShowTopic(cls);
    EXPECT_EQ(PaneLabels(LinkPaneClasses), std::vector<std::string>{"Body"});
    EXPECT_EQ(PaneLabels(LinkPaneInstances), std::vector<std::string>{"Earth"});
    EXPECT_TRUE(SaveScreenshot(m_frame, "main_window_topic"));
}

TEST_F(TopicDisplayTest, AClickPostsTheTopicAndTheFrameShowsItAfterTheButtonIsGone)
{
    const int64_t a = Map().Topic("Apple");
    const int64_t b = Map().Topic("Banana");
    // Topic 1 is the root, linked to Apple so that Apple is a button while the root is shown.
    Map().Assoc(NodeIdDefaultAssocType, {{1, NodeIdDefaultRole}, {a, NodeIdDefaultRole}});
    Map().Assoc(NodeIdDefaultAssocType, {{a, NodeIdDefaultRole}, {b, NodeIdDefaultRole}});
    LogIn();
    MyFrame& frame = OpenMainWindow();
    // A real click on the pane's button: the button only posts; the frame
    // rebuilds the pane (destroying that button) when it handles the post.
    wxWindow* button = PaneButton(LinkPaneLinks, "Apple");
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    WithMessages({}, [&] { button->ProcessWindowEvent(click); });
    // The root is still shown because the click only posted; the display changes once the post is
    // handled.
    EXPECT_EQ(g_CurrentTopicId, NodeIdRoot) << "nothing is shown inside the button's handler";
    WithMessages({}, [&] { HandlePendingEvents(); });
    EXPECT_EQ(g_CurrentTopicId, a);
    // Apple is now shown, with Banana and the root as its links.
    EXPECT_EQ(PaneLabels(LinkPaneLinks), (std::vector<std::string>{"Banana", "Root"}));

    wxPostEvent(&frame, TopicClickEvent(b));
    WithMessages({}, [&] { HandlePendingEvents(); });
    EXPECT_EQ(frame.m_currentTopic.name, "Banana");

    // Each visit is recorded and the history stored.
    EXPECT_EQ(g_HistoryTopicIds, (std::vector<int64_t>{1, a, b}));
    EXPECT_EQ(g_HistoryPosition, 2);
    // The history is stored as topic;scope; for each entry, with a trailing semicolon, and
    // lastnode holds the cursor, here 2.
    const std::string stored = "1;0;" + std::to_string(a) + ";0;" + std::to_string(b) + ";0;";
    EXPECT_EQ(Select("SELECT history, lastnode FROM user WHERE user_id = 1").at(0),
              (std::vector<std::string>{stored, "2"}));
}

TEST_F(TopicDisplayTest, AClickThatFallsBackRecordsTheTopicShown)
{
    const int64_t a = Map().Topic("Apple");
    const int64_t secret = Map().Topic("Secret", "---", 2, 2);
    LogIn(true);
    g_HistoryTopicIds = {1, a};
    g_HistoryScopeIds = {0, 0};
    g_HistoryTitles = {"Root", "Apple"};
    g_CurrentTopicId = 1;
    MyFrame& frame = OpenMainWindow();
    // Apple is on display after opening, with the history set above and the root as the current
    // topic.
    ASSERT_EQ(frame.m_currentTopic.node_id, a);
    wxPostEvent(&frame, TopicClickEvent(secret));
    // Secret cannot be read by this user, so the topic-not-found message is expected and the
    // display falls back.
    WithMessages({NotFound}, [&] { HandlePendingEvents(); });
    EXPECT_EQ(frame.m_currentTopic.node_id, a);
    // The topic shown is recorded, not the one clicked; a visit of the entry
    // at the cursor follows it.
    EXPECT_EQ(g_HistoryTopicIds, (std::vector<int64_t>{1, a, a}));
    EXPECT_EQ(g_HistoryPosition, 2);
}

TEST_F(TopicDisplayTest, TheRefreshShowsTheTopicAgain)
{
    const int64_t a = Map().Topic("Draft");
    LogIn();
    MyFrame& frame = OpenMainWindow();
    frame.ShowTopic(a);
    // The name is changed behind the program's back, so only a new read can show "Final".
    Exec("UPDATE node SET name = 'Final' WHERE node_id = " + std::to_string(a));
    wxPostEvent(&frame, wxCommandEvent(wxEVT_MENU, IdRefreshTopic));
    WithMessages({}, [&] { HandlePendingEvents(); });
    EXPECT_EQ(frame.m_headerPane->m_title->GetValue(), "Final");
}

TEST_F(TopicDisplayTest, ATopicThatCannotBeReadFallsBack)
{
    const int64_t a = Map().Topic("Apple");
    const int64_t b = Map().Topic("Banana");
    const int64_t secret = Map().Topic("Secret", "---", 2, 2);
    const int64_t gone = Map().Topic("Gone");
    Exec("DELETE FROM node WHERE node_id = " + std::to_string(gone));
    LogIn(true);
    MyFrame& frame = OpenMainWindow();
    CountReads();

    struct Case {
        const char* what;
        std::vector<int64_t> history;
        int cursor;
        int64_t topic;
        int64_t shown;
        std::vector<int64_t> historyAfter;
        int cursorAfter;
    };
    // Each case gives the history, the cursor, the topic that fails and the expected result. For
    // "further on", history 1, a, secret, b, secret with cursor 4 loses both secret entries,
    // leaving 1, a, b; the cursor moves back to 2 and b is shown.
    const Case cases[] = {
        {"cursor 0: the root, history kept", {1, secret}, 0, secret, 1, {1, secret}, 0},
        {"further on: entries removed, cursor moved back", {1, a, secret, b, secret}, 4, secret,
         b, {1, a, b}, 2},
        {"not in the history: the entry at the cursor", {1, a, b}, 1, secret, a, {1, a, b}, 1},
        {"a topic that no longer exists", {1, gone, a, gone}, 3, gone, a, {1, a}, 1},
        {"entry 0 is never removed", {secret, a, secret}, 2, secret, a, {secret, a}, 1},
    };
    for (const Case& c : cases) {
        SetHistory(c.history, c.cursor);
        // The failing topic is put between two shortcuts to check that only it is removed from the
        // shortcuts.
        g_ShortcutTopicIds = {a, c.topic, b};
        g_ShortcutScopeIds = {0, 0, 0};
        g_ShortcutTitles = {"a", "x", "b"};
        g_GetNodeCalls = 0;
        WithMessages({NotFound}, [&] { frame.ShowTopic(c.topic); });
        EXPECT_EQ(g_CurrentTopicId, c.shown) << c.what;
        EXPECT_EQ(frame.m_currentTopic.node_id, c.shown) << c.what;
        EXPECT_EQ(g_HistoryTopicIds, c.historyAfter) << c.what;
        EXPECT_EQ(g_HistoryScopeIds.size(), c.historyAfter.size()) << c.what;
        EXPECT_EQ(g_HistoryTitles.size(), c.historyAfter.size()) << c.what;
        EXPECT_EQ(g_HistoryPosition, c.cursorAfter) << c.what;
        // The unreadable topic's shortcut is removed from memory and from the store, so a;0;b;0 is
        // what remains.
        EXPECT_EQ(g_ShortcutTopicIds, (std::vector<int64_t>{a, b})) << c.what;
        EXPECT_EQ(g_ShortcutTitles, (std::vector<std::string>{"a", "b"})) << c.what;
        EXPECT_EQ(StoredShortcuts(), std::to_string(a) + ";0;" + std::to_string(b) + ";0")
            << c.what;
        // Two reads: the failing topic, then the fallback; no retry as administrator on this
        // connection.
        EXPECT_EQ(g_GetNodeCalls, 2) << c.what;
        EXPECT_FALSE(g_IsAdmin) << c.what;
    }
}

TEST_F(TopicDisplayTest, ASingleUserConnectionRetriesAsAdministratorOnce)
{
    const int64_t secret = Map().Topic("Secret", "---", 2, 2);
    // This login leaves g_IsAdmin false, so the first read of Secret fails and the retry as
    // administrator succeeds.
    LogIn();
    MyFrame& frame = OpenMainWindow();
    CountReads();
    ASSERT_FALSE(g_IsAdmin);
    WithMessages({}, [&] { frame.ShowTopic(secret); });
    EXPECT_EQ(frame.m_currentTopic.name, "Secret");
    // Two reads: the first as the user and the second as administrator, which stays on afterwards.
    EXPECT_TRUE(g_IsAdmin) << "administrator mode stays on";
    EXPECT_EQ(g_GetNodeCalls, 2);

    // A topic that does not exist fails as administrator too: it falls back
    // once, as on a multi-user connection, and never loops.
    g_IsAdmin = false;
    SetHistory({1}, 0);
    g_GetNodeCalls = 0;
    // 987654 is an id no topic is given in this test, so the read fails even as administrator.
    WithMessages({NotFound}, [&] { frame.ShowTopic(987654); });
    EXPECT_EQ(g_CurrentTopicId, NodeIdRoot);
    // Three reads: as the user, as administrator, then the root, reached with the cursor at entry
    // 0.
    EXPECT_EQ(g_GetNodeCalls, 3) << "as the user, as administrator, then the root";
}

TEST_F(TopicDisplayTest, WhenEvenTheRootCannotBeReadTheDisplayIsEmpty)
{
    const int64_t a = Map().Topic("Apple");
    LogIn(true);
    MyFrame& frame = OpenMainWindow();
    frame.ShowTopic(a);
    // Both the root and Apple now belong to user 2 with no rights, so the fallback fails as well.
    Exec("UPDATE node SET user_id = 2, group_id = 2, rights = '---' WHERE node_id IN (1, " +
         std::to_string(a) + ")");
    CountReads();
    SetHistory({1, a}, 1);
    WithMessages({NotFound}, [&] { frame.ShowTopic(a); });
    // When even the root cannot be read, the record is left empty, with no id and no links, and
    // the scope button is disabled.
    EXPECT_EQ(frame.m_currentTopic.node_id, 0);
    EXPECT_EQ(frame.m_currentTopic.first_link, nullptr);
    EXPECT_TRUE(frame.m_headerPane->m_title->GetValue().empty());
    EXPECT_TRUE(PaneLabels(LinkPaneLinks).empty());
    EXPECT_FALSE(frame.m_editScopeButton->IsEnabled());
    EXPECT_EQ(g_GetNodeCalls, 2) << "the topic, then the root; no loop";
    // Apple is removed from the history; only the root entry remains.
    EXPECT_EQ(g_HistoryTopicIds, std::vector<int64_t>{1});
}

TEST_F(TopicDisplayTest, AFailedReadSaysSoAndKeepsTheShortcutsTheHistoryAndTheTopicShown)
{
    const int64_t a = Map().Topic("Apple");
    const int64_t b = Map().Topic("Banana");
    const int64_t target = Map().Topic("Target");
    Map().Assoc(NodeIdDefaultAssocType, {{target, NodeIdDefaultRole}, {a, NodeIdDefaultRole}});
    LogIn(true);
    MyFrame& frame = OpenMainWindow();
    CountReads();

    struct Case {
        const char* what;
        bool singleUser;
        const char* table;
    };
    // The failure comes either from the topic's own row or from a table read once its links were
    // read, on each kind of connection.
    const Case cases[] = {
        {"multi-user, the topic's row", false, "node"},
        {"single-user, the topic's row", true, "node"},
        {"multi-user, once its links were read", false, "node_scope"},
        {"single-user, once its links were read", true, "node_scope"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_SingleUser = c.singleUser;
        g_IsAdmin = false;
        // Banana is shown first so the failed read has a topic to keep on display.
        WithMessages({}, [&] { frame.ShowTopic(b); });
        SetHistory({1, a, target, b}, 3);
        // Stored shortcuts are captured after this call, so any change by the failed read would
        // show in StoredShortcuts.
        SetShortcuts({a, target, b});
        const std::string stored = StoredShortcuts();
        g_GetNodeCalls = 0;

        PutAside(c.table);
        WithMessages({ReadFailed}, [&] { frame.ShowTopic(target); });
        PutBack();
        // One read only: a read failure neither retries as administrator nor falls back.
        EXPECT_EQ(g_GetNodeCalls, 1) << "neither as administrator nor a fallback";
        EXPECT_FALSE(g_IsAdmin);
        EXPECT_EQ(g_CurrentTopicId, b);
        EXPECT_EQ(frame.m_currentTopic.node_id, b);
        EXPECT_EQ(frame.m_headerPane->m_title->GetValue(), "Banana");
        EXPECT_EQ(g_HistoryTopicIds, (std::vector<int64_t>{1, a, target, b}));
        EXPECT_EQ(g_HistoryTitles.size(), 4u);
        EXPECT_EQ(g_HistoryPosition, 3);
        EXPECT_EQ(g_ShortcutTopicIds, (std::vector<int64_t>{a, target, b}));
        EXPECT_EQ(g_ShortcutTitles.size(), 3u);
        EXPECT_EQ(StoredShortcuts(), stored);

        // With the table back, the same topic reads correctly, so the failure left no state that
        // blocks a later read.
        WithMessages({}, [&] { frame.ShowTopic(target); });
        EXPECT_EQ(frame.m_currentTopic.node_id, target) << "the next read may succeed";
        EXPECT_EQ(PaneLabels(LinkPaneLinks), std::vector<std::string>{"Apple"});
    }
}

TEST_F(TopicDisplayTest, AFailedReadRecordsNoVisitAndLeavesTheHistoryCursor)
{
    const int64_t a = Map().Topic("Apple");
    const int64_t b = Map().Topic("Banana");
    LogIn(true);
    MyFrame& frame = OpenMainWindow();
    // Two clicks build the history 1, a, b with the cursor on b.
    for (int64_t topic : {a, b}) {
        wxPostEvent(&frame, TopicClickEvent(topic));
        WithMessages({}, [&] { HandlePendingEvents(); });
    }
    ASSERT_EQ(g_HistoryTopicIds, (std::vector<int64_t>{1, a, b}));

    PutAside("node");
    wxPostEvent(&frame, TopicClickEvent(a));
    WithMessages({ReadFailed}, [&] { HandlePendingEvents(); });
    EXPECT_EQ(g_HistoryTopicIds, (std::vector<int64_t>{1, a, b})) << "no visit recorded";
    EXPECT_EQ(g_HistoryPosition, 2);

    // Back also fails to read Apple; the cursor and the stored lastnode stay at 2, on the topic
    // still shown, and Forward stays disabled.
    WithMessages({ReadFailed}, [&] { Click(frame.m_backButton, frame.m_backButton->GetId()); });
    PutBack();
    EXPECT_EQ(g_HistoryPosition, 2) << "the cursor stays at the topic shown";
    EXPECT_EQ(frame.m_currentTopic.node_id, b);
    EXPECT_FALSE(frame.m_forwardButton->IsEnabled());
    EXPECT_EQ(Select("SELECT lastnode FROM user WHERE user_id = 1").at(0).at(0), "2");

    // With the table back, Back reads Apple and moves the cursor to 1.
    WithMessages({}, [&] { Click(frame.m_backButton, frame.m_backButton->GetId()); });
    EXPECT_EQ(frame.m_currentTopic.node_id, a);
    EXPECT_EQ(g_HistoryPosition, 1);
}

TEST_F(TopicDisplayTest, AFallbackThatCannotBeReadKeepsWhatItCouldNotRead)
{
    const int64_t a = Map().Topic("Apple");
    const int64_t b = Map().Topic("Banana");
    const int64_t gone = Map().Topic("Gone");
    Exec("DELETE FROM node WHERE node_id = " + std::to_string(gone));
    LogIn(true);
    MyFrame& frame = OpenMainWindow();
    WithMessages({}, [&] { frame.ShowTopic(b); });
    SetHistory({1, a, gone}, 2);
    SetShortcuts({gone, a});
    CountReads();
    // The topic that is gone reads as gone; then nothing can be read.
    g_AfterRead = [this] {
        g_AfterRead = nullptr;
        PutAside("node");
    };
    // Not found for Gone, then the read failure for the fallback, in that order.
    WithMessages({NotFound, ReadFailed}, [&] { frame.ShowTopic(gone); });
    PutBack();
    EXPECT_EQ(g_GetNodeCalls, 2) << "the topic, then the entry at the cursor";
    // Gone is removed from the history and the shortcuts before the fallback is tried, so those
    // changes stay even though the fallback failed.
    EXPECT_EQ(g_HistoryTopicIds, (std::vector<int64_t>{1, a}));
    EXPECT_EQ(g_HistoryPosition, 1);
    EXPECT_EQ(g_ShortcutTopicIds, std::vector<int64_t>{a});
    EXPECT_EQ(StoredShortcuts(), std::to_string(a) + ";0");
    // The fallback could not be read, so Banana stays on display.
    EXPECT_EQ(frame.m_currentTopic.node_id, b);
}

}  // namespace
}  // namespace testsupport
