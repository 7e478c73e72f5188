// The topic header as a real window: what it shows, who may rename a topic,
// and where a new title goes.
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <clocale>

#include "browse/history_buttons.h"
#include "browse/topic_header.h"
#include "main_window_fixture.h"
#include "shell/bitmap_panel.h"
#include "shell/globals.h"

namespace testsupport {
namespace {

using Names = std::vector<std::string>;

// The helpers drive the header's title field by sending events straight to it. They read the
// topic's stored name and update date back with SQL.
class TopicHeaderTest : public MainWindowTest {
protected:
    // The title field belongs to the frame's header pane, so the reference is only good while that
    // frame is open.
    NodeTitle& Title() { return *Frame().m_headerPane->m_title; }

    // The texts of the header's static texts, in order, blanks included.
    Names HeaderTexts()
    {
        // Expects exactly one child, a BitmapPanel, and collects the labels of the static texts
        // inside it in child order.
        Names texts;
        wxWindowList& children = Frame().m_headerPane->GetChildren();
        EXPECT_EQ(children.size(), 1u) << "one background panel";
        EXPECT_NE(dynamic_cast<BitmapPanel*>(children.front()), nullptr);
        for (wxWindow* child : children.front()->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                texts.push_back(text->GetLabelText().utf8_string());
        return texts;
    }
    void DoubleClick()
    {
        // A synthesized left double click, processed by the title itself without going through the
        // system.
        wxMouseEvent click(wxEVT_LEFT_DCLICK);
        click.SetEventObject(&Title());
        Title().ProcessWindowEvent(click);
    }
    // Types the text into the field, as a user would.
    void Type(const wxString& text)
    {
        // ChangeValue sends no text event, so MarkDirty is what makes IsModified true, as it would
        // be after real typing.
        Title().ChangeValue(text);
        Title().MarkDirty();
    }
    // Enter and menu choices reach the title as events carrying the title's own id or the menu
    // item's id.
    void PressEnter() { Click(&Title(), Title().GetId(), wxEVT_TEXT_ENTER); }
    void ChooseFromMenu(int id) { Click(&Title(), id, wxEVT_MENU); }
    std::vector<int> MenuIds()
    {
        std::vector<int> ids;
        // The menu is owned here and freed on return; only its item ids are kept, in menu order.
        const std::unique_ptr<wxMenu> menu = Title().BuildContextMenu();
        for (const wxMenuItem* item : menu->GetMenuItems())
            ids.push_back(item->GetId());
        return ids;
    }
    std::string StoredName(int64_t topic)
    {
        // at(0) throws when no row matches, which fails the test instead of reading past the
        // result.
        return Select("SELECT name FROM node WHERE node_id = " + std::to_string(topic)).at(0).at(0);
    }
    std::string StoredUpdate(int64_t topic)
    {
        return Select("SELECT date_upd FROM node WHERE node_id = " + std::to_string(topic))
            .at(0)
            .at(0);
    }
};

TEST_F(TopicHeaderTest, ShowsTheTitleTheDatesAndOnMultiUserConnectionsTheAuthor)
{
    const int64_t topic = Map().Topic("Comet & Tail");
    // A date_upd that cannot be parsed must still let the header show.
    Exec("UPDATE node SET date_upd = 'not a date' WHERE node_id = " + std::to_string(topic));
    LogIn();
    MyFrame& frame = OpenMainWindow();
    // Dates in the C locale's form.
    const std::string locale = std::setlocale(LC_TIME, nullptr);
    std::setlocale(LC_TIME, "C");
    frame.ShowTopic(topic);
    std::setlocale(LC_TIME, locale.c_str());
    // In single-user mode no author text leads the list, and the unparsable update date shows as a
    // single blank.
    EXPECT_EQ(HeaderTexts(), (Names{"Created: ", "01/01/26 00:00:00", "Updated : ", " ", "", ""}));
    EXPECT_EQ(Title().GetValue(), "Comet & Tail");
    EXPECT_EQ(Title().GetId(), IdNodeTitle);
    // The title is shown read-only and is not modified until a rename starts.
    EXPECT_FALSE(Title().IsEditable());
    EXPECT_TRUE(Title().HasFlag(wxTE_PROCESS_ENTER));
    EXPECT_FALSE(Title().IsModified());

    // Showing the topic again rebuilds the header for multi-user mode, which adds the author at
    // the front.
    g_SingleUser = false;
    frame.ShowTopic(topic);
    const Names texts = HeaderTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "Author : Mhwarirw_Vdkm");

    // "&" in the author's name is no mnemonic.
    Exec("INSERT IGNORE INTO user (user_id, name) VALUES (2, 'R&D team')");
    // The topic now belongs to user 2, so the author shown is that user's name and not the
    // logged-in user's.
    Exec("UPDATE node SET user_id = 2, rights = 'wrr' WHERE node_id = " + std::to_string(topic));
    frame.ShowTopic(topic);
    EXPECT_EQ(HeaderTexts().at(0), "Author : R&D team");
}

TEST_F(TopicHeaderTest, OnlyAWriterRenamesAndNeverABuiltInTopic)
{
    const int64_t own = Map().Topic("Own", "wr-", 1, 1);
    const int64_t groupReads = Map().Topic("Group reads", "wr-", 2, 1);
    const int64_t groupWrites = Map().Topic("Group writes", "ww-", 2, 1);
    const int64_t othersRead = Map().Topic("Others read", "wrr", 2, 2);
    struct Case {
        const char* what;
        int64_t topic;
        bool multiUser;
        bool renames;
    };
    // The cases show that topics below NodeIdFirstUserTopic are never renamed, whatever the mode.
    // Single-user mode ignores rights. In multi-user mode, renaming needs ownership or, for a
    // group topic, a w as the second rights letter, as in ww-.
    const Case cases[] = {
        {"the root", NodeIdRoot, false, false},
        {"the class root", NodeIdClassRoot, false, false},
        {"the last built-in topic", NodeIdFirstUserTopic - 1, false, false},
        {"the first topic of the map", NodeIdFirstUserTopic, false, true},
        {"single-user: any other topic", othersRead, false, true},
        {"own topic", own, true, true},
        {"the group may read", groupReads, true, false},
        {"the group may write", groupWrites, true, true},
        {"others may read", othersRead, true, false},
    };
    LogIn();
    MyFrame& frame = OpenMainWindow();
    for (const Case& c : cases) {
        // The mode is set before each ShowTopic, because the right to rename is checked against
        // it.
        g_SingleUser = !c.multiUser;
        // No message box may come up while showing or double-clicking.
        WithMessages({}, [&] { frame.ShowTopic(c.topic); });
        ASSERT_EQ(frame.m_currentTopic.node_id, c.topic) << c.what;
        const wxString shown = Title().GetValue();
        WithMessages({}, [&] { DoubleClick(); });
        EXPECT_EQ(Title().IsEditable(), c.renames) << c.what;
        // Starting a rename marks the title as modified before anything is typed.
        EXPECT_EQ(frame.m_currentTopic.title_modified, c.renames) << c.what;
        // The context menu offers Rename only where a rename is allowed.
        EXPECT_EQ(MenuIds(), c.renames ? (std::vector<int>{IdTitleAddToShortcuts, IdTitleRename})
                                       : std::vector<int>{IdTitleAddToShortcuts})
            << c.what;
        if (c.renames) {
            EXPECT_EQ(Title().GetStringSelection(), shown) << c.what << ": all selected";
        }
        // The Rename item starts editing as the double click does.
        frame.ShowTopic(c.topic);
        ChooseFromMenu(IdTitleRename);
        EXPECT_EQ(Title().IsEditable(), c.renames) << c.what;
        // Cleared so that the next ShowTopic does not store this topic's title on leaving it.
        frame.m_currentTopic.title_modified = false;
    }
}

TEST_F(TopicHeaderTest, AnEmptyTitleBringsTheOldOneBack)
{
    const int64_t topic = Map().Topic("Keep me");
    LogIn();
    MyFrame& frame = OpenMainWindow();
    frame.ShowTopic(topic);
    // Puts the topic into the history, so a stored rename would show up in g_HistoryTitles.
    frame.m_backButton->GoToTopic(topic, "Keep me");
    const auto history = g_HistoryTitles;

    DoubleClick();
    Type("");
    PressEnter();
    EXPECT_EQ(Title().GetValue(), "Keep me");
    EXPECT_FALSE(Title().IsEditable());
    EXPECT_FALSE(Title().IsModified());
    EXPECT_EQ(frame.m_currentTopic.name, "Keep me");
    EXPECT_EQ(g_HistoryTitles, history);
}

TEST_F(TopicHeaderTest, EscapeInARenameBringsTheOldTitleBackAndStoresNothing)
{
    const int64_t topic = Map().Topic("Keep me");
    const int64_t other = Map().Topic("Other");
    LogIn();
    MyFrame& frame = OpenMainWindow();
    struct Case {
        const char* what;
        bool clickAgain;  // a double click inside the typed text, as to pick a word
    };
    const Case cases[] = {{"typed, then Escape", false},
                          {"typed, a word picked, then Escape", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame.ShowTopic(topic);
        const std::string updated = StoredUpdate(topic);
        // Real key events need the frame to hold the keyboard focus.
        TakeKeyboard(&frame);
        DoubleClick();
        wxUIActionSimulator keys;
        // The simulator sends keystrokes through the system, and HandleEventsFor lets them arrive
        // before the check.
        keys.Text("renamed");
        HandleEventsFor(100);
        ASSERT_EQ(Title().GetValue(), "renamed") << "the keys reach the field";
        if (c.clickAgain)
            DoubleClick();
        PressKeyForReal(WXK_ESCAPE);
        EXPECT_EQ(Title().GetValue(), "Keep me");
        EXPECT_FALSE(Title().IsEditable());
        EXPECT_FALSE(Title().IsModified());
        EXPECT_EQ(frame.m_currentTopic.name, "Keep me");

        // Typing goes nowhere now, and leaving the topic stores nothing.
        keys.Text("x");
        HandleEventsFor(50);
        EXPECT_EQ(Title().GetValue(), "Keep me");
        frame.ShowTopic(other);
        EXPECT_EQ(StoredName(topic), "Keep me");
        EXPECT_EQ(StoredUpdate(topic), updated) << "not dated either";
    }
}

TEST_F(TopicHeaderTest, ANewTitleIsStoredThenReachesEveryList)
{
    const int64_t topic = Map().Topic("Old");
    // A second topic with the same title shows that renaming goes by id: it keeps Old.
    const int64_t twin = Map().Topic("Old");
    const int64_t other = Map().Topic("Other");
    // The topic is a role, an association type and a scope at once.
    Map().ClassLink(NodeIdRoleClass, topic);
    Map().ClassLink(NodeIdAssocTypeClass, topic);
    Map().ClassLink(NodeIdScopeClass, topic);
    LogIn();
    g_ShortcutTopicIds = {twin, topic};
    g_ShortcutScopeIds = {0, 0};
    // The shortcut title My shortcut is replaced although it never equalled Old, while the twin's
    // Old stays.
    g_ShortcutTitles = {"Old", "My shortcut"};
    g_ClassIds = {NodeIdClassRoot, topic};
    g_ClassNames = {"Classes", "Old"};
    // The topic appears three times in the history, and every entry must take the new name.
    g_HistoryTopicIds = {1, topic, other, topic, twin, topic};
    g_HistoryScopeIds.assign(6, 0);
    g_HistoryTitles = {"Root", "Old", "Other", "Old", "Old", "Old"};
    MyFrame& frame = OpenMainWindow();
    frame.ShowTopic(topic);
    // The filter is the scope being renamed.
    frame.m_scopeCombo->SetStringSelection("Old");
    wxCommandEvent choose(wxEVT_COMBOBOX, frame.m_scopeCombo->GetId());
    frame.m_scopeCombo->ProcessWindowEvent(choose);
    ASSERT_EQ(frame.m_scopeFilterId, topic);
    const std::string updated = StoredUpdate(topic);

    DoubleClick();
    Type("New & improved");
    PressEnter();
    const std::string name = "New & improved";
    EXPECT_FALSE(Title().IsEditable());
    EXPECT_EQ(frame.m_currentTopic.name, name);
    EXPECT_EQ(StoredName(topic), name);
    EXPECT_NE(StoredUpdate(topic), updated);
    EXPECT_FALSE(frame.m_currentTopic.title_modified) << "nothing is left to store";
    EXPECT_EQ(g_ShortcutTitles, (Names{"Old", name})) << "by topic, not by title";
    EXPECT_EQ(g_HistoryTitles, (Names{"Root", name, "Other", name, "Old", name}));
    // Looks up the first entry with the topic's id; missing stands for no entry, so a rename that
    // dropped the entry also fails.
    auto nameOf = [&](const std::vector<int64_t>& ids, const Names& names) {
        const auto at = std::find(ids.begin(), ids.end(), topic);
        return at == ids.end() ? std::string("missing") : names.at(at - ids.begin());
    };
    EXPECT_EQ(nameOf(g_RoleIds, g_RoleNames), name);
    EXPECT_EQ(nameOf(g_AssocTypeIds, g_AssocTypeNames), name);
    EXPECT_EQ(nameOf(g_ScopeIds, g_ScopeNames), name);
    EXPECT_EQ(nameOf(g_ClassIds, g_ClassNames), name);
    EXPECT_EQ(frame.m_scopeFilterName, name);
    EXPECT_EQ(frame.m_scopeCombo->GetValue(), wxString::FromUTF8(name));
    // The old name must leave the scope combo as well.
    EXPECT_EQ(frame.m_scopeCombo->FindString("Old"), wxNOT_FOUND);
    EXPECT_EQ(StoredName(twin), "Old");
}

TEST_F(TopicHeaderTest, LeavingATopicStoresItsTitleOnceEditingStarted)
{
    const int64_t started = Map().Topic("Started");
    const int64_t typed = Map().Topic("Typed");
    LogIn();
    MyFrame& frame = OpenMainWindow();

    // Editing started, nothing changed: the title is stored as it was,
    // which dates the topic's update.
    frame.ShowTopic(started);
    DoubleClick();
    frame.ShowTopic(typed);
    EXPECT_EQ(StoredName(started), "Started");
    // Storing the unchanged title still changes the update date.
    EXPECT_NE(StoredUpdate(started), "20260102000000");

    // Typed but not confirmed: leaving confirms it.
    DoubleClick();
    Type("Typed out");
    // Leaving the topic stores the unconfirmed text.
    frame.ShowTopic(started);
    EXPECT_EQ(StoredName(typed), "Typed out");
}

TEST_F(TopicHeaderTest, EnterStoresNothingWithoutARenameThatStarted)
{
    const int64_t own = Map().Topic("Own");
    const int64_t othersRead = Map().Topic("Others read", "wrr", 2, 2);
    struct Case {
        const char* what;
        int64_t topic;
        bool multiUser;
        bool doubleClick;
    };
    const Case cases[] = {
        {"the root", NodeIdRoot, false, true},
        {"the class root", NodeIdClassRoot, false, true},
        {"no write right", othersRead, true, true},
        {"editing never started", own, false, false},
    };
    LogIn();
    MyFrame& frame = OpenMainWindow();
    // A snapshot of every node's name and date, so that any write to any node shows up in the
    // later comparison.
    const std::string topics = "SELECT node_id, name, date_upd FROM node ORDER BY node_id";
    const Table stored = Select(topics);
    for (const Case& c : cases) {
        g_SingleUser = !c.multiUser;
        WithMessages({}, [&] { frame.ShowTopic(c.topic); });
        ASSERT_EQ(frame.m_currentTopic.node_id, c.topic) << c.what;
        const std::string name = frame.m_currentTopic.name;
        const auto history = g_HistoryTitles;
        if (c.doubleClick)
            DoubleClick();
        // Text set while the field is read-only must be thrown away by Enter, and the shown name
        // comes back.
        Type("Renamed");
        WithMessages({}, [&] { PressEnter(); });
        EXPECT_EQ(Title().GetValue().utf8_string(), name) << c.what;
        EXPECT_FALSE(Title().IsEditable()) << c.what;
        EXPECT_EQ(frame.m_currentTopic.name, name) << c.what;
        EXPECT_FALSE(frame.m_currentTopic.title_modified) << c.what;
        EXPECT_EQ(g_HistoryTitles, history) << c.what;
        // Leaving the topic stores nothing either.
        Type("Renamed");
        WithMessages({}, [&] { frame.ShowTopic(NodeIdRoot); });
        // The whole table must match the snapshot, dates included.
        EXPECT_EQ(Select(topics), stored) << c.what;
    }
}

TEST_F(TopicHeaderTest, ARenameTheStoreRefusesKeepsTheOldTitle)
{
    const int64_t topic = Map().Topic("Old");
    const int64_t other = Map().Topic("Other");
    Map().ClassLink(NodeIdScopeClass, topic);
    LogIn();
    MyFrame& frame = OpenMainWindow();
    frame.ShowTopic(topic);
    frame.m_backButton->GoToTopic(topic, "Old");
    const auto history = g_HistoryTitles;
    const auto scopes = g_ScopeNames;
    const std::string updated = StoredUpdate(topic);
    // Exactly this message, with this caption, is expected once for each refused store.
    const ExpectedMessage refused{"The title could not be stored.", "Rename"};
    RefuseWrites("update", "node");

    DoubleClick();
    Type("New");
    // A refused store puts the old title back, keeps it out of every list and clears the modified
    // flag.
    WithMessages({refused}, [&] { PressEnter(); });
    EXPECT_EQ(Title().GetValue(), "Old");
    EXPECT_FALSE(Title().IsEditable());
    EXPECT_EQ(frame.m_currentTopic.name, "Old");
    EXPECT_FALSE(frame.m_currentTopic.title_modified);
    EXPECT_EQ(g_HistoryTitles, history);
    EXPECT_EQ(g_ScopeNames, scopes);
    EXPECT_EQ(frame.m_scopeCombo->FindString("New"), wxNOT_FOUND);

    // Typed and left unconfirmed, or left as it was: leaving the topic says
    // so once as well.
    DoubleClick();
    Type("Newer");
    // Leaving with unconfirmed text reports the refusal once.
    WithMessages({refused}, [&] { frame.ShowTopic(other); });
    frame.ShowTopic(topic);
    DoubleClick();
    // Leaving right after starting a rename also reports it, since that would store the title as
    // it was.
    WithMessages({refused}, [&] { frame.ShowTopic(other); });
    // Writes are allowed again before the stored row is read back.
    AllowWrites();
    EXPECT_EQ(StoredName(topic), "Old");
    EXPECT_EQ(StoredUpdate(topic), updated);
    EXPECT_EQ(g_HistoryTitles, history);
    EXPECT_EQ(g_ScopeNames, scopes);
}

TEST_F(TopicHeaderTest, AddToShortcutsTakesTheFilterAndTheFieldsText)
{
    const int64_t topic = Map().Topic("Favourite");
    const int64_t scope = Map().Topic("Work");
    Map().ClassLink(NodeIdScopeClass, scope);
    LogIn();
    MyFrame& frame = OpenMainWindow();
    frame.ShowTopic(topic);
    // The filter id is set directly, without going through the combo.
    frame.m_scopeFilterId = scope;
    // A new user's shortcuts: the root and the orphans holder.
    ASSERT_EQ(g_ShortcutTopicIds, (std::vector<int64_t>{NodeIdRoot, NodeIdOrphans}));
    ChooseFromMenu(IdTitleAddToShortcuts);
    EXPECT_EQ(g_ShortcutTopicIds, (std::vector<int64_t>{NodeIdRoot, NodeIdOrphans, topic}));
    EXPECT_EQ(g_ShortcutScopeIds, (std::vector<int64_t>{0, 0, scope}));
    EXPECT_EQ(g_ShortcutTitles.back(), "Favourite");
    // The stored form is id;scope pairs joined by semicolons, so the root and the orphans holder
    // appear as 1;0 and 7;0, followed by the new pair.
    EXPECT_EQ(Select("SELECT shortcuts FROM user WHERE user_id = 1").at(0).at(0),
              "1;0;7;0;" + std::to_string(topic) + ";" + std::to_string(scope));

    // A list the store refuses is said so; it holds for this session only.
    const int64_t other = Map().Topic("Refused");
    frame.ShowTopic(other);
    // The trigger makes every update of the user table fail, so saving the shortcuts fails.
    Exec("CREATE TRIGGER refuse BEFORE UPDATE ON user FOR EACH ROW SIGNAL SQLSTATE '45000'");
    WithMessages({{"The shortcuts could not be saved !", "Error"}},
                 [&] { ChooseFromMenu(IdTitleAddToShortcuts); });
    Exec("DROP TRIGGER refuse");
    // The list in memory still gains the topic, while the stored string stays as it was.
    EXPECT_EQ(g_ShortcutTopicIds.back(), other);
    EXPECT_EQ(Select("SELECT shortcuts FROM user WHERE user_id = 1").at(0).at(0),
              "1;0;7;0;" + std::to_string(topic) + ";" + std::to_string(scope));
}

}  // namespace
}  // namespace testsupport
