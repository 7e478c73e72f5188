// Search windows as real windows on a real repository: the criteria rule,
// searching a seeded map, sorting, the topics list's menu and drag, closing
// and the restore of the windows open at the last quit.
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/thread.h>

#include <algorithm>
#include <clocale>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "browse/history_buttons.h"
#include "browse/search_window.h"
#include "browse/topic_header.h"
#include "browse/topics_list.h"
#include "documents/documents_list.h"
#include "documents/window_document.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "shell/platform/process.h"
#include "shell/plugin_binding.h"

namespace testsupport {
namespace {

using Ids = std::vector<int64_t>;

// The queries that reached the store, by export.
std::vector<std::string> g_SearchQueries;
std::vector<std::string> g_WildcardQueries;
SearchFn* g_RealSearch = nullptr;
SearchFn* g_RealWildcardSearch = nullptr;

void RecordingSearch(std::vector<SearchRecord>* results, std::string text, bool a, bool b, bool c,
                     bool d, bool e, bool f, int64_t u9, int64_t u10, int64_t u11, int64_t u12,
                     std::string u13, std::string u14, std::string u15, std::string u16,
                     int64_t scope, int64_t user, std::string groups, bool admin)
{
    g_SearchQueries.push_back(text);
    g_RealSearch(results, text, a, b, c, d, e, f, u9, u10, u11, u12, u13, u14, u15, u16, scope,
                 user, groups, admin);
}

void RecordingWildcardSearch(std::vector<SearchRecord>* results, std::string text, bool a, bool b,
                             bool c, bool d, bool e, bool f, int64_t u9, int64_t u10, int64_t u11,
                             int64_t u12, std::string u13, std::string u14, std::string u15,
                             std::string u16, int64_t scope, int64_t user, std::string groups,
                             bool admin)
{
    g_WildcardQueries.push_back(text);
    g_RealWildcardSearch(results, text, a, b, c, d, e, f, u9, u10, u11, u12, u13, u14, u15, u16,
                         scope, user, groups, admin);
}

struct ProcessEnded {
    int code;
};
[[noreturn]] void ThrowProcessEnded(int code) { throw ProcessEnded{code}; }
void StoreKeepsRunning() {}

class SearchWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        g_RealSearch = store::Search;
        g_RealWildcardSearch = store::WildcardSearch;
        store::Search = RecordingSearch;
        store::WildcardSearch = RecordingWildcardSearch;
        g_SearchQueries.clear();
        g_WildcardQueries.clear();
        m_drags.clear();
        SetTopicDragRunner([this](wxWindow*, DragDropTopic& data) {
            m_drags.push_back(data.GetTopic());
        });
    }
    void TearDown() override
    {
        SetTopicDragRunner(nullptr);
        const std::vector<SearchDlgClass*> open = g_SearchWindows;
        for (SearchDlgClass* window : open)
            delete window;
        g_SearchWindows.clear();
        MainWindowTest::TearDown();
    }

    // "Find" in the main window; the window it opened.
    SearchDlgClass& Find()
    {
        const std::vector<SearchDlgClass*> before = g_SearchWindows;
        wxCommandEvent find(wxEVT_MENU, wxID_FIND);
        Frame().ProcessWindowEvent(find);
        for (size_t slot = 0; slot < g_SearchWindows.size(); ++slot)
            if (g_SearchWindows[slot] && (slot >= before.size() || !before[slot]))
                return *g_SearchWindows[slot];
        ADD_FAILURE() << "Find opened no window";
        throw std::runtime_error("no search window");
    }
    static void Type(SearchDlgClass& w, const wxString& text) { w.m_text->SetValue(text); }
    static void Check(wxCheckBox* box, bool on)
    {
        box->SetValue(on);
        wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
        click.SetInt(on);
        click.SetEventObject(box);
        box->ProcessWindowEvent(click);
    }
    static void Key(wxWindow* control, int code)
    {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = code;
        key.SetEventObject(control);
        control->ProcessWindowEvent(key);
    }
    static void Search(SearchDlgClass& w, const wxString& text)
    {
        Type(w, text);
        WithMessages({}, [&] { Click(&w, IdSearchRun); });
    }
    // Puts the window beside the main window's links pane, so that a drop
    // falls on the pane; the middle of the pane, on screen.
    wxPoint BesideTheLinksPane(SearchDlgClass& w)
    {
        const wxRect pane = Pane(LinkPaneLinks).GetScreenRect();
        const wxPoint middle(pane.x + pane.width / 2, pane.y + pane.height / 2);
        w.Move(pane.GetRight() + 40, Frame().GetScreenRect().GetTop());
        w.Raise();
        HandleEventsFor(200);
        EXPECT_FALSE(w.GetScreenRect().Contains(middle));
        return middle;
    }
    // Where a user takes a found topic: the start of its name, on screen.
    static wxPoint RowGrip(SearchDlgClass& w, long row)
    {
        wxRect rect;
        EXPECT_TRUE(w.m_topicsList->GetItemRect(row, rect)) << row;
        return w.m_topicsList->ClientToScreen(wxPoint(rect.x + 4, rect.y + rect.height / 2));
    }
    static Ids TopicRows(SearchDlgClass& w)
    {
        Ids ids;
        for (const SearchResultItem& item : w.m_topicsList->m_items)
            ids.push_back(item.id);
        EXPECT_EQ(w.m_topicsList->GetItemCount(), static_cast<long>(ids.size()));
        return ids;
    }
    static Ids DocumentRows(SearchDlgClass& w)
    {
        Ids ids;
        for (const DocumentRecord& row : w.m_documentsList->m_records)
            ids.push_back(row.id);
        EXPECT_EQ(w.m_documentsList->GetItemCount(), static_cast<long>(ids.size()));
        return ids;
    }
    static std::vector<std::string> Pages(SearchDlgClass& w)
    {
        std::vector<std::string> pages;
        for (size_t page = 0; page < w.m_notebook->GetPageCount(); ++page)
            pages.push_back(w.m_notebook->GetPageText(page).utf8_string());
        return pages;
    }
    static void SelectRows(TopicsList& list, std::vector<long> rows)
    {
        for (long row = 0; row < list.GetItemCount(); ++row)
            list.SetItemState(row, 0, wxLIST_STATE_SELECTED);
        for (long row : rows)
            list.SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    // The menu's items as "id:enabled", and the command run from it.
    static std::vector<std::string> MenuStates(TopicsList& list)
    {
        std::vector<std::string> states;
        std::unique_ptr<wxMenu> menu = list.BuildContextMenu();
        if (!menu)
            return states;
        // The title and its separator come first.
        EXPECT_EQ(menu->GetTitle(),
                  list.m_items[static_cast<size_t>(list.m_selection.front())].title.Left(20));
        for (const wxMenuItem* item : menu->GetMenuItems())
            if (!item->IsSeparator() && item->GetId() > 0)
                states.push_back(std::to_string(item->GetId()) + (item->IsEnabled() ? "" : "-"));
        return states;
    }
    static void RunCommand(TopicsList& list, int id)
    {
        std::unique_ptr<wxMenu> menu = list.BuildContextMenu();
        ASSERT_TRUE(menu);
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(menu.get());
        WithMessages({}, [&] { menu->ProcessEvent(command); });
    }
    static void ClickColumn(TopicsList& list, int column)
    {
        wxListEvent click(wxEVT_LIST_COL_CLICK, list.GetId());
        click.m_col = column;
        click.SetEventObject(&list);
        list.ProcessWindowEvent(click);
    }
    static void Activate(TopicsList& list, long row)
    {
        wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, list.GetId());
        activate.m_itemIndex = row;
        activate.SetEventObject(&list);
        WithMessages({}, [&] { list.ProcessWindowEvent(activate); });
    }
    static void BeginDrag(TopicsList& list)
    {
        wxListEvent drag(wxEVT_LIST_BEGIN_DRAG, list.GetId());
        drag.SetEventObject(&list);
        list.ProcessWindowEvent(drag);
    }

    std::vector<TopicRef> m_drags;
};

TEST_F(SearchWindowTest, TheCriteriaRuleAndTheDocumentsPage)
{
    LogIn();
    OpenMainWindow();
    SearchDlgClass& w = Find();
    EXPECT_EQ(w.GetTitle(), "Search");
    EXPECT_TRUE(w.m_topicTitles->IsChecked());
    EXPECT_EQ(Pages(w), (std::vector<std::string>{"Topics ( 0 )"}));
    EXPECT_FALSE(w.m_searchButton->IsEnabled());

    struct Case {
        const char* text;
        std::vector<wxCheckBox*> boxes;
        bool enabled;
    };
    const Case cases[] = {
        {"ab", {w.m_topicTitles}, false},
        {"  ab  ", {w.m_topicTitles}, false},
        {"abc", {w.m_topicTitles}, true},
        {" a c ", {w.m_noteTexts}, true},
        {"***", {w.m_topicTitles}, false},
        {"apple", {}, false},
        {"apple", {w.m_metadata}, false},
        {"apple", {w.m_propertyValues}, true},
        {"apple", {w.m_documentNames, w.m_metadata}, true},
    };
    wxCheckBox* all[] = {w.m_topicTitles, w.m_noteTexts, w.m_documentNames, w.m_propertyNames,
                         w.m_propertyValues, w.m_metadata};
    for (const Case& c : cases) {
        for (wxCheckBox* box : all)
            Check(box, std::find(c.boxes.begin(), c.boxes.end(), box) != c.boxes.end());
        Type(w, c.text);
        EXPECT_EQ(w.m_searchButton->IsEnabled(), c.enabled) << "'" << c.text << "'";
    }

    // Enter while "SEARCH" is disabled searches nothing.
    Type(w, "ab");
    Key(w.m_text, WXK_RETURN);
    Key(w.m_documentNames, WXK_RETURN);
    EXPECT_TRUE(g_SearchQueries.empty());
    // Enter from a box searches once it is enabled.
    Type(w, "nothing here");
    Key(w.m_documentNames, WXK_RETURN);
    EXPECT_EQ(g_SearchQueries.size(), 1u);
    EXPECT_EQ(Pages(w), (std::vector<std::string>{"Topics ( 0 )", "Documents ( 0 )"}));

    // The documents page goes with its box and comes back with its count.
    const int64_t doc = Map().Document("Meteor notes.txt");
    Check(w.m_topicTitles, false);
    Search(w, "meteor");
    EXPECT_EQ(DocumentRows(w), Ids{doc});
    w.m_notebook->SetSelection(1);
    Check(w.m_documentNames, false);
    EXPECT_EQ(Pages(w), (std::vector<std::string>{"Topics ( 0 )"}));
    EXPECT_EQ(w.m_notebook->GetSelection(), 0);
    EXPECT_FALSE(w.m_documentsPage->IsShown());
    Check(w.m_documentNames, true);
    EXPECT_EQ(Pages(w), (std::vector<std::string>{"Topics ( 0 )", "Documents ( 1 )"}));
    EXPECT_EQ(w.m_notebook->GetSelection(), 0) << "added, not selected";

    // "New Search" empties both lists and keeps the text.
    Click(&w, IdSearchNew);
    EXPECT_EQ(Pages(w), (std::vector<std::string>{"Topics", "Documents"}));
    EXPECT_TRUE(DocumentRows(w).empty());
    EXPECT_TRUE(w.m_results.empty());
    EXPECT_EQ(w.m_text->GetValue(), "meteor");
    ClickColumn(*w.m_topicsList, 0);
    EXPECT_TRUE(TopicRows(w).empty());
    EXPECT_EQ(w.m_topicsList->GetItemCount(), 0);
}

TEST_F(SearchWindowTest, ResetReturnsToTheMainWindowsFilterAndEscapeClosesAndFreesTheSlot)
{
    const SeasonalMap map = BuildSeasonalMap();
    LogIn();
    MyFrame& frame = OpenMainWindow();
    frame.m_scopeFilterId = map.winter;
    frame.m_scopeFilterName = "Winter";
    SearchDlgClass& w = Find();
    EXPECT_EQ(w.m_scopeChoice->GetValue(), "Winter") << "Find starts with the frame's filter";
    EXPECT_EQ(w.ChosenScopeId(), map.winter);
    EXPECT_EQ(w.m_scopeChoice->GetString(0), "Any scope");
    EXPECT_EQ(w.m_scopeChoice->GetCount(), g_ScopeNames.size() + 1);

    w.m_scopeChoice->SetStringSelection("Summer");
    Type(w, "anything");
    for (wxCheckBox* box : {w.m_noteTexts, w.m_documentNames, w.m_metadata})
        Check(box, true);
    Check(w.m_topicTitles, false);
    Click(&w, IdSearchReset);
    EXPECT_EQ(w.m_text->GetValue(), "");
    EXPECT_EQ(w.m_scopeChoice->GetValue(), "Winter");
    EXPECT_TRUE(w.m_topicTitles->IsChecked());
    for (wxCheckBox* box : {w.m_noteTexts, w.m_documentNames, w.m_propertyNames,
                            w.m_propertyValues, w.m_metadata})
        EXPECT_FALSE(box->IsChecked()) << box->GetLabel();
    EXPECT_FALSE(w.m_searchButton->IsEnabled());
    EXPECT_EQ(Pages(w).size(), 1u);

    // A new scope reaches the open windows with the frame's filter list.
    g_ScopeIds.push_back(map.hub);
    g_ScopeNames.push_back("Autumn");
    frame.m_scopeFilterName = "Autumn";
    frame.FillScopeFilter();
    EXPECT_EQ(w.m_scopeChoice->GetValue(), "Autumn");
    EXPECT_EQ(w.ChosenScopeId(), map.hub);

    // Escape in the text closes the window; its rectangle goes to its record.
    SearchDlgClass& second = Find();
    ASSERT_EQ(g_SearchWindows.size(), 2u);
    second.SetSize(140, 160, 520, 480);
    const wxRect rect = second.GetRect();
    Key(second.m_text, WXK_ESCAPE);
    EXPECT_EQ(g_SearchWindows[1], nullptr);
    EXPECT_EQ(g_SearchWindows[0], &w);
    const WindowLayout& record = g_WindowLayouts[LayoutSearchFirst + 1];
    EXPECT_EQ((std::vector<int>{record.x, record.y, record.width, record.height, record.status}),
              (std::vector<int>{rect.x, rect.y, rect.width, rect.height, 0}));
    HandlePendingEvents();
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(wxTopLevelWindows.Find(&second)) << "a closed window is destroyed";

    // The next window takes the freed slot at that place.
    SearchDlgClass& third = Find();
    EXPECT_EQ(g_SearchWindows[1], &third);
    EXPECT_EQ(third.GetPosition(), rect.GetPosition());
    // Escape in the topics list closes too.
    wxKeyEvent escape(wxEVT_KEY_DOWN);
    escape.m_keyCode = WXK_ESCAPE;
    third.m_topicsList->ProcessWindowEvent(escape);
    EXPECT_EQ(g_SearchWindows[1], nullptr);

    // A window beyond the tenth slot has no record: closing it stores nothing.
    const std::vector<WindowLayout> before = g_WindowLayouts;
    SearchDlgClass* eleventh = OpenSearchWindow(10, wxPoint(60, 70), 0);
    ASSERT_EQ(g_SearchWindows.size(), 11u);
    ASSERT_EQ(g_SearchWindows[10], eleventh);
    Key(eleventh->m_topicTitles, WXK_ESCAPE);
    EXPECT_EQ(g_SearchWindows[10], nullptr);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(g_WindowLayouts[i].x, before[i].x) << i;
}

TEST_F(SearchWindowTest, SearchingASeededMap)
{
    const int64_t quasar = Map().Topic("Quasar light");
    Map().LinkDoc(quasar, Map().Document(std::to_string(quasar), "a quasar shines", "note", "www"));
    const int64_t pulsar = Map().Topic("Pulsar");
    const int64_t ulster = Map().Topic("Ulster");
    // A document that shares the topic's id.
    Map().Exec("insert into documents (id, user, group_id, rights, doctype, title, data, "
               "textsearch, size, date_cre, date_last_modif) values (" +
               std::to_string(pulsar) +
               ", 1, 1, 'wr-', 'pdf', 'Pulsar.pdf', 'x', 'x', 1, '20260103000000', "
               "'20260104000000')");
    const std::string accented = "L'\xc3\xa9t\xc3\xa9 \\ Zo\xc3\xab";
    const int64_t summerTopic = Map().Topic(accented);
    const int64_t frozen = Map().Topic("Frozen comet");
    const int64_t thawed = Map().Topic("Thawed comet");
    const int64_t scope = Map().Topic("Season");
    Map().ClassLink(NodeIdScopeClass, scope);
    Map().TopicScope(frozen, scope);
    LogIn();
    OpenMainWindow();
    SearchDlgClass& w = Find();

    // Found by title and by note: one row.
    Check(w.m_noteTexts, true);
    Search(w, "quasar");
    EXPECT_GE(w.m_results.size(), 2u);
    EXPECT_EQ(TopicRows(w), Ids{quasar});
    EXPECT_EQ(Pages(w)[0], "Topics ( 1 )");
    EXPECT_TRUE(g_WildcardQueries.empty());
    EXPECT_EQ(w.m_topicsList->GetItemText(0, 0), "Quasar light");
    EXPECT_EQ(w.m_topicsList->GetItemText(0, 1).Lower(), "mhwarirw_vdkm");

    // An operator that applies to nothing takes nothing from the full-text
    // search: no fall-back to the wildcard search.
    Search(w, "quasar +");
    EXPECT_EQ(TopicRows(w), Ids{quasar});
    EXPECT_TRUE(g_WildcardQueries.empty());

    // A topic and a document of the same id: a row each.
    Check(w.m_documentNames, true);
    Search(w, "pulsar");
    EXPECT_EQ(TopicRows(w), Ids{pulsar});
    EXPECT_EQ(DocumentRows(w), Ids{pulsar});
    EXPECT_EQ(Pages(w), (std::vector<std::string>{"Topics ( 1 )", "Documents ( 1 )"}));
    // The documents page was chosen and has no row: the topics page shows.
    w.m_notebook->SetSelection(1);
    Search(w, "quasar");
    EXPECT_EQ(w.m_notebook->GetSelection(), 0);
    Check(w.m_documentNames, false);

    // Nothing by the full-text search: the wildcard search is asked. A "*"
    // before a word is a pattern the full-text search leaves to it: "*ul*"
    // finds the names that hold "ul", not only those beginning with it.
    g_SearchQueries.clear();
    Search(w, "*ul*");
    EXPECT_EQ(g_SearchQueries, std::vector<std::string>{"*ul*"});
    EXPECT_EQ(g_WildcardQueries, std::vector<std::string>{"*ul*"});
    EXPECT_EQ(TopicRows(w), (Ids{pulsar, ulster}));

    // Nothing at all: no row, the text selected for retyping.
    Search(w, "nebula");
    EXPECT_TRUE(TopicRows(w).empty());
    EXPECT_EQ(Pages(w)[0], "Topics ( 0 )");
    EXPECT_EQ(w.m_text->GetStringSelection(), "nebula");

    // The query reaches the store as typed, quote, backslash and accents.
    g_SearchQueries.clear();
    Search(w, wxString::FromUTF8(accented));
    EXPECT_EQ(g_SearchQueries, std::vector<std::string>{accented});
    EXPECT_EQ(TopicRows(w), Ids{summerTopic});

    // The scope chosen in the window.
    Search(w, "comet");
    EXPECT_EQ(TopicRows(w), (Ids{frozen, thawed}));
    w.m_scopeChoice->SetStringSelection("Season");
    Search(w, "comet");
    EXPECT_EQ(TopicRows(w), Ids{frozen});
}

// Plain words that the full-text search misses are a miss: the wildcard
// search would look the same words up in the same indexes, and is not
// asked. A pattern, or a text with any other character, still falls back.
TEST_F(SearchWindowTest, AMissOfPlainWordsRunsTheFirstSearchAlone)
{
    const int64_t quasar = Map().Topic("Quasar light");
    const int64_t pulsar = Map().Topic("Pulsar");
    const int64_t ulster = Map().Topic("Ulster");
    const int64_t chart = Map().Document("Ulster chart.pdf");
    Map().LinkDoc(pulsar, chart);
    LogIn();
    OpenMainWindow();
    SearchDlgClass& w = Find();
    Check(w.m_documentNames, true);
    // The statements the server ran on every connection, this one's
    // question about them included.
    const auto selects = [this] {
        return std::stoll(Select("show global status like 'Com_select'").at(0).at(1));
    };

    const int64_t asked = selects();
    const int64_t asking = selects() - asked;
    Search(w, "zeppelin airship");
    EXPECT_EQ(selects() - asked - 2 * asking, 2) << "titles and document names, once each";
    EXPECT_EQ(g_SearchQueries, std::vector<std::string>{"zeppelin airship"});
    EXPECT_TRUE(g_WildcardQueries.empty());
    EXPECT_TRUE(TopicRows(w).empty());

    struct Case {
        const char* text;
        Ids topics, documents;
    };
    const Case cases[] = {
        {"*ul*", {pulsar, ulster}, {chart}},
        // An exclusion alone excludes from nothing; the other reads the word.
        {"-quasar", {quasar}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g_WildcardQueries.clear();
        Search(w, c.text);
        EXPECT_EQ(g_WildcardQueries, std::vector<std::string>{c.text});
        EXPECT_EQ(TopicRows(w), c.topics);
        EXPECT_EQ(DocumentRows(w), c.documents);
    }
}

// A pattern with "+" or "-" is required or excluded by the first search,
// in every list ticked; the fall-back, which would read the text whole as
// one pattern and its notes as words, is not asked. Left out beside words,
// a pattern with no operator narrows the list at most.
TEST_F(SearchWindowTest, AnExcludedOrRequiredPatternIsAnsweredByTheFirstSearch)
{
    const int64_t alpha = Map().Topic("Alpha");
    const int64_t both = Map().Topic("Alpha stargazer");
    const int64_t stargazer = Map().Topic("Stargazer");
    const int64_t chart = Map().Document("Alpha stargazer chart.pdf");
    Map().LinkDoc(both, chart);
    Map().LinkDoc(stargazer, Map().Document(std::to_string(stargazer), "gazer", "note", "www"));
    LogIn();
    OpenMainWindow();
    SearchDlgClass& w = Find();
    Check(w.m_documentNames, true);
    Check(w.m_noteTexts, true);

    struct Case {
        const char* text;
        Ids topics, documents;
        bool fellBack;
    };
    const Case cases[] = {
        {"alpha -*gazer", {alpha}, {}, false},
        {"stargazer -*lpha", {stargazer}, {}, false},
        {"+alpha +*gazer", {both}, {chart}, false},
        {"+*gazer", {both, stargazer}, {chart}, false},
        // Nothing to find, and nothing the text excludes found after.
        {"-*gazer", {}, {}, false},
        {"alpha -(chart *gazer)", {}, {}, false},
        {"alpha *gazer", {alpha, both}, {chart}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g_WildcardQueries.clear();
        Search(w, c.text);
        EXPECT_EQ(g_WildcardQueries,
                  c.fellBack ? std::vector<std::string>{c.text} : std::vector<std::string>{});
        EXPECT_EQ(TopicRows(w), c.topics);
        EXPECT_EQ(DocumentRows(w), c.documents);
    }
}

TEST_F(SearchWindowTest, CreationSortsByTimeAscendingThenDescendingWhateverTheDateFormat)
{
    // In day-first and month-first forms alike, these texts sort otherwise
    // than their times.
    const char* created[] = {"20260102000000", "20251231000000", "20260110000000",
                             "20250312000000"};
    Ids topics;
    for (int i = 0; i < 4; ++i) {
        topics.push_back(Map().Topic("Orbit " + std::to_string(i)));
        Exec("UPDATE node SET date_cre = '" + std::string(created[i]) + "' WHERE node_id = " +
             std::to_string(topics.back()));
    }
    LogIn();
    OpenMainWindow();
    for (const char* locale : {"C", "en_GB.UTF-8", "de_DE.UTF-8"}) {
        const std::string before = std::setlocale(LC_TIME, nullptr);
        if (!std::setlocale(LC_TIME, locale))
            continue;
        SearchDlgClass& w = Find();
        Search(w, "orbit");
        ClickColumn(*w.m_topicsList, SearchColumnCreation);
        EXPECT_EQ(TopicRows(w), (Ids{topics[3], topics[1], topics[0], topics[2]})) << locale;
        ClickColumn(*w.m_topicsList, SearchColumnCreation);
        EXPECT_EQ(TopicRows(w), (Ids{topics[2], topics[0], topics[1], topics[3]})) << locale;
        EXPECT_EQ(w.m_topicsList->GetItemText(0, 0), "Orbit 2") << "rows drawn from the items";
        EXPECT_NE(w.m_topicsList->GetItemText(0, SearchColumnCreation).Trim(), "") << locale;
        EXPECT_EQ(w.m_topicsList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0);
        std::setlocale(LC_TIME, before.c_str());
        w.Close(true);
    }
}

TEST_F(SearchWindowTest, TheMenuItsStatesAndTheDragOfOneTopic)
{
    const int64_t a = Map().Topic("Asteroid belt");
    const int64_t b = Map().Topic("Asteroid field");
    const int64_t othersRead = Map().Topic("Read only", "wrr", 2, 2);
    const int64_t scope = Map().Topic("Deep space");
    Map().ClassLink(NodeIdScopeClass, scope);
    LogIn(true);
    MyFrame& frame = OpenMainWindow();
    SearchDlgClass& w = Find();
    Search(w, "asteroid");
    TopicsList& list = *w.m_topicsList;
    ASSERT_EQ(TopicRows(w), (Ids{a, b}));
    // Drags and shortcuts take the scope chosen now.
    w.m_scopeChoice->SetStringSelection("Deep space");

    const std::string all[] = {"2005", "2013", "2008", "2009", "2010"};
    struct Case {
        const char* what;
        int64_t shown;
        std::vector<long> rows;
        std::vector<std::string> states;
        size_t drags;
    };
    const Case cases[] = {
        {"one row, the root on display", NodeIdRoot, {0}, {"2005", "2013", "2008", "2009", "2010"},
         1},
        {"two rows", NodeIdRoot, {0, 1}, {"2005-", "2013", "2008", "2009", "2010"}, 0},
        {"the orphans holder", NodeIdOrphans, {1}, {"2005", "2013", "2008-", "2009-", "2010-"}, 1},
        {"a topic the user may only read", othersRead, {1},
         {"2005", "2013", "2008-", "2009-", "2010-"}, 1},
        {"none selected", NodeIdRoot, {}, {}, 0},
    };
    for (const Case& c : cases) {
        WithMessages({}, [&] { frame.ShowTopic(c.shown); });
        ASSERT_EQ(g_CurrentTopicId, c.shown) << c.what;
        SelectRows(list, c.rows);
        EXPECT_EQ(MenuStates(list), c.states) << c.what;
        m_drags.clear();
        BeginDrag(list);
        ASSERT_EQ(m_drags.size(), c.drags) << c.what;
        if (c.drags) {
            const SearchResultItem& row = list.m_items[static_cast<size_t>(c.rows[0])];
            EXPECT_EQ(m_drags[0].id, row.id) << c.what;
            EXPECT_EQ(m_drags[0].name, row.title) << c.what;
            EXPECT_EQ(m_drags[0].scope_id, scope) << c.what << ": the window's scope";
            EXPECT_EQ(m_drags[0].role_id, 0) << c.what;
        }
    }

    // Ctrl+A selects every row.
    SelectRows(list, {});
    wxKeyEvent ctrlA(wxEVT_KEY_DOWN);
    ctrlA.m_keyCode = 'A';
    ctrlA.SetControlDown(true);
    list.ProcessWindowEvent(ctrlA);
    EXPECT_EQ(list.GetSelectedItemCount(), 2);

    // "Add to shortcuts" of both rows, in the window's scope, then again.
    g_ShortcutTopicIds = {b};
    g_ShortcutScopeIds = {0};
    g_ShortcutTitles = {"Asteroid field"};
    g_ShortcutGroupScopeIds = {0};
    g_ShortcutGroupExpanded = {true};
    RunCommand(list, IdTopicsAddToShortcuts);
    EXPECT_EQ(g_ShortcutTopicIds, (Ids{b, a}));
    EXPECT_EQ(g_ShortcutScopeIds, (Ids{0, scope})) << "an existing shortcut keeps its scope";
    EXPECT_EQ(g_ShortcutGroupScopeIds, (Ids{0, scope}));
    RunCommand(list, IdTopicsAddToShortcuts);
    EXPECT_EQ(g_ShortcutTopicIds, (Ids{b, a}));
}

TEST_F(SearchWindowTest, LinkCommandsLeaveTheRightAssociationAndShowTheTopicAgain)
{
    const SeasonalMap map = BuildSeasonalMap();
    const int64_t current = Map().Topic("Galaxy");
    const int64_t found = Map().Topic("Nebula cloud");
    LogIn();
    MyFrame& frame = OpenMainWindow();
    frame.m_scopeFilterId = map.summer;
    frame.m_scopeFilterName = "Summer";
    frame.ShowTopic(current);
    SearchDlgClass& w = Find();
    w.m_scopeChoice->SetSelection(0);
    Search(w, "nebula");
    ASSERT_EQ(TopicRows(w), Ids{found});

    struct Case {
        int command;
        int64_t type, currentRole, foundRole;
    };
    const Case cases[] = {
        {IdTopicsAddToUpper, NodeIdSubTopicType, NodeIdSubTopicRole, NodeIdUpperTopicRole},
        {IdTopicsAddToSub, NodeIdSubTopicType, NodeIdUpperTopicRole, NodeIdSubTopicRole},
        {IdTopicsAssociate, NodeIdDefaultAssocType, NodeIdDefaultRole, NodeIdDefaultRole},
    };
    for (const Case& c : cases) {
        Exec("DELETE FROM association WHERE assoc_id IN (SELECT assoc_id FROM assoc_member "
             "WHERE member_id = " + std::to_string(found) + ")");
        Exec("DELETE FROM assoc_member WHERE member_id = " + std::to_string(found));
        frame.ShowTopic(current);
        SelectRows(*w.m_topicsList, {0});
        RunCommand(*w.m_topicsList, c.command);
        const std::string members =
            " FROM assoc_member AS m1 JOIN assoc_member AS m2 ON m1.assoc_id = m2.assoc_id "
            "JOIN association AS a ON a.assoc_id = m1.assoc_id";
        const std::string pair = " WHERE m1.member_id = " + std::to_string(current) +
                                 " AND m2.member_id = " + std::to_string(found);
        EXPECT_EQ(Select("SELECT a.assoc_type, m1.role_id, m2.role_id" + members + pair),
                  (Table{{std::to_string(c.type), std::to_string(c.currentRole),
                          std::to_string(c.foundRole)}}))
            << c.command;
        EXPECT_EQ(Select("SELECT s.scope_id" + members +
                         " JOIN assoc_scope AS s ON s.assoc_id = a.assoc_id" + pair),
                  (Table{{std::to_string(map.summer)}}))
            << c.command << ": under the main window's filter";
        EXPECT_EQ(g_CurrentTopicId, current);
        // The topic was shown again: its panes hold the new link.
        bool linked = false;
        for (int kind : {0, 1, 2})
            for (const std::string& label : PaneLabels(kind))
                linked = linked || label == "Nebula cloud";
        EXPECT_TRUE(linked) << c.command;
    }
}

// The user's own mouse, through the X server: a found topic taken by the
// start of its name and moved straight onto the main window's links pane,
// 10 pixels every 20 ms, so that the pointer leaves the search list before
// the toolkit would begin a drag; once after a click on the row (the press
// of the drag then makes a double click), once at the first press.
TEST_F(SearchWindowTest, AFoundTopicDraggedAtOnceOntoTheLinksPaneIsLinked)
{
    const int64_t hub = Map().Topic("Hub");
    const Ids found{Map().Topic("Comet one"), Map().Topic("Comet two")};
    LogIn();
    MyFrame& frame = OpenMainWindow();
    WithMessages({}, [&] { frame.ShowTopic(hub); });
    SetTopicDragRunner(nullptr);
    SearchDlgClass& w = Find();
    Search(w, "comet");
    ASSERT_EQ(TopicRows(w), found);
    const wxPoint to = BesideTheLinksPane(w);

    struct Case {
        const char* what;
        long row;
        bool clickFirst;
    };
    for (const Case& c : {Case{"clicked, then dragged", 0, true},
                          Case{"dragged at the first press", 1, false}}) {
        WithMessages({}, [&] { frame.ShowTopic(hub); });
        const wxPoint from = RowGrip(w, c.row);
        DragForReal(from, StraightPath(from, to), 20, c.clickFirst ? 1 : 0);
        HandleEventsFor(200);
        EXPECT_EQ(g_CurrentTopicId, hub) << c.what << ": nothing opened";
        const int64_t dragged = found[static_cast<size_t>(c.row)];
        EXPECT_EQ(LinksBetween(hub, dragged),
                  (std::vector<std::string>{
                      Link(NodeIdDefaultAssocType, NodeIdDefaultRole, NodeIdDefaultRole)}))
            << c.what;
    }
}

// The same drag while the note of the topic on display is edited: the edit
// ends first, by the question, which comes over the search window the user
// is in; Cancel (which Escape answers) keeps the edit and links nothing, Yes
// and No end it and link, shown at once.
TEST_F(SearchWindowTest, ADropWhileTheNoteIsEditedLinksOnlyOnceTheEditHasEnded)
{
    const int64_t hub = Map().Topic("Hub");
    const std::string names[] = {"Comet one", "Comet two", "Comet three"};
    Ids found;
    for (const std::string& name : names)
        found.push_back(Map().Topic(name));
    LogIn();
    MyFrame& frame = OpenMainWindow();
    // The redisplay after a link, which start-up makes possible.
    CountRefreshes();
    WithMessages({}, [&] { frame.ShowTopic(hub); });
    SetTopicDragRunner(nullptr);
    SearchDlgClass& w = Find();
    Search(w, "comet");
    const Ids rows = TopicRows(w);
    ASSERT_EQ(rows.size(), found.size());
    const wxPoint to = BesideTheLinksPane(w);
    WindowDocument& doc = *frame.m_documentWindow;
    const auto press = [](wxButton* button) {
        ASSERT_TRUE(button->IsEnabled()) << button->GetLabel();
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        WithMessages({}, [&] { button->ProcessWindowEvent(click); });
    };

    struct Case {
        const char* what;
        int answer;
        bool linked;
    };
    const Case cases[] = {{"Cancel", wxID_CANCEL, false},
                          {"Yes", wxID_YES, true},
                          {"No", wxID_NO, true}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const int64_t dragged = found[i];
        const std::string& name = names[i];
        press(doc.m_editButton);
        doc.m_noteEditor->SetInsertionPointEnd();
        doc.m_noteEditor->WriteText(" changed");
        // The press on the row gives the search window the keys, as a
        // window manager does.
        ASSERT_TRUE(GiveDisplayFocus(&w)) << c.what;
        const auto row = std::find(rows.begin(), rows.end(), dragged);
        ASSERT_NE(row, rows.end()) << name;
        const wxPoint from = RowGrip(w, row - rows.begin());
        wxWindow* over = nullptr;
        WithMessages({{"Save your modifications ?", "Saving note modifications", wxICON_QUESTION,
                       c.answer}},
                     [&] { DragForReal(from, StraightPath(from, to), 20); },
                     [&](wxDialog* box) {
                         over = box->GetParent();
                         return false;
                     });
        EXPECT_EQ(over == &w ? "search" : over == &frame ? "main" : "other", std::string("search"))
            << c.what << ": the window the question belongs to";
        EXPECT_EQ(LinksBetween(hub, dragged),
                  c.linked ? std::vector<std::string>{Link(NodeIdDefaultAssocType,
                                                           NodeIdDefaultRole, NodeIdDefaultRole)}
                           : std::vector<std::string>{})
            << c.what;
        const std::vector<std::string> shown = PaneLabels(LinkPaneLinks);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), name), c.linked ? 1 : 0) << c.what;
        EXPECT_EQ(doc.m_okButton->IsEnabled(), !c.linked) << c.what << ": the edit kept";
        EXPECT_EQ(g_CurrentTopicId, hub) << c.what;
        if (doc.m_okButton->IsEnabled())
            press(doc.m_cancelButton);
    }
}

TEST_F(SearchWindowTest, ActivationShowsTheTopicAndRecordsTheVisit)
{
    const int64_t a = Map().Topic("Moon base");
    const int64_t b = Map().Topic("Moon rover");
    LogIn();
    MyFrame& frame = OpenMainWindow();
    SearchDlgClass& w = Find();
    Search(w, "moon");
    ASSERT_EQ(TopicRows(w), (Ids{a, b}));
    Activate(*w.m_topicsList, 1);
    EXPECT_EQ(g_CurrentTopicId, b);
    EXPECT_EQ(frame.m_headerPane->m_title->GetValue(), "Moon rover");
    EXPECT_EQ(g_HistoryTopicIds, (Ids{1, b}));
    EXPECT_EQ(g_HistoryPosition, 1);
    // The topic on display again: nothing more in the history.
    Activate(*w.m_topicsList, 1);
    EXPECT_EQ(g_HistoryTopicIds, (Ids{1, b}));
    // "Open topic" of a row.
    SelectRows(*w.m_topicsList, {0});
    RunCommand(*w.m_topicsList, IdTopicsOpen);
    EXPECT_EQ(g_CurrentTopicId, a);
    EXPECT_EQ(g_HistoryTopicIds, (Ids{1, b, a}));

    EXPECT_TRUE(SaveScreenshot(&w, "search_window"));

    // The texts again after a change of language; the tab keeps its count.
    wxListItem blank;
    blank.SetMask(wxLIST_MASK_TEXT);
    blank.SetText("x");
    w.m_topicsList->SetColumn(3, blank);
    w.m_propertyValues->SetLabel("x");
    w.ApplyLabels();
    EXPECT_EQ(Pages(w)[0], "Topics ( 2 )");
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT);
    w.m_topicsList->GetColumn(3, column);
    EXPECT_EQ(column.GetText(), "Last update");
    EXPECT_EQ(w.m_propertyValues->GetLabel(), "properties value");
}

TEST_F(SearchWindowTest, WindowsInSlotsZeroAndTwoReopenAtTheirPlacesAfterQuit)
{
    LogIn();
    OpenMainWindow();
    SetProcessEndHandler(ThrowProcessEnded);
    store::ShutdownEmbeddedServer = StoreKeepsRunning;
    const wxPoint places[] = {{40, 60}, {300, 80}, {520, 140}};
    for (const wxPoint& place : places)
        Find().SetPosition(place);
    ASSERT_EQ(g_SearchWindows.size(), 3u);
    g_SearchWindows[1]->Close(true);
    // Records beyond the list keep what they held.
    g_WindowLayouts[LayoutSearchFirst + 5] = {7, 8, 9, 10, 1};
    wxCommandEvent quit(wxEVT_MENU, wxID_EXIT);
    int code = -1;
    try {
        WithMessages({}, [&] { Frame().ProcessWindowEvent(quit); });
    } catch (const ProcessEnded& ended) {
        code = ended.code;
    }
    SetProcessEndHandler(nullptr);
    EXPECT_EQ(code, 0);

    // The next start.
    for (SearchDlgClass* window : std::vector<SearchDlgClass*>(g_SearchWindows))
        delete window;
    g_SearchWindows.clear();
    delete m_frame;
    m_frame = nullptr;
    g_WindowLayouts.clear();
    LogIn();
    ASSERT_EQ(g_WindowLayouts.size(), static_cast<size_t>(LayoutSlotCount));
    EXPECT_EQ(g_WindowLayouts[LayoutSearchFirst + 0].status, 1);
    EXPECT_EQ(g_WindowLayouts[LayoutSearchFirst + 1].status, 0);
    EXPECT_EQ(g_WindowLayouts[LayoutSearchFirst + 2].status, 1);
    EXPECT_EQ(g_WindowLayouts[LayoutSearchFirst + 5].status, 1);
    OpenMainWindow();
    g_WindowLayouts[LayoutSearchFirst + 5].status = 0;
    wxCommandEvent restore(g_EventTypeRestoreWindows, EventRestoreWindows);
    Frame().ProcessWindowEvent(restore);
    ASSERT_EQ(g_SearchWindows.size(), 3u);
    EXPECT_EQ(g_SearchWindows[1], nullptr);
    for (int slot : {0, 2}) {
        ASSERT_NE(g_SearchWindows[slot], nullptr) << slot;
        EXPECT_EQ(g_SearchWindows[slot]->GetPosition(), places[slot]) << slot;
        EXPECT_EQ(g_SearchWindows[slot]->ChosenScopeId(), 0) << "restored with any scope";
    }
}

}  // namespace
}  // namespace testsupport
