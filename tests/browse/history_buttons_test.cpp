// History navigation as real windows: recording visits, the back and
// forward buttons, their popup menus, resetting, and the scope filter each
// entry brings back.
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include "browse/history_buttons.h"
#include "browse/link_panes.h"
#include "main_window_fixture.h"
#include "shell/globals.h"

namespace testsupport {
namespace {

using Ids = std::vector<int64_t>;

// Given the cursor, the history's length and a direction, the entries beside the cursor are listed
// nearest first, at most 49: cursor 60 of 120 gives 59 down to 11 going back and 61 up to 109
// going forward; cursor 2 of 5 gives {1, 0} and {3, 4}; nothing lies before index 0, and nothing
// lies after index 4 of 5.
TEST(HistoryPopupEntries, ListAtMostFortyNineEntriesNearestFirst)
{
    std::vector<int> back, forward;
    for (int i = 59; i >= 11; --i)
        back.push_back(i);
    for (int i = 61; i <= 109; ++i)
        forward.push_back(i);
    EXPECT_EQ(HistoryPopupEntries(60, 120, -1), back);
    EXPECT_EQ(HistoryPopupEntries(60, 120, +1), forward);
    EXPECT_EQ(HistoryPopupEntries(2, 5, -1), (std::vector<int>{1, 0}));
    EXPECT_EQ(HistoryPopupEntries(2, 5, +1), (std::vector<int>{3, 4}));
    EXPECT_TRUE(HistoryPopupEntries(0, 5, -1).empty());
    EXPECT_TRUE(HistoryPopupEntries(4, 5, +1).empty());
}

// Fixture on the seasonal map plus the topics Alpha and Beta; SetUp keeps their ids for the tables
// below.
class HistoryButtonsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        SeasonalMap map = BuildSeasonalMap();
        summer = map.summer;
        winter = map.winter;
        hub = map.hub;
        alpha = Map().Topic("Alpha");
        beta = Map().Topic("Beta");
    }

    // The history as the store holds it: "topic;scope;" per entry, and the
    // cursor.
    std::vector<std::string> StoredHistory()
    {
        // Returns the two columns of the first row; at(0) throws when there is no user row.
        return Select("SELECT history, lastnode FROM user WHERE user_id = 1").at(0);
    }
    // Writes the entries as the store holds them: topics {1, 5} with scopes {0, 7} give
    // "1;0;5;7;". scopes must be at least as long as topics.
    static std::string Text(const Ids& topics, const Ids& scopes)
    {
        std::string text;
        for (size_t i = 0; i < topics.size(); ++i)
            text += std::to_string(topics[i]) + ";" + std::to_string(scopes[i]) + ";";
        return text;
    }
    // Sets the history directly; each title is "T" plus its index, so menu items can be checked by
    // title.
    void SetHistory(const Ids& topics, const Ids& scopes, int cursor)
    {
        g_HistoryTopicIds = topics;
        g_HistoryScopeIds = scopes;
        g_HistoryTitles.clear();
        for (size_t i = 0; i < topics.size(); ++i)
            g_HistoryTitles.push_back("T" + std::to_string(i));
        g_HistoryPosition = cursor;
    }
    struct MenuItem {
        int id;
        std::string label;
        std::string help;
        // The defaulted comparison checks the fields one by one, so a whole menu item compares in
        // one EXPECT_EQ.
        bool operator==(const MenuItem&) const = default;
    };
    // Items come in menu order: the reset entry, a separator, then the history entries.
    static std::vector<MenuItem> Items(const wxMenu& menu)
    {
        std::vector<MenuItem> items;
        for (const wxMenuItem* item : menu.GetMenuItems())
            items.push_back({item->GetId(), item->GetItemLabel().utf8_string(),
                             item->GetHelp().utf8_string()});
        return items;
    }

    int64_t summer = 0, winter = 0, hub = 0, alpha = 0, beta = 0;
};

TEST_F(HistoryButtonsTest, VisitsMoveTheCursorOrFollowItAndAreStored)
{
    LogIn();
    MyFrame& frame = OpenMainWindow();
    using Titles = std::vector<std::string>;
    // Each visit is made under a scope filter and with a title; a move onto
    // a neighbouring entry keeps that entry as it was, and the frame takes
    // the entry's filter.
    struct Visit {
        const char* what;
        int64_t topic;
        int64_t filter;
        const char* title;
        Ids history;
        Ids scopes;
        Titles titles;
        int cursor;
    };
    // Traced from the root alone: Alpha is appended (cursor 1); Beta in summer is appended (cursor
    // 2); Alpha sits just before the cursor, so the cursor steps back and the entry keeps scope 0
    // and its title despite winter and "Alpha 2"; Hub from index 1 drops Beta; the root at index 0
    // is two away from cursor 2, so it is appended.
    const Visit visits[] = {
        {"a new topic is appended", alpha, 0, "Alpha", {1, alpha}, {0, 0}, {"Root", "Alpha"}, 1},
        {"another one, in summer", beta, summer, "Beta", {1, alpha, beta}, {0, 0, summer},
         {"Root", "Alpha", "Beta"}, 2},
        {"the entry before the cursor, in winter, renamed: back one", alpha, winter, "Alpha 2",
         {1, alpha, beta}, {0, 0, summer}, {"Root", "Alpha", "Beta"}, 1},
        {"the last entry after the cursor, in winter, renamed: forward one", beta, winter,
         "Beta 2", {1, alpha, beta}, {0, 0, summer}, {"Root", "Alpha", "Beta"}, 2},
        {"back again", alpha, 0, "Alpha", {1, alpha, beta}, {0, 0, summer},
         {"Root", "Alpha", "Beta"}, 1},
        {"another topic from the middle drops what followed", hub, winter, "Hub",
         {1, alpha, hub}, {0, 0, winter}, {"Root", "Alpha", "Hub"}, 2},
        {"the root, not next to the cursor", 1, 0, "Root", {1, alpha, hub, 1}, {0, 0, winter, 0},
         {"Root", "Alpha", "Hub", "Root"}, 3},
    };
    for (const Visit& v : visits) {
        // The filter is set before the topic is shown and recorded, so an appended entry records
        // it.
        frame.m_scopeFilterId = v.filter;
        WithMessages({}, [&] { frame.ShowTopic(v.topic); });
        frame.m_backButton->GoToTopic(v.topic, wxString::FromUTF8(v.title));
        EXPECT_EQ(g_HistoryTopicIds, v.history) << v.what;
        EXPECT_EQ(g_HistoryScopeIds, v.scopes) << v.what;
        EXPECT_EQ(g_HistoryTitles, v.titles) << v.what;
        EXPECT_EQ(g_HistoryPosition, v.cursor) << v.what;
        // After each visit the frame's filter is the scope of the entry under the cursor: 0 after
        // stepping back onto Alpha, although winter was set.
        EXPECT_EQ(frame.m_scopeFilterId, v.scopes.at(v.cursor)) << v.what;
        EXPECT_EQ(StoredHistory(),
                  (std::vector<std::string>{Text(v.history, v.scopes), std::to_string(v.cursor)}))
            << v.what;
        // The cursor is at least 1 after every visit, so back stays enabled.
        EXPECT_TRUE(frame.m_backButton->IsEnabled()) << v.what;
        // Forward is enabled only while entries follow the cursor.
        EXPECT_EQ(frame.m_forwardButton->IsEnabled(),
                  v.cursor + 1 < static_cast<int>(v.history.size()))
            << v.what;
    }
}

TEST_F(HistoryButtonsTest, BackAndForwardBringBackTheTopicAndItsScopeFilter)
{
    LogIn();
    SetHistory({1, hub, alpha, hub}, {0, summer, 0, winter}, 3);
    g_CurrentTopicId = 3;  // the stored cursor
    MyFrame& frame = OpenMainWindow();
    // Opening on the last entry brings back its winter filter, so the links pane holds Always and
    // Cold.
    EXPECT_EQ(frame.m_scopeFilterId, winter);
    EXPECT_EQ(PaneLabels(LinkPaneLinks), (std::vector<std::string>{"Always", "Cold"}));
    EXPECT_TRUE(frame.m_backButton->IsEnabled());
    EXPECT_FALSE(frame.m_forwardButton->IsEnabled());
    EXPECT_TRUE(SaveScreenshot(m_frame, "history_at_the_last_entry"));

    struct Step {
        const char* what;
        bool back;
        int cursor;
        int64_t topic;
        int64_t scope;
        const char* scopeName;
        std::vector<std::string> links;
    };
    // Back three times from 3 to 0, then a fourth back that changes nothing; forward three times
    // to 3, then once more with no effect. Each step brings back the entry's scope.
    const Step steps[] = {
        {"back to alpha, any scope", true, 2, alpha, 0, "Any scope", {}},
        {"back to the hub in summer", true, 1, hub, summer, "Summer", {"Always", "Warm"}},
        {"back to the root", true, 0, 1, 0, "Any scope", {"Orphans"}},
        {"nothing before the first entry", true, 0, 1, 0, "Any scope", {"Orphans"}},
        {"forward to the hub in summer", false, 1, hub, summer, "Summer", {"Always", "Warm"}},
        {"forward twice", false, 2, alpha, 0, "Any scope", {}},
        {"to the hub in winter", false, 3, hub, winter, "Winter", {"Always", "Cold"}},
        {"nothing after the last entry", false, 3, hub, winter, "Winter", {"Always", "Cold"}},
    };
    for (const Step& s : steps) {
        // Both buttons are cast to wxWindow* so the conditional has one type.
        wxWindow* button = s.back ? static_cast<wxWindow*>(frame.m_backButton)
                                  : static_cast<wxWindow*>(frame.m_forwardButton);
        WithMessages({}, [&] { Click(button, button->GetId()); });
        EXPECT_EQ(g_HistoryPosition, s.cursor) << s.what;
        EXPECT_EQ(g_CurrentTopicId, s.topic) << s.what;
        EXPECT_EQ(frame.m_scopeFilterId, s.scope) << s.what;
        EXPECT_EQ(frame.m_scopeFilterName, s.scopeName) << s.what;
        EXPECT_EQ(frame.m_scopeCombo->GetValue(), s.scopeName) << s.what;
        EXPECT_EQ(PaneLabels(LinkPaneLinks), s.links) << s.what;
        // With four entries, back is disabled only at 0 and forward only at 3.
        EXPECT_EQ(frame.m_backButton->IsEnabled(), s.cursor != 0) << s.what;
        EXPECT_EQ(frame.m_forwardButton->IsEnabled(), s.cursor != 3) << s.what;
        // Each move stores its new cursor.
        EXPECT_EQ(StoredHistory().at(1), std::to_string(s.cursor)) << s.what;
    }
    EXPECT_EQ(g_HistoryTopicIds, (Ids{1, hub, alpha, hub})) << "moves keep the entries";
    EXPECT_EQ(StoredHistory().at(0), Text({1, hub, alpha, hub}, {0, summer, 0, winter}));

    // An entry whose scope is no longer a scope falls back to any scope.
    g_ScopeIds.pop_back();
    g_ScopeNames.pop_back();
    Click(frame.m_backButton, frame.m_backButton->GetId());
    Click(frame.m_forwardButton, frame.m_forwardButton->GetId());
    EXPECT_EQ(frame.m_scopeFilterId, 0);
    EXPECT_EQ(frame.m_scopeFilterName, "Any scope");
    EXPECT_EQ(g_HistoryScopeIds.back(), 0);
    EXPECT_EQ(PaneLabels(LinkPaneLinks).size(), 3u);
}

TEST_F(HistoryButtonsTest, AHistoryOfOneEntryCountsOneItem)
{
    LogIn();
    SetHistory({alpha}, {0}, 0);
    g_CurrentTopicId = alpha;
    MyFrame& frame = OpenMainWindow();
    // In a one-entry history the menu opens with the reset item, which names one item in the
    // singular.
    const std::vector<MenuItem> items = Items(*frame.m_backButton->BuildPopupMenu());
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0], (MenuItem{IdHistoryReset, "Reset History (1 item)", "Reset History"}));
}

TEST_F(HistoryButtonsTest, PopupsListTheNearestEntriesAndChoosingOneShowsIt)
{
    LogIn();
    Ids topics, scopes;
    // 120 entries: even indexes are Alpha and odd ones Hub, all with scope 0 except index 30,
    // which has summer.
    for (int i = 0; i < 120; ++i) {
        topics.push_back(i % 2 ? hub : alpha);
        scopes.push_back(i == 30 ? summer : 0);
    }
    SetHistory(topics, scopes, 60);
    // A title with & and a tab: the label doubles the & so it is not read as a mnemonic and turns
    // the tab into a space; the help keeps the raw title.
    g_HistoryTitles[59] = "R&D\tLab";
    g_CurrentTopicId = 60;
    MyFrame& frame = OpenMainWindow();

    const std::unique_ptr<wxMenu> back = frame.m_backButton->BuildPopupMenu();
    const std::vector<MenuItem> backItems = Items(*back);
    // The menu holds the reset item, a separator and 49 entries, here 59 down to 11 for back.
    ASSERT_EQ(backItems.size(), 2u + 49u);
    EXPECT_EQ(backItems[0], (MenuItem{IdHistoryReset, "Reset History (120 items)", "Reset History"}));
    EXPECT_EQ(backItems[1].id, wxID_SEPARATOR);
    EXPECT_EQ(backItems[2], (MenuItem{IdHistoryBackBase + 59, "R&&D Lab", "R&D\tLab"}))
        << "a title is shown as text";
    EXPECT_EQ(backItems[3], (MenuItem{IdHistoryBackBase + 58, "T58", "T58"}));
    EXPECT_EQ(backItems.back().id, IdHistoryBackBase + 11);
    // GetItemLabelText drops the mnemonic doubling, so the text shown is "R&D Lab".
    EXPECT_EQ(back->FindItem(IdHistoryBackBase + 59)->GetItemLabelText(), "R&D Lab");

    const std::unique_ptr<wxMenu> forward = frame.m_forwardButton->BuildPopupMenu();
    const std::vector<MenuItem> forwardItems = Items(*forward);
    ASSERT_EQ(forwardItems.size(), 2u + 49u);
    EXPECT_EQ(forwardItems[0].id, IdHistoryReset);
    // Forward starts just after the cursor at 61 and ends at 109, which makes 49 entries.
    EXPECT_EQ(forwardItems[2], (MenuItem{IdHistoryForwardBase + 61, "T61", "T61"}));
    EXPECT_EQ(forwardItems.back(), (MenuItem{IdHistoryForwardBase + 109, "T109", "T109"}));

    // Choosing an entry: the cursor goes there and the filter follows
    // before the topic is shown.
    WithMessages({}, [&] { Click(frame.m_backButton, IdHistoryBackBase + 31, wxEVT_MENU); });
    // Index 31 is odd, so Hub with scope 0: the filter is 0 and the links pane shows its three
    // unfiltered labels.
    EXPECT_EQ(g_HistoryPosition, 31);
    EXPECT_EQ(g_CurrentTopicId, hub);
    EXPECT_EQ(frame.m_scopeFilterId, 0);
    EXPECT_EQ(PaneLabels(LinkPaneLinks).size(), 3u);
    // Index 30 is Alpha, the one summer entry, so the combo shows Summer.
    WithMessages({}, [&] { Click(frame.m_backButton, IdHistoryBackBase + 30, wxEVT_MENU); });
    EXPECT_EQ(g_HistoryPosition, 30);
    EXPECT_EQ(g_CurrentTopicId, alpha);
    EXPECT_EQ(frame.m_scopeCombo->GetValue(), "Summer");
    // 119 is the last entry, so forward is disabled afterwards.
    WithMessages({}, [&] { Click(frame.m_forwardButton, IdHistoryForwardBase + 119, wxEVT_MENU); });
    EXPECT_EQ(g_HistoryPosition, 119);
    EXPECT_EQ(g_CurrentTopicId, hub);
    EXPECT_FALSE(frame.m_forwardButton->IsEnabled()) << "its popup does not open";
    EXPECT_EQ(StoredHistory().at(1), "119");
    EXPECT_EQ(g_HistoryTopicIds.size(), 120u);

    // An entry that is gone since the menu was built changes nothing.
    WithMessages({}, [&] { Click(frame.m_backButton, IdHistoryBackBase + 500, wxEVT_MENU); });
    // IdHistoryBackBase + 500 lies past the 120 entries, so the click is ignored.
    EXPECT_EQ(g_HistoryPosition, 119);
}

TEST_F(HistoryButtonsTest, ResetAnsweredNoKeepsTheHistoryAndYesKeepsTheTopicShown)
{
    LogIn();
    // Cursor 1 is Hub in summer, so the frame opens with the summer filter.
    SetHistory({1, hub, alpha, hub}, {0, summer, 0, 0}, 1);
    g_CurrentTopicId = 1;
    MyFrame& frame = OpenMainWindow();
    ASSERT_EQ(frame.m_scopeFilterId, summer);
    const std::vector<std::string> stored = StoredHistory();
    const wxString text = "Really reset your history ?";
    const wxString caption = "History Reset";

    // No, or the box closed, changes nothing.
    for (int answer : {wxID_NO, wxID_CANCEL}) {
        // Both No and a closed box leave memory and store as they were; the forward button's menu
        // reaches the same reset.
        WithMessages({{text, caption, wxICON_QUESTION, answer}},
                     [&] { Click(frame.m_forwardButton, IdHistoryReset, wxEVT_MENU); });
        EXPECT_EQ(g_HistoryTopicIds, (Ids{1, hub, alpha, hub})) << answer;
        EXPECT_EQ(g_HistoryPosition, 1) << answer;
        EXPECT_EQ(StoredHistory(), stored) << answer;
    }

    // Yes keeps only the entry under the cursor, Hub in summer with its real title, at cursor 0
    // with both buttons disabled, and stores it.
    WithMessages({{text, caption, wxICON_QUESTION, wxID_YES}},
                 [&] { Click(frame.m_backButton, IdHistoryReset, wxEVT_MENU); });
    EXPECT_EQ(g_HistoryTopicIds, Ids{hub});
    EXPECT_EQ(g_HistoryScopeIds, Ids{summer});
    EXPECT_EQ(g_HistoryTitles, std::vector<std::string>{"Hub"});
    EXPECT_EQ(g_HistoryPosition, 0);
    EXPECT_FALSE(frame.m_backButton->IsEnabled());
    EXPECT_FALSE(frame.m_forwardButton->IsEnabled());
    EXPECT_EQ(StoredHistory(), (std::vector<std::string>{Text({hub}, {summer}), "0"}));
}

TEST_F(HistoryButtonsTest, AHistoryTheStoreRefusesIsNotedInTheStatusBar)
{
    LogIn();
    SetHistory({1, alpha, beta}, {0, 0, 0}, 2);
    g_CurrentTopicId = 2;
    MyFrame& frame = OpenMainWindow();
    const wxString unsaved = "Your history could not be saved";
    const std::vector<std::string> stored = StoredHistory();

    Exec("create trigger refuse before update on user for each row signal sqlstate '45000'");
    // The trigger makes every update of the user row fail while the back click is made; dropping
    // it afterwards lets later updates work.
    WithMessages({}, [&] { Click(frame.m_backButton, frame.m_backButton->GetId()); });
    Exec("drop trigger refuse");
    // The move itself is kept, the stored history is unchanged, and the status bar carries the
    // note.
    EXPECT_EQ(g_CurrentTopicId, alpha) << "the move itself goes on";
    EXPECT_EQ(StoredHistory(), stored);
    EXPECT_EQ(frame.GetStatusBar()->GetStatusText(), unsaved);

    // The next move that is stored takes the note away.
    WithMessages({}, [&] { Click(frame.m_backButton, frame.m_backButton->GetId()); });
    // Another back from cursor 1 goes to 0, is stored and clears the note.
    EXPECT_EQ(StoredHistory().at(1), "0");
    EXPECT_EQ(frame.GetStatusBar()->GetStatusText(), "");
}

}  // namespace
}  // namespace testsupport
