// The shortcuts window as a real window beside the main window: its groups
// and buttons, clicks, the button menu, drops, rebuilds, and its place
// across a quit.
#include <wx/combobox.h>

#include <functional>

#include "browse/command_ids.h"
#include "browse/history_buttons.h"
#include "browse/shortcuts_window.h"
#include "dialog_expectations.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "shell/history.h"
#include "shell/layout_corrections.h"
#include "shell/open_windows.h"
#include "shell/platform/process.h"
#include "shell/plugin_binding.h"

namespace testsupport {
namespace {

using Texts = std::vector<std::string>;

// "Modify Scope" answered with a scope name (or cancelled), after noting the
// dialog's title and the scope it showed first.
class ExpectScopeChoice : public wxExpectModalBase<ModifShortcutScope, ExpectScopeChoice> {
public:
    // An empty choice makes the dialog answer Cancel. The title and initial pointers are written
    // through on each run, so they must outlive the dialog run. The meanwhile callback is
    // optional.
    ExpectScopeChoice(const wxString& choice, wxString* title, wxString* initial,
                      std::function<void(ModifShortcutScope&)> meanwhile = nullptr)
        : m_choice(choice), m_title(title), m_initial(initial), m_meanwhile(std::move(meanwhile))
    {
    }

protected:
    // The callback runs first, while the dialog is still up, so it can act during the modal run (a
    // relayout, say). The title and the scope shown first are still recorded after it has run.
    int OnInvoked(ModifShortcutScope* dialog) const override
    {
        if (m_meanwhile)
            m_meanwhile(*dialog);
        *m_title = dialog->GetTitle();
        *m_initial = dialog->m_scopeChoice->GetValue();
        // On cancel the combo is left untouched, so the scope the dialog showed first stays
        // selected.
        if (m_choice.empty())
            return wxID_CANCEL;
        // The name is written into the combo before OK is returned, so the code under test reads
        // it back as the user's pick.
        dialog->m_scopeChoice->SetValue(m_choice);
        return wxID_OK;
    }

private:
    // Scope name to select; empty means cancel.
    wxString m_choice;
    // Not owned: the test's own strings receive the dialog title and the first value.
    wxString* m_title;
    wxString* m_initial;
    std::function<void(ModifShortcutScope&)> m_meanwhile;
};

// Adds helpers that open the shortcuts window through the main frame's menu command and read back
// what it shows, in the order it keeps its items.
class ShortcutsWindowTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        // The shortcuts window is held in a global rather than by the fixture, so it is deleted
        // here before the base teardown runs.
        delete g_ShortcutsWindow;
        MainWindowTest::TearDown();
    }

    // The map of the fixture, logged in, with the main window open and the
    // shortcuts as given (titles as the topics' names).
    void Start(const std::vector<std::pair<int64_t, int64_t>>& shortcuts, bool multiUser = false)
    {
        LogIn(multiUser);
        PlaceUnplacedWindows(g_WindowLayouts);
        // A new user starts with shortcuts of his own.
        g_ShortcutTopicIds.clear();
        g_ShortcutScopeIds.clear();
        g_ShortcutTitles.clear();
        for (auto [topic, scope] : shortcuts)
            AddShortcut(topic, scope, wxString::FromUTF8(Name(topic)));
        // The main window opens only after the shortcut lists are filled, so anything it builds
        // from them sees the given shortcuts.
        OpenMainWindow();
    }
    std::string Name(int64_t topic)
    {
        // The first column of the first row: the topic's name as stored.
        return Select("SELECT name FROM node WHERE node_id = " + std::to_string(topic)).at(0).at(0);
    }
    Shortcuts& Open()
    {
        // Opens the window the way the menu does, by sending IdShortcuts to the main frame, then
        // flushes pending events so the window exists before the check.
        wxCommandEvent open(wxEVT_MENU, IdShortcuts);
        Frame().ProcessWindowEvent(open);
        HandlePendingEvents();
        EXPECT_NE(g_ShortcutsWindow, nullptr);
        // The global holds a base pointer; the cast gives access to the window's members, such as
        // m_items and m_list.
        return *dynamic_cast<Shortcuts*>(g_ShortcutsWindow);
    }
    Shortcuts& Window() { return *dynamic_cast<Shortcuts*>(g_ShortcutsWindow); }
    // What the window shows: labels in brackets, buttons by their text.
    Texts Shown()
    {
        // Labels are bracketed so they can't be confused with a button of the same text. For
        // example, a Summer group holding Cold reads "[Summer]", "Cold". Any item that is not a
        // label is read as a control.
        Texts texts;
        for (wxWindow* item : Window().m_items) {
            if (auto* label = dynamic_cast<ShortcutScopeLabel*>(item))
                texts.push_back("[" + label->m_title->GetLabelText().utf8_string() + "]");
            else
                texts.push_back(static_cast<wxControl*>(item)->GetLabelText().utf8_string());
        }
        return texts;
    }
    // Returns the first button whose displayed text matches. With no match it records a non-fatal
    // failure and returns null.
    ShortcutButton* Button(const std::string& text)
    {
        for (wxWindow* item : Window().m_items)
            if (auto* button = dynamic_cast<ShortcutButton*>(item);
                button && button->GetLabelText().utf8_string() == text)
                return button;
        ADD_FAILURE() << "no button " << text;
        return nullptr;
    }
    // Matches against the label's m_title text, not the label window itself.
    ShortcutScopeLabel* Label(const std::string& text)
    {
        for (wxWindow* item : Window().m_items)
            if (auto* label = dynamic_cast<ShortcutScopeLabel*>(item);
                label && label->m_title->GetLabelText().utf8_string() == text)
                return label;
        ADD_FAILURE() << "no label " << text;
        return nullptr;
    }
    // The click carries the button's own id. The flush lets deferred work run before the caller
    // checks anything.
    void ClickOn(ShortcutButton* button)
    {
        Click(button, button->GetId());
        HandlePendingEvents();
    }
    // A left double-click event with the window as its source, processed directly on that window.
    // It is used on a label or on its title to collapse or expand the group.
    void DoubleClick(wxWindow* window)
    {
        wxMouseEvent click(wxEVT_LEFT_DCLICK);
        click.SetEventObject(window);
        window->ProcessWindowEvent(click);
        HandlePendingEvents();
    }
    // The text the window stores for user 1: topic and scope ids joined by semicolons. For
    // example, "12;0" is topic 12 under any scope.
    std::string Stored()
    {
        return Select("SELECT shortcuts FROM user WHERE user_id = 1").at(0).at(0);
    }
    // The length of the history topic list, used to check that a click added none or one entry.
    int History() { return static_cast<int>(g_HistoryTopicIds.size()); }

    // Passed as the event argument when handlers such as OnDelete and OnModifyScope are called
    // directly.
    wxCommandEvent m_none;
};

TEST_F(ShortcutsWindowTest, GroupsFollowTheScopesAscendingWithNamesAsPlainText)
{
    const SeasonalMap map = BuildSeasonalMap();
    const int64_t salt = Map().Topic("Salt & Pepper");
    const int64_t cold = Map().Value("SELECT node_id FROM node WHERE name = 'Cold'");
    const int64_t retired = Map().Topic("Retired scope");
    Start({{map.hub, map.winter}, {salt, 0}, {cold, map.summer}, {retired, retired}});
    // The expected order puts any scope (0) first and the other scopes ascending by id, so Summer
    // must have the lower id.
    ASSERT_LT(map.summer, map.winter);
    Open();
    EXPECT_EQ(Window().GetTitle(), "Shortcuts");
    // A scope the cache does not hold is no scope any more: its shortcut
    // moves to any scope rather than vanishing.
    EXPECT_EQ(Shown(), (Texts{"[Any scope]", "Salt & Pepper", "Retired scope", "[Summer]", "Cold",
                              "[Winter]", "Hub"}));
    // The raw label doubles the ampersand so wx shows it literally rather than as a mnemonic.
    // GetLabelText in Shown reads it back as one ampersand.
    EXPECT_EQ(Button("Salt & Pepper")->GetLabel(), "Salt && Pepper");
    SaveScreenshot(&Window(), "shortcuts_window");
    // The retired shortcut, added last, has its scope rewritten to 0 in the list itself, not only
    // on display.
    EXPECT_EQ(g_ShortcutScopeIds.back(), 0);
    // The group list still ends with the retired id after the three shown groups.
    EXPECT_EQ(g_ShortcutGroupScopeIds, (std::vector<int64_t>{0, map.summer, map.winter, retired}));

    // Its next store keeps it, under any scope.
    Button("Cold")->OnDelete(m_none);
    HandlePendingEvents();
    EXPECT_EQ(Shown(), (Texts{"[Any scope]", "Salt & Pepper", "Retired scope", "[Winter]", "Hub"}))
        << "a group left empty shows nothing";
    // The shortcuts are stored in the order they were added, and the retired one is stored under
    // scope 0.
    EXPECT_EQ(Stored(), std::to_string(map.hub) + ";" + std::to_string(map.winter) + ";" +
                            std::to_string(salt) + ";0;" + std::to_string(retired) + ";0");
}

TEST_F(ShortcutsWindowTest, AClickShowsTheTopicUnderTheShortcutsScope)
{
    const SeasonalMap map = BuildSeasonalMap();
    Start({{map.hub, map.summer}});
    // Added after Start but before Open, so the window is built with both shortcuts.
    AddShortcut(NodeIdClassRoot, 0, "Classes");
    MyFrame& frame = Frame();
    Open();

    ClickOn(Button("Hub"));
    EXPECT_EQ(g_CurrentTopicId, map.hub);
    EXPECT_EQ(frame.m_scopeFilterId, map.summer);
    EXPECT_EQ(frame.m_scopeCombo->GetValue(), "Summer");
    // The link pane is filtered by the Summer scope, leaving Always and Warm.
    EXPECT_EQ(PaneLabels(LinkPaneLinks), (Texts{"Always", "Warm"}));
    EXPECT_EQ(g_HistoryTopicIds.back(), map.hub);
    // History records the scope alongside the topic at the current position.
    EXPECT_EQ(g_HistoryScopeIds[g_HistoryPosition], map.summer);

    // The topic on display under its own scope: nothing at all, not even a
    // reload that would show the new name.
    const int entries = History();
    Exec("UPDATE node SET name = 'Renamed hub' WHERE node_id = " + std::to_string(map.hub));
    ClickOn(Button("Hub"));
    EXPECT_EQ(frame.m_currentTopic.name, "Hub");
    EXPECT_EQ(History(), entries);

    // An any-scope shortcut while the filter is on a scope.
    ClickOn(Button("Classes"));
    EXPECT_EQ(g_CurrentTopicId, NodeIdClassRoot);
    // An any-scope shortcut resets the filter to 0 rather than keeping Summer.
    EXPECT_EQ(frame.m_scopeFilterId, 0);
    EXPECT_EQ(frame.m_scopeCombo->GetValue(), "Any scope");
    EXPECT_EQ(g_HistoryTopicIds[g_HistoryPosition], NodeIdClassRoot);
    EXPECT_EQ(g_HistoryScopeIds[g_HistoryPosition], 0);
    EXPECT_EQ(History(), entries + 1);
}

TEST_F(ShortcutsWindowTest, AShortcutWhoseTopicCannotBeReadLeavesTheWindowAfterItsClick)
{
    const int64_t hidden = Map().Topic("Hidden", "---", 2, 2);
    const int64_t open = Map().Topic("Open");
    // Logged in as a multi-user session, in which the hidden topic can't be read.
    Start({{hidden, 0}, {open, 0}}, true);
    Open();
    ASSERT_EQ(Shown(), (Texts{"[Any scope]", "Hidden", "Open"}));
    // The click must raise exactly this message box, text and title.
    WithMessages({{"This topic has been deleted,\nor you don't have the right to view it",
                   "Topic not found"}},
                 [&] { ClickOn(Button("Hidden")); });
    // After the failed read, the frame falls back to the root topic.
    EXPECT_EQ(g_CurrentTopicId, NodeIdRoot);
    EXPECT_EQ(Shown(), (Texts{"[Any scope]", "Open"}));
    // The unreadable shortcut is dropped from the lists and from storage alike.
    EXPECT_EQ(g_ShortcutTopicIds, std::vector<int64_t>{open});
    EXPECT_EQ(Stored(), std::to_string(open) + ";0");
}

TEST_F(ShortcutsWindowTest, ModifyScopeMovesTheShortcutAndCancelKeepsIt)
{
    const SeasonalMap map = BuildSeasonalMap();
    const int64_t cold = Map().Value("SELECT node_id FROM node WHERE name = 'Cold'");
    Start({{map.hub, map.winter}, {cold, map.winter}});
    Open();
    wxString title, initial;

    // The dialog title is the topic name plus " Shortcut", and its first value is the shortcut's
    // current scope.
    wxTEST_DIALOG(Button("Hub")->OnModifyScope(m_none),
                  ExpectScopeChoice("", &title, &initial));
    // After a cancel, the flush must leave the groups as they were.
    HandlePendingEvents();
    EXPECT_EQ(title, "Hub Shortcut");
    EXPECT_EQ(initial, "Winter");
    EXPECT_EQ(Shown(), (Texts{"[Winter]", "Hub", "Cold"}));

    wxTEST_DIALOG(Button("Hub")->OnModifyScope(m_none),
                  ExpectScopeChoice("Any scope", &title, &initial));
    HandlePendingEvents();
    EXPECT_EQ(Shown(), (Texts{"[Any scope]", "Hub", "[Winter]", "Cold"}))
        << "the new group sorts in first";
    EXPECT_EQ(g_ShortcutGroupScopeIds, (std::vector<int64_t>{0, map.winter}));
    EXPECT_EQ(Stored(), std::to_string(map.hub) + ";0;" + std::to_string(cold) + ";" +
                            std::to_string(map.winter));

    // A resize while the dialog is up waits for it: the dialog's button
    // stays.
    ShortcutButton* hub = Button("Hub");
    // The relayout runs while the dialog, whose parent is the Hub button, is still up. The button
    // must survive it, so the rebuild waits for the dialog.
    wxTEST_DIALOG(hub->OnModifyScope(m_none),
                  ExpectScopeChoice("Summer", &title, &initial, [&](ModifShortcutScope& d) {
                      Window().Relayout();
                      EXPECT_EQ(d.GetParent(), hub);
                      EXPECT_EQ(Button("Hub"), hub);
                  }));
    HandlePendingEvents();
    // The shortcut is already under Any scope from the previous step.
    EXPECT_EQ(initial, "Any scope");
    EXPECT_EQ(Shown(), (Texts{"[Summer]", "Hub", "[Winter]", "Cold"}));
    EXPECT_EQ(Button("Hub")->m_scopeId, map.summer);
}

TEST_F(ShortcutsWindowTest, TheScopeDialogOffersEveryScopeAndOneEscapeCancelsIt)
{
    BuildSeasonalMap();
    Start({});
    // Built directly on the frame, with Summer as the first value.
    ModifShortcutScope dialog(&Frame(), "Hub Shortcut", wxDefaultPosition, wxDefaultSize,
                              "Summer");
    Texts choices;
    for (const wxString& choice : dialog.m_scopeChoice->GetStrings())
        choices.push_back(choice.utf8_string());
    // The choices expected are "Any scope" followed by every cached scope name, in g_ScopeNames
    // order.
    Texts cached{"Any scope"};
    cached.insert(cached.end(), g_ScopeNames.begin(), g_ScopeNames.end());
    EXPECT_EQ(choices, cached);
    EXPECT_EQ(dialog.m_scopeChoice->GetValue(), "Summer");
    // Read-only, so only a listed scope can be chosen.
    EXPECT_TRUE(dialog.m_scopeChoice->HasFlag(wxCB_READONLY));
    // The value is changed first to show that Escape cancels even after an edit.
    const int result = RunModal<ModifShortcutScope>(&dialog, [](ModifShortcutScope& d) {
        d.m_scopeChoice->SetValue("Winter");
        PressKey(d.m_scopeChoice, WXK_ESCAPE);
    });
    EXPECT_EQ(result, wxID_CANCEL);
}

TEST_F(ShortcutsWindowTest, DeleteRemovesTheShortcutAndStoresTheList)
{
    const int64_t a = Map().Topic("Alpha");
    const int64_t b = Map().Topic("Beta");
    Start({{a, 0}, {b, 0}});
    Open();
    ShortcutButton* alpha = Button("Alpha");
    // Sent as the button's menu command, as the button menu would send it.
    Click(alpha, IdDeleteShortcut, wxEVT_MENU);
    // Until pending events run, the button is still in the window's items, so its handler does not
    // destroy it.
    EXPECT_EQ(Button("Alpha"), alpha) << "the button outlives its own handler";
    HandlePendingEvents();
    EXPECT_EQ(Shown(), (Texts{"[Any scope]", "Beta"}));
    EXPECT_EQ(g_ShortcutTitles, Texts{"Beta"});
    EXPECT_EQ(Stored(), std::to_string(b) + ";0");
}

TEST_F(ShortcutsWindowTest, AHiddenGroupStaysHiddenAcrossRebuildsAndNewGroups)
{
    const SeasonalMap map = BuildSeasonalMap();
    const int64_t cold = Map().Value("SELECT node_id FROM node WHERE name = 'Cold'");
    const int64_t warm = Map().Value("SELECT node_id FROM node WHERE name = 'Warm'");
    Start({{warm, map.summer}, {cold, map.winter}});
    Open();
    // Collapsing keeps the Summer label but hides its button.
    DoubleClick(Label("Summer")->m_title);
    EXPECT_EQ(Shown(), (Texts{"[Summer]", "[Winter]", "Cold"}));

    // Neither a rebuild nor a 20-pixel wider resize reopens the collapsed group.
    Frame().RebuildShortcutsWindow();
    HandlePendingEvents();
    Window().SetSize(Window().GetSize() + wxSize(20, 0));
    HandlePendingEvents();
    EXPECT_EQ(Shown(), (Texts{"[Summer]", "[Winter]", "Cold"}));

    // A new group sorts in first, and Summer stays collapsed.
    AddShortcut(map.hub, 0, "Hub");
    Frame().RebuildShortcutsWindow();
    HandlePendingEvents();
    EXPECT_EQ(Shown(), (Texts{"[Any scope]", "Hub", "[Summer]", "[Winter]", "Cold"}));

    // Double-clicking the label itself, not its title, expands the group again.
    DoubleClick(Label("Summer"));
    EXPECT_EQ(Shown(), (Texts{"[Any scope]", "Hub", "[Summer]", "Warm", "[Winter]", "Cold"}));
}

TEST_F(ShortcutsWindowTest, DropsAddShortcutsUnderTheButtonsOrTheDraggedScope)
{
    const SeasonalMap map = BuildSeasonalMap();
    const int64_t cold = Map().Value("SELECT node_id FROM node WHERE name = 'Cold'");
    const int64_t warm = Map().Value("SELECT node_id FROM node WHERE name = 'Warm'");
    const int64_t always = Map().Value("SELECT node_id FROM node WHERE name = 'Always'");
    Start({{cold, map.winter}});
    Open();

    // A drop on a button takes the button's scope (Winter), not the Summer scope carried in the
    // dragged TopicRef. The false return is checked too.
    EXPECT_FALSE(Button("Cold")->OnTopicDrop(3, 4, TopicRef{warm, "Warm", map.summer, 0}));
    HandlePendingEvents();
    EXPECT_EQ(Shown(), (Texts{"[Winter]", "Cold", "Warm"})) << "in the button's scope";

    // A drop on the list itself, far below the buttons, takes the scope carried in the TopicRef.
    EXPECT_FALSE(Window().m_list->OnTopicDrop(3, 200, TopicRef{always, "Always", map.summer, 0}));
    HandlePendingEvents();
    EXPECT_EQ(Shown(), (Texts{"[Summer]", "Always", "[Winter]", "Cold", "Warm"}))
        << "in the dragged scope";

    // Dropping a topic that is already a shortcut is ignored, even with another title and scope 0.
    EXPECT_FALSE(Window().m_list->OnTopicDrop(0, 0, TopicRef{cold, "Cold again", 0, 0}));
    HandlePendingEvents();
    EXPECT_EQ(Shown(), (Texts{"[Summer]", "Always", "[Winter]", "Cold", "Warm"}))
        << "a topic that is a shortcut already changes nothing";
    // Storage keeps the order of addition (cold, warm, always), not the display order.
    EXPECT_EQ(Stored(), std::to_string(cold) + ";" + std::to_string(map.winter) + ";" +
                            std::to_string(warm) + ";" + std::to_string(map.winter) + ";" +
                            std::to_string(always) + ";" + std::to_string(map.summer));
}

TEST_F(ShortcutsWindowTest, NarrowingTheWindowRewrapsTheTitles)
{
    const int64_t topic = Map().Topic("alpha beta gamma delta epsilon");
    Start({{topic, 0}});
    // The stored layout the window opens with; under it the title shows unwrapped.
    g_WindowLayouts[LayoutShortcuts] = {40, 60, 400, 300, 0};
    Open();
    EXPECT_EQ(Shown(), (Texts{"[Any scope]", "alpha beta gamma delta epsilon"}));

    Window().SetSize(wxSize(120, 300));
    // Resizing may take effect later; this yields up to 100 times, 10 ms apart, until the client
    // width is 130 or less.
    for (int i = 0; i < 100 && Window().GetClientSize().GetWidth() > 130; ++i) {
        wxYield();
        wxMilliSleep(10);
    }
    // A size event is sent directly so the window's resize handling runs even if the platform
    // delivered none.
    wxSizeEvent resized(Window().GetSize());
    Window().ProcessWindowEvent(resized);
    HandlePendingEvents();
    // Assumes at least 8 pixels per character. For example, a width of 112 gives 14 characters,
    // and each wrapped line must be no longer.
    const int perLine = Window().GetClientSize().GetWidth() / 8;
    ASSERT_LT(perLine, 30);
    const Texts shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[1].find('\n'), std::string::npos) << shown[1];
    size_t start = 0;
    // Checks each line before a newline; the text after the last newline is not measured.
    for (size_t end; (end = shown[1].find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(static_cast<int>(end - start), perLine) << shown[1];
}

// The quit ends here, with the store kept running for the next start.
struct QuitEnded {};
// Replaces the process end: the throw unwinds out of the quit handler so the test can go on.
[[noreturn]] void EndQuit(int) { throw QuitEnded{}; }
// Replaces store shutdown with nothing, so the database stays available for the next start.
void KeepStoreRunning() {}

TEST_F(ShortcutsWindowTest, OpenAtQuitItReopensAtItsPlaceOnTheNextStart)
{
    const int64_t topic = Map().Topic("Kept");
    Start({{topic, 0}});
    Open();
    // Closed and opened again, it keeps its place.
    Window().SetSize(70, 90, 260, 310);
    HandlePendingEvents();
    Window().Close();
    HandlePendingEvents();
    EXPECT_EQ(g_ShortcutsWindow, nullptr);
    // Status 0 records the window as closed.
    EXPECT_EQ(g_WindowLayouts[LayoutShortcuts].status, 0);
    Open();
    EXPECT_EQ(Window().GetRect(), wxRect(70, 90, 260, 310));

    Window().SetSize(90, 110, 240, 330);
    HandlePendingEvents();
    // Installed only for the quit and removed right after it.
    SetProcessEndHandler(EndQuit);
    store::ShutdownEmbeddedServer = KeepStoreRunning;
    wxCommandEvent quit(wxEVT_MENU, wxID_EXIT);
    EXPECT_THROW(Frame().ProcessWindowEvent(quit), QuitEnded);
    SetProcessEndHandler(nullptr);

    // The next start.
    delete g_ShortcutsWindow;
    // The frame and its global are reset by hand to stand for a new process.
    delete m_frame;
    m_frame = nullptr;
    g_MainFrame = nullptr;
    LogIn();
    // The groups are rebuilt from the stored shortcut scopes, as a fresh start would.
    g_ShortcutGroupScopeIds.clear();
    g_ShortcutGroupExpanded.clear();
    for (int64_t scope : g_ShortcutScopeIds)
        AddShortcutGroup(scope);
    // Status 1 records that the window was open at quit.
    EXPECT_EQ(g_WindowLayouts[LayoutShortcuts].status, 1);
    OpenMainWindow();
    wxCommandEvent restore(wxEVT_MENU, EventRestoreWindows);
    // Restoring reopens the window at the rectangle it had when the quit came.
    Frame().OnRestoreWindows(restore);
    HandlePendingEvents();
    ASSERT_NE(g_ShortcutsWindow, nullptr);
    EXPECT_EQ(Window().GetRect(), wxRect(90, 110, 240, 330));
    EXPECT_EQ(Shown(), (Texts{"[Any scope]", "Kept"}));
}

}  // namespace
}  // namespace testsupport
