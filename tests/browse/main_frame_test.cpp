// The main window as start-up builds it: toolbar row, panes, status bar,
// history start and scope filter.
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "browse/command_ids.h"
#include "browse/history_buttons.h"
#include "browse/history_start.h"
#include "browse/link_panes.h"
#include "browse/security_button.h"
#include "browse/status_bar.h"
#include "browse/topic_header.h"
#include "documents/window_document.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "shell/main_window_seam.h"

namespace testsupport {
namespace {

std::vector<std::string> ComboItems(wxComboBox* combo)
{
    std::vector<std::string> items;
    for (unsigned i = 0; i < combo->GetCount(); ++i)
        items.push_back(combo->GetString(i).utf8_string());
    return items;
}

using MainFrameTest = MainWindowTest;

TEST_F(MainFrameTest, BuildsTheToolbarRowThePanesAndTheStatusBar)
{
    LogIn();
    MyFrame& frame = OpenMainWindow();

    ASSERT_NE(frame.m_backButton, nullptr);
    ASSERT_NE(frame.m_forwardButton, nullptr);
    EXPECT_EQ(frame.m_backButton->GetSize().GetWidth(), 50);
    EXPECT_EQ(frame.m_backButton->GetBitmap().GetSize(), wxSize(24, 24)) << "back.png";
    EXPECT_EQ(frame.m_editScopeButton->GetId(), IdEditScope);
    EXPECT_EQ(frame.m_editScopeButton->GetLabel(), "Edit Scope");
    // The access-rights button is created only on a multi-user connection, so here the pointer
    // stays null.
    EXPECT_EQ(frame.m_securityButton, nullptr) << "no access-rights button on a single-user connection";
    EXPECT_TRUE(frame.m_scopeCombo->HasFlag(wxCB_READONLY));
    bool filterLabel = false;
    // Searches the toolbar's children for the filter label. The |= keeps the result true once a
    // match is found.
    for (wxWindow* child : frame.m_toolbarPanel->GetChildren())
        filterLabel |= child->GetLabel() == "  Filter Scope : ";
    EXPECT_TRUE(filterLabel);

    struct Pane {
        const char* name;
        wxWindow* window;
        int direction;
        int layer, row, position;
    };
    // The Toolbar sits on layer 1 above the Header on layer 0, both at the top. Classes and
    // Instances share left row 2, at positions 0 and 1.
    const Pane panes[] = {
        {"Toolbar", frame.m_toolbarPanel, wxAUI_DOCK_TOP, 1, 0, 0},
        {"Header", frame.m_headerPane, wxAUI_DOCK_TOP, 0, 0, 0},
        {"Data", frame.m_documentWindow, wxAUI_DOCK_CENTRE, 0, 2, 0},
        {"Classes", frame.m_classesPane, wxAUI_DOCK_LEFT, 0, 2, 0},
        {"Instances", frame.m_instancesPane, wxAUI_DOCK_LEFT, 0, 2, 1},
        {"Links", frame.m_linksPane, wxAUI_DOCK_RIGHT, 0, 2, 0},
    };
    for (const Pane& expected : panes) {
        wxAuiPaneInfo& pane = frame.m_auiManager.GetPane(expected.name);
        ASSERT_TRUE(pane.IsOk()) << expected.name;
        EXPECT_EQ(pane.window, expected.window) << expected.name;
        EXPECT_TRUE(pane.IsShown()) << expected.name;
        EXPECT_EQ(pane.dock_direction, expected.direction) << expected.name;
        EXPECT_EQ(pane.dock_layer, expected.layer) << expected.name;
        EXPECT_EQ(pane.dock_row, expected.row) << expected.name;
        EXPECT_EQ(pane.dock_pos, expected.position) << expected.name;
        EXPECT_FALSE(pane.HasCloseButton()) << expected.name;
        EXPECT_FALSE(pane.IsFloatable()) << expected.name;
    }
    EXPECT_EQ(frame.m_auiManager.GetPane("Data").caption, "Documents");
    EXPECT_EQ(frame.GetStatusBar(), frame.m_statusBar);
    EXPECT_EQ(frame.m_statusBar->GetFieldsCount(), 1);
    EXPECT_EQ(frame.GetMinSize(), wxSize(200, 150));

    EXPECT_EQ(CurrentTopic(), &frame.m_currentTopic) << "the shell reads the topic on display";
    // Setting the field directly shows that CurrentScopeFilter reads the frame's own filter id.
    frame.m_scopeFilterId = 42;
    EXPECT_EQ(CurrentScopeFilter(), 42);
    EXPECT_TRUE(SaveScreenshot(m_frame, "main_window_root"));
}

TEST_F(MainFrameTest, TheSeamAnswersForTheProgramsMainWindowAndCarriesItsRequests)
{
    const int64_t memo = Map().Topic("Memo");
    LogIn();
    MyFrame& frame = OpenMainWindow();
    ASSERT_EQ(MainWindow(), static_cast<MainWindowServices*>(&frame));
    EXPECT_EQ(&MainWindow()->ShownTopic(), &frame.m_currentTopic);

    // The request is posted, so nothing changes until pending events are handled.
    PostShowTopic(memo);
    EXPECT_NE(g_CurrentTopicId, memo) << "a posted request waits for the queue";
    HandlePendingEvents();
    EXPECT_EQ(g_CurrentTopicId, memo);
    EXPECT_EQ(frame.m_currentTopic.name, "Memo");

    MainWindow()->ShowStatusText("3 files waiting for upload");
    EXPECT_EQ(frame.m_statusBar->GetStatusText(0), "3 files waiting for upload");

    // Until start-up makes it the program's main window, nothing reaches it.
    g_MainFrame = nullptr;
    EXPECT_EQ(MainWindow(), nullptr);
    PostShowTopic(NodeIdOrphans);
    HandlePendingEvents();
    EXPECT_EQ(g_CurrentTopicId, memo);
    // Restores the registration for the rest of the fixture.
    g_MainFrame = &frame;
}

TEST_F(MainFrameTest, AMultiUserConnectionHasTheAccessRightsButton)
{
    LogIn(true);
    MyFrame& frame = OpenMainWindow();
    ASSERT_NE(frame.m_securityButton, nullptr);
    EXPECT_EQ(frame.m_securityButton->GetToolTipText(), "Access Rights");
    EXPECT_TRUE(frame.m_securityButton->IsEnabled());
    frame.ShowTopic(NodeIdOrphans);
    EXPECT_FALSE(frame.m_securityButton->IsEnabled()) << "not on the orphans holder";
}

TEST_F(MainFrameTest, AStoredPaneLayoutIsAppliedOnlyWhenItHoldsTheToolbar)
{
    LogIn();
    {
        MyFrame& frame = OpenMainWindow();
        // The new best width must be in the saved layout, so Update runs before SavePerspective.
        frame.m_auiManager.GetPane("Links").BestSize(321, 200);
        frame.m_auiManager.Update();
        g_Perspective = frame.m_auiManager.SavePerspective().utf8_string();
        // Deleting the frame and clearing m_frame lets OpenMainWindow build a fresh one that reads
        // g_Perspective.
        delete m_frame;
        m_frame = nullptr;
    }
    ASSERT_NE(g_Perspective.find("Toolbar"), std::string::npos);
    {
        MyFrame& frame = OpenMainWindow();
        EXPECT_EQ(frame.m_auiManager.GetPane("Links").best_size.GetWidth(), 321);
        delete m_frame;
        m_frame = nullptr;
    }
    // A layout without the toolbar row, as an older build stored it.
    std::string foreign = g_Perspective;
    // Replaces every "Toolbar" with a name of the same 7 characters. The new name does not contain
    // "Toolbar", so the loop ends.
    for (size_t at; (at = foreign.find("Toolbar")) != std::string::npos;)
        foreign.replace(at, 7, "Toolrow");
    g_Perspective = foreign;
    MyFrame& frame = OpenMainWindow();
    EXPECT_NE(frame.m_auiManager.GetPane("Links").best_size.GetWidth(), 321);
}

TEST_F(MainFrameTest, TheHistoryStartsAtTheStoredCursor)
{
    LogIn();
    const int64_t scope = Map().Topic("Summer");
    Map().ClassLink(NodeIdScopeClass, scope);
    const int64_t a = Map().Topic("Alpha");
    const int64_t b = Map().Topic("Beta");
    struct Case {
        const char* what;
        std::vector<int64_t> topics, scopes;
        std::vector<std::string> scopeNames;  // the scope cache
        int64_t stored;
        int64_t topic, filter;
        int cursor;
        std::vector<int64_t> scopesAfter;
    };
    // A stored cursor outside the history is clamped: 7 with three entries gives entry 2, and -4
    // gives entry 0. An empty history starts at the root with one scope entry of 0. A scope absent
    // from the cache is reset to 0 at its entry.
    const Case cases[] = {
        {"empty history", {}, {}, {}, 3, NodeIdRoot, 0, 0, {0}},
        {"cursor inside", {1, a, b}, {0, 0, scope}, {"Summer"}, 2, b, scope, 2, {0, 0, scope}},
        {"cursor beyond the end", {1, a, b}, {0, 0, 0}, {}, 7, b, 0, 2, {0, 0, 0}},
        {"negative cursor", {1, a, b}, {0, 0, 0}, {}, -4, 1, 0, 0, {0, 0, 0}},
        {"scope no longer cached", {1, a}, {0, scope}, {}, 1, a, 0, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        g_HistoryTopicIds = c.topics;
        g_HistoryScopeIds = c.scopes;
        // Titles are filled with a placeholder so their count matches the topics.
        g_HistoryTitles.assign(c.topics.size(), "t");
        g_ScopeIds.clear();
        g_ScopeNames = c.scopeNames;
        // The cache holds the Summer scope only for the cases that name it.
        if (!c.scopeNames.empty())
            g_ScopeIds = {scope};
        const HistoryStart start = StartHistory(c.stored);
        EXPECT_EQ(start.topic_id, c.topic) << c.what;
        EXPECT_EQ(start.scope_id, c.filter) << c.what;
        EXPECT_EQ(start.scope_name, c.filter ? "Summer" : AnyScopeName) << c.what;
        EXPECT_EQ(g_HistoryPosition, c.cursor) << c.what;
        EXPECT_EQ(g_HistoryScopeIds, c.scopesAfter) << c.what;
    }

    // The frame starts there: topic, filter and the combo's text.
    g_ScopeIds = {scope};
    g_ScopeNames = {"Summer"};
    g_HistoryTopicIds = {1, a, b};
    g_HistoryScopeIds = {0, scope, 0};
    g_HistoryTitles = {"Root", "Alpha", "Beta"};
    // With 1 here, the frame opens on history entry 1, Alpha, under that entry's Summer scope.
    g_CurrentTopicId = 1;
    MyFrame& frame = OpenMainWindow();
    EXPECT_EQ(g_CurrentTopicId, a);
    EXPECT_EQ(frame.m_currentTopic.name, "Alpha");
    EXPECT_EQ(frame.m_scopeFilterId, scope);
    EXPECT_EQ(frame.m_scopeCombo->GetValue(), "Summer");
    EXPECT_EQ(ComboItems(frame.m_scopeCombo), (std::vector<std::string>{"Any scope", "Summer"}));
}

TEST_F(MainFrameTest, ANewUserSeesTheRootWithAnyScope)
{
    LogIn();
    g_HistoryTopicIds.clear();
    g_HistoryScopeIds.clear();
    g_HistoryTitles.clear();
    // A new user's empty history starts at the root, whatever g_CurrentTopicId held.
    g_CurrentTopicId = 5;
    MyFrame& frame = OpenMainWindow();
    EXPECT_EQ(g_HistoryTopicIds, std::vector<int64_t>{NodeIdRoot});
    EXPECT_EQ(g_HistoryTitles, std::vector<std::string>{"Root"});
    EXPECT_EQ(g_HistoryPosition, 0);
    EXPECT_EQ(g_CurrentTopicId, NodeIdRoot);
    EXPECT_EQ(frame.m_scopeFilterName, "Any scope");
    EXPECT_EQ(frame.m_headerPane->m_title->GetValue(), "Root");
}

TEST_F(MainFrameTest, ChoosingAScopeShowsOnlyTheLinksOfThatScope)
{
    const auto [summer, winter, hub] = BuildSeasonalMap();
    LogIn();
    g_HistoryTopicIds = {1, hub, 1};
    g_HistoryScopeIds = {0, 0, 0};
    g_HistoryTitles = {"Root", "Hub", "Root"};
    // g_CurrentTopicId is 1, so the frame opens on history entry 1, the hub, whose links the pane
    // lists.
    g_CurrentTopicId = 1;
    MyFrame& frame = OpenMainWindow();
    EXPECT_EQ(PaneLabels(LinkPaneLinks), (std::vector<std::string>{"Always", "Cold", "Warm"}));

    // Setting the selection from code sends no event, so the combo event is built and processed by
    // hand.
    frame.m_scopeCombo->SetStringSelection("Summer");
    wxCommandEvent choose(wxEVT_COMBOBOX, frame.m_scopeCombo->GetId());
    choose.SetEventObject(frame.m_scopeCombo);
    frame.m_scopeCombo->ProcessWindowEvent(choose);
    EXPECT_EQ(frame.m_scopeFilterId, summer);
    EXPECT_EQ(frame.m_scopeFilterName, "Summer");
    EXPECT_EQ(PaneLabels(LinkPaneLinks), (std::vector<std::string>{"Always", "Warm"}));
    EXPECT_EQ(g_HistoryScopeIds, (std::vector<int64_t>{0, summer, 0}))
        << "only the entry at the cursor takes the scope";

    // Entry 0 is "Any scope". The same event then clears the filter and shows all three links
    // again.
    frame.m_scopeCombo->SetSelection(0);
    frame.m_scopeCombo->ProcessWindowEvent(choose);
    EXPECT_EQ(frame.m_scopeFilterId, 0);
    EXPECT_EQ(frame.m_scopeFilterName, "Any scope");
    EXPECT_EQ(PaneLabels(LinkPaneLinks).size(), 3u);
}

}  // namespace
}  // namespace testsupport
