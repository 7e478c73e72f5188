// The whole road of the program, against the real plug-in in a home folder
// of its own: start, log in to a new repository, the main window on the
// root, a visit, quit with code 0; then a second start that comes back to
// the history position, the pane layout and the window geometry of the
// first; and a start where the user changes the language in the
// preferences. Each start runs in a process of its own, as the embedded
// server starts once per process.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/richtext/richtextprint.h>
#include <wx/richtext/richtextstyles.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include <sys/mount.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "browse/link_panes.h"
#include "browse/main_frame.h"
#include "browse/search_window.h"
#include "browse/topic_click.h"
#include "browse/topic_header.h"
#include "dialog_testing.h"
#include "documents/window_document.h"
#include "app/app.h"
#include "shell/background_threads.h"
#include "shell/globals.h"
#include "shell/login_dialog.h"
#include "shell/platform/config_store.h"
#include "shell/platform/folders.h"
#include "shell/platform/process.h"
#include "shell/plugin_binding.h"
#include "shell/preferences_dialog.h"
#include "shell/topic_creation.h"
#include "small_disk.h"
#include "test_files.h"

namespace {

// Where the first start leaves the main window; inside the smallest screen
// that xvfb-run gives (640 x 480).
const wxRect Geometry(30, 40, 600, 420);
constexpr int LinksWidth = 333;

// A failed check in a child process: names it and ends the child with code
// 3, which the parent's EXPECT_EXIT reports with this text.
void Require(bool holds, const std::string& what)
{
    if (holds)
        return;
    std::fprintf(stderr, "start-up check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::_Exit(3);
}

// As a user starts the program with this home folder: the staged program's
// place, no arguments, and the real end of the process.
void PrepareStart(const std::filesystem::path& home)
{
    OverrideHomeFolder(PathText(home));
    OverrideExecutablePath(VELMORA_PROGRAM);
    OverrideConfigFolders(PathText(home / ".config" / "velmora"), PathText(home / "machine"));
    SetProcessEndHandler(nullptr);
    SkipLeakCheckAtExit();
    const char* arguments[] = {"velmora"};
    wxGetApp().argc = 1;
    wxGetApp().argv.Init(1, arguments);
}

// The topics read after the login, through the program's bound pointer.
int g_TopicReads = 0;
GetNodeFn* g_BoundGetNode = nullptr;

int CountedGetNode(int64_t topic_id, TopicRecord* record, int unused, std::string* note_text,
                   std::vector<int64_t>* role_ids, std::vector<std::string>* role_names,
                   int64_t user_id, std::string groups_sql, bool is_admin, int64_t scope_filter)
{
    ++g_TopicReads;
    return g_BoundGetNode(topic_id, record, unused, note_text, role_ids, role_names, user_id,
                          groups_sql, is_admin, scope_filter);
}

// Runs the start-up; the login dialog is answered with OK on the default
// connection, and the message boxes of the login road as given. The reads of
// topics that follow the login are counted.
bool Start(const std::vector<ExpectedMessage>& messages)
{
    wxTheApp->CallAfter([messages] {
        WithMessages(messages, [] { Click(g_LoginDialog, DlgLogin::IdConnect); });
        g_BoundGetNode = store::GetNode;
        store::GetNode = CountedGetNode;
    });
    const ShownForReal login(IsA<DlgLogin>);
    return wxGetApp().OnInit();
}

// The items shown in the main window's three link panes.
size_t PaneLabelCount()
{
    size_t count = 0;
    for (WindowBouton* pane : std::initializer_list<WindowBouton*>{
             g_MainFrame->m_classesPane, g_MainFrame->m_instancesPane, g_MainFrame->m_linksPane})
        count += pane->m_items.size();
    return count;
}

void Quit()
{
    std::fflush(stderr);
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, g_MainFrame->GetId());
    close.SetEventObject(g_MainFrame);
    g_MainFrame->ProcessWindowEvent(close);
    Require(false, "the quit handler returned");
}

void FirstStart(const std::filesystem::path& home)
{
    PrepareStart(home);
    const ExpectedMessage create{"This database doesn't exist. Create it ?", "Connection Error",
                                 wxICON_NONE, wxID_OK};
    Require(Start({create}), "start-up returned false");
    Require(g_MainFrame && g_MainFrame->IsShown(), "the main window is shown");
    Require(g_MainFrame->GetTitle() == "Velmora ( Database : velmoradefault )",
            "the title names the database: " + g_MainFrame->GetTitle().utf8_string());
    Require(!g_StartingUp, "start-up is over");
    Require(g_MainFrame->m_currentTopic.node_id == NodeIdRoot, "the root is on display");
    Require(g_MainFrame->m_currentTopic.name == "Root", "the root's name");
    Require(g_HistoryTopicIds == std::vector<int64_t>{NodeIdRoot}, "the history of a new user");
    Require(g_TopicReads == 1, "the first topic is read once: " + std::to_string(g_TopicReads));
    Require(!IsKeepAliveRunning(), "no keep-alive thread on a single-user connection");

    // A click on the class root's button, and the restore event, as the
    // event loop would handle them.
    wxPostEvent(g_MainFrame, TopicClickEvent(NodeIdClassRoot));
    wxTheApp->ProcessPendingEvents();
    Require(g_MainFrame->m_currentTopic.name == "Classes", "the second topic is on display");
    Require(g_HistoryPosition == 1, "the visit is recorded");

    g_MainFrame->SetSize(Geometry);
    g_MainFrame->m_auiManager.GetPane("Links").BestSize(LinksWidth, 200);
    g_MainFrame->m_auiManager.Update();
    Require(g_MainFrame->GetRect() == Geometry, "the window took its new place");
    std::fprintf(stderr, "first start: ok\n");
    Quit();
}

void SecondStart(const std::filesystem::path& home)
{
    PrepareStart(home);
    Require(Start({}), "start-up returned false");
    Require(g_HistoryPosition == 1, "the history position comes back");
    Require(g_CurrentTopicId == NodeIdClassRoot, "the topic at that position");
    Require(g_MainFrame->m_currentTopic.name == "Classes", "that topic on display");
    Require(g_TopicReads == 1, "the first topic is read once: " + std::to_string(g_TopicReads));
    Require(PaneLabelCount() > 0, "its links are shown");
    const wxRect rect = g_MainFrame->GetRect();
    Require(rect == Geometry, "the window geometry comes back: " +
                                  std::to_string(rect.x) + "," + std::to_string(rect.y) + " " +
                                  std::to_string(rect.width) + "x" + std::to_string(rect.height));
    Require(g_MainFrame->m_auiManager.GetPane("Links").best_size.GetWidth() == LinksWidth,
            "the pane layout comes back");
    std::fprintf(stderr, "second start: ok\n");
    Quit();
}

// The staged catalog of a language, read apart from the program's locale:
// what the program must show once that language is chosen.
class StagedCatalog {
public:
    explicit StagedCatalog(const char* language) : m_translations(std::make_shared<wxTranslations>())
    {
        const std::filesystem::path folder =
            std::filesystem::path(VELMORA_PROGRAM).parent_path() / "locale";
        Require(std::filesystem::exists(folder / language / "LC_MESSAGES" / "velmora.mo"),
                "the build staged the catalog of " + std::string(language));
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(PathText(folder));
        m_translations->SetLanguage(language);
        Require(m_translations->AddCatalog("velmora"), "the staged catalog loads");
    }

    wxString operator()(const char* english) const
    {
        const wxString* translated = m_translations->GetTranslatedString(english, "velmora");
        Require(translated && !translated->empty(),
                std::string("the staged catalog translates ") + english);
        return *translated;
    }

private:
    std::shared_ptr<wxTranslations> m_translations;
};

using Translation = std::function<wxString(const char*)>;

void HandleAllPendingEvents()
{
    // A handler may post further events, as the language change does.
    for (int round = 0; round < 10 && wxTheApp->HasPendingEvents(); ++round)
        wxTheApp->ProcessPendingEvents();
}

// The main window's and the search window's texts, each as the translation
// of its message must show it.
void RequireLabelsIn(const Translation& translate, const std::string& when)
{
    MyFrame& frame = *g_MainFrame;
    wxMenuBar* bar = frame.GetMenuBar();
    SearchDlgClass* search = g_SearchWindows.empty() ? nullptr : g_SearchWindows[0];
    Require(bar == frame.m_menuBar && search, when + ": the menu bar and the search window");
    const std::pair<const char*, wxString> shown[] = {
        {"&File", bar->GetMenuLabel(0)},
        {"&Display", bar->GetMenuLabel(1)},
        {"&Help", bar->GetMenuLabel(bar->GetMenuCount() - 1)},
        {"&Preferences", bar->FindItem(wxID_PREFERENCES)->GetItemLabel()},
        {"Documents", frame.m_auiManager.GetPane("Data").caption},
        {"Notes", frame.m_documentWindow->m_notebook->GetPageText(0)},
        {"Properties", frame.m_documentWindow->m_notebook->GetPageText(2)},
        {"Search", search->GetTitle()},
        {"Search for:", search->m_searchForLabel->GetLabel()},
        {"SEARCH", search->m_searchButton->GetLabel()},
    };
    for (const auto& [message, label] : shown)
        Require(label == translate(message), when + ": \"" + message + "\" shows \"" +
                                                 label.utf8_string() + "\"");
    // The page's count, if it shows one, follows its name.
    Require(search->m_notebook->GetPageText(0).StartsWith(translate("Topics")),
            when + ": the topics page of the search window");
    Require(frame.m_filterLabel->GetLabel() == "  " + translate("Filter Scope") + " : ",
            when + ": the scope filter's label");
    Require(frame.GetTitle() ==
                "Velmora " + translate("( Database : ") + g_DatabaseName + " )",
            when + ": the title " + frame.GetTitle().utf8_string());
}

// "Preferences" from the menu, the language of that canonical name, "OK".
void ChooseLanguage(const wxString& name)
{
    bool chosen = false;
    const auto open = [] {
        wxCommandEvent command(wxEVT_MENU, wxID_PREFERENCES);
        g_MainFrame->ProcessWindowEvent(command);
    };
    const auto choose = [&](DlgPrefs& dialog) {
        const std::vector<wxString>& names = dialog.m_languageNames;
        for (const char* offered : {"en", "fr"})
            Require(std::find(names.begin(), names.end(), offered) != names.end(),
                    std::string("the preferences offer ") + offered);
        const auto chosenName = std::find(names.begin(), names.end(), name);
        dialog.m_languageChoice->SetSelection(static_cast<int>(chosenName - names.begin()));
        Click(&dialog, PrefsOkId);
        Require(!dialog.IsModal(), "OK closed the preferences");
        chosen = true;
    };
    // No message box may interrupt; the preferences themselves run.
    WithMessages({}, [&] { WithDialog<DlgPrefs>(open, choose); },
                 [](wxDialog* dialog) { return dynamic_cast<DlgPrefs*>(dialog) != nullptr; });
    Require(chosen, "the preferences were shown");
    HandleAllPendingEvents();
}

// A new repository, a search window open; French chosen in the
// preferences, then English again.
void LanguageRoad(const std::filesystem::path& home)
{
    PrepareStart(home);
    const ExpectedMessage create{"This database doesn't exist. Create it ?", "Connection Error",
                                 wxICON_NONE, wxID_OK};
    Require(Start({create}), "start-up returned false");
    wxCommandEvent find(wxEVT_MENU, wxID_FIND);
    g_MainFrame->ProcessWindowEvent(find);
    HandleAllPendingEvents();

    const Translation english = [](const char* message) { return wxString(message); };
    const StagedCatalog french("fr");
    Require(french("&File") != "&File", "the French of the menus is not the English");
    RequireLabelsIn(english, "at the start");
    ChooseLanguage("fr");
    RequireLabelsIn(french, "in French");
    ChooseLanguage("en");
    RequireLabelsIn(english, "in English again");
    std::fprintf(stderr, "language road: ok\n");
    Quit();
}

// Writes to path until the disk holding it is full; false when the file
// cannot be made.
bool FillDisk(const std::filesystem::path& path)
{
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file)
        return false;
    const std::string block(1 << 16, 'f');
    while (std::fwrite(block.data(), 1, block.size(), file) == block.size()) {
    }
    std::fclose(file);
    return true;
}

// A repository on a disk that fills up: a rename the store refuses is
// worded by the window as ever, then the program says why, once; when
// space returns the rename is stored and nothing more is said.
void FullDiskRoad(const std::filesystem::path& home)
{
    PrepareStart(home);
    const ExpectedMessage create{"This database doesn't exist. Create it ?", "Connection Error",
                                 wxICON_NONE, wxID_OK};
    Require(Start({create}), "start-up returned false");
    Require(store::WasDiskFull != nullptr, "the plug-in tells of a full disk");
    const CreatedTopic topic = CreateTopicNamed(EscapedTopicName("Before"), false, g_CurrentUserId,
                                                g_MainGroupId, "wr-", 0, 0, {});
    Require(topic.made, "a topic is made while there is room");
    g_MainFrame->ShowTopic(topic.id);
    const std::filesystem::path filler = home / "filler";
    Require(FillDisk(filler), "the filler is made");
    const ExpectedMessage refused{"The title could not be stored.", "Rename"};
    const ExpectedMessage full{"The disk holding the repository is full", "Error"};
    NodeTitle& title = *g_MainFrame->m_headerPane->m_title;
    auto rename = [&title](const wxString& name) {
        wxMouseEvent click(wxEVT_LEFT_DCLICK);
        click.SetEventObject(&title);
        title.ProcessWindowEvent(click);
        title.ChangeValue(name);
        title.MarkDirty();
        wxCommandEvent enter(wxEVT_TEXT_ENTER, title.GetId());
        enter.SetEventObject(&title);
        title.ProcessWindowEvent(enter);
    };
    WithMessages({refused, full}, [&] {
        rename("Full");
        wxTheApp->ProcessIdle();
    });
    // A failed expectation in this child would not change its exit code.
    Require(!::testing::Test::HasFailure(), "the refusal, then the full disk, said once");
    Require(g_MainFrame->m_currentTopic.name == "Before", "the refused title is not kept");

    std::filesystem::remove(filler);
    WithMessages({}, [&] {
        rename("Room again");
        wxTheApp->ProcessIdle();
    });
    Require(!::testing::Test::HasFailure(), "nothing said once there is room");
    Require(g_MainFrame->m_currentTopic.name == "Room again", "the title is stored with room");
    std::fprintf(stderr, "full disk: ok\n");
    Quit();
}

void MakeRepository(const std::filesystem::path& home)
{
    PrepareStart(home);
    const ExpectedMessage create{"This database doesn't exist. Create it ?", "Connection Error",
                                 wxICON_NONE, wxID_OK};
    Require(Start({create}), "start-up returned false");
    std::fprintf(stderr, "repository made: ok\n");
    Quit();
}

// A first start that makes the repository and a topic of the user's in it,
// whose id it leaves in the home folder.
void MakeRepositoryWithATopic(const std::filesystem::path& home)
{
    PrepareStart(home);
    const ExpectedMessage create{"This database doesn't exist. Create it ?", "Connection Error",
                                 wxICON_NONE, wxID_OK};
    Require(Start({create}), "start-up returned false");
    const CreatedTopic topic = CreateTopicNamed(EscapedTopicName("Mine"), false, g_CurrentUserId,
                                                g_MainGroupId, "wr-", 0, 0, {});
    Require(topic.made, "the user's topic is made");
    std::ofstream(home / "topic_id") << topic.id;
    std::fprintf(stderr, "repository made: ok\n");
    Quit();
}

// A start on that repository with a file or folder of it set aside (its
// version table, its whole folder): the login says the version is wrong and
// offers to create nothing; with it back, OK opens the repository with the
// user's topic in it.
void StartWithPartSetAside(const std::filesystem::path& home,
                           const std::filesystem::path& part,
                           const std::filesystem::path& aside)
{
    PrepareStart(home);
    const ExpectedMessage wrong{"Wrong database version : ?\n\nPlease make sure the Database and "
                                "the client software are at the same version level.",
                                "Error"};
    wxTheApp->CallAfter([&] {
        WithMessages({wrong}, [] { Click(g_LoginDialog, DlgLogin::IdConnect); });
        Require(!::testing::Test::HasFailure(), "the version is said wrong, and no more");
        Require(g_LoginDialog->IsModal(), "the login dialog stays open");
        std::filesystem::rename(aside, part);
        WithMessages({}, [] { Click(g_LoginDialog, DlgLogin::IdConnect); });
        Require(!::testing::Test::HasFailure(), "nothing said once it is back");
    });
    const ShownForReal login(IsA<DlgLogin>);
    Require(wxGetApp().OnInit(), "start-up returned false");
    int64_t id = 0;
    std::ifstream(home / "topic_id") >> id;
    std::string name;
    store::GetTopicTitle(id, &name);
    Require(name == "Mine", "the user's topic is kept: \"" + name + "\"");
    std::fprintf(stderr, "kept: ok\n");
    Quit();
}

// A start on a disk without the room it needs: the login dialog says so
// and how much room to free (freedMiB); once exactly that is freed, OK goes
// on with the messages given (none for a repository that exists) and starts
// the program, which writes.
void StartOnAFullDisk(const std::filesystem::path& home, uintmax_t freedMiB,
                      const std::vector<ExpectedMessage>& onceFreed)
{
    PrepareStart(home);
    const std::filesystem::path filler = home / "filler";
    const uintmax_t freed = freedMiB << 20;  // what the message says, and no more
    const ExpectedMessage full{"The disk holding the repository is full\n\nFree at least " +
                                   std::to_string(freedMiB) + " MiB on it, then try again.",
                               "Database connection error"};
    wxTheApp->CallAfter([&] {
        WithMessages({full}, [] { Click(g_LoginDialog, DlgLogin::IdConnect); });
        Require(!::testing::Test::HasFailure(), "the full disk and the room to free are said");
        Require(g_LoginDialog->IsModal(), "the login dialog stays open");
        const uintmax_t filled = std::filesystem::file_size(filler);
        Require(filled >= freed, "the filler holds the room to free");
        std::filesystem::resize_file(filler, filled - freed);
        WithMessages(onceFreed, [] { Click(g_LoginDialog, DlgLogin::IdConnect); });
        Require(!::testing::Test::HasFailure(), "only the expected messages once there is room");
    });
    const ShownForReal login(IsA<DlgLogin>);
    Require(wxGetApp().OnInit(), "start-up returned false");
    const CreatedTopic topic = CreateTopicNamed(EscapedTopicName("After"), false, g_CurrentUserId,
                                                g_MainGroupId, "wr-", 0, 0, {});
    Require(topic.made, "a topic is made once room is freed");
    Require(store::WasDiskFull() == 0, "no write found the disk full");
    std::fprintf(stderr, "start on a full disk: ok\n");
    Quit();
}

// The toolkit ends the program itself (its event loop ended without the
// quit handler): the application's end stores the history and stops the
// store.
void StartEndedByTheToolkit(const std::filesystem::path& home)
{
    PrepareStart(home);
    Require(Start({}), "start-up returned false");
    g_HistoryPosition = 0;  // moved, not yet stored
    wxTheApp->OnExit();
    wxEntryCleanup();
    TopicRecord topic;
    std::string note;
    Require(store::GetNode(NodeIdRoot, &topic, 1, &note, &g_RoleIds, &g_RoleNames,
                           g_CurrentUserId, g_GroupsSql, true, 0) != 0,
            "the store has stopped");
    std::fprintf(stderr, "ended by the toolkit: ok\n");
    std::fflush(stderr);
    std::_Exit(0);
}

void StartAfterTheToolkitsEnd(const std::filesystem::path& home)
{
    PrepareStart(home);
    Require(Start({}), "start-up returned false");
    Require(g_HistoryPosition == 0, "the history position stored at the toolkit's end");
    Require(g_CurrentTopicId == NodeIdRoot, "the root at that position");
    std::fprintf(stderr, "start after the toolkit's end: ok\n");
    Quit();
}

// The home folder of a test's starts. Each death test's child runs the test
// again from its start; it finds the parent's folder in the environment it
// inherits.
class SharedHome {
public:
    SharedHome()
    {
        if (const char* inherited = std::getenv(Name)) {
            m_path = inherited;
            return;
        }
        m_own.emplace();
        m_path = m_own->path();
        setenv(Name, m_path.c_str(), 1);
    }
    ~SharedHome()
    {
        if (m_own)
            unsetenv(Name);
    }
    SharedHome(const SharedHome&) = delete;
    SharedHome& operator=(const SharedHome&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Whether this process made the folder, rather than a parent.
    bool Own() const { return m_own.has_value(); }

private:
    static constexpr const char* Name = "VELMORA_TEST_STARTUP_HOME";
    std::optional<TempDir> m_own;
    std::filesystem::path m_path;
};

TEST(StartUp, TheWholeRoadAndASecondStartWhereTheFirstEnded)
{
    const SharedHome shared;
    const std::filesystem::path& home = shared.path();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FirstStart(home), ::testing::ExitedWithCode(0), "first start: ok");
    EXPECT_TRUE(std::filesystem::exists(home / "velmora.docs" / "datafiles"));
    EXPECT_EXIT(SecondStart(home), ::testing::ExitedWithCode(0), "second start: ok");
    EXPECT_EXIT(StartEndedByTheToolkit(home), ::testing::ExitedWithCode(0),
                "ended by the toolkit: ok");
    EXPECT_EXIT(StartAfterTheToolkitsEnd(home), ::testing::ExitedWithCode(0),
                "start after the toolkit's end: ok");
}

// A repository made with a topic of the user's, then the part of it under
// velmoradefault set aside (the folder itself when empty), and started on.
void KeptWithPartSetAside(const std::filesystem::path& part)
{
    const SharedHome shared;
    const std::filesystem::path& home = shared.path();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(MakeRepositoryWithATopic(home), ::testing::ExitedWithCode(0),
                "repository made: ok");
    const std::filesystem::path from = home / "velmora.docs" / "datafiles" / "velmoradefault" / part;
    const std::filesystem::path aside = home / "set aside";
    if (shared.Own())
        std::filesystem::rename(from, aside);
    EXPECT_EXIT(StartWithPartSetAside(home, from, aside), ::testing::ExitedWithCode(0),
                "kept: ok");
}

// A repository that lost its version table but holds the user's topics is
// never offered for creation, which would drop it with them.
TEST(StartUp, ARepositoryWithoutItsVersionTableThatHoldsTheUsersTopicsIsKept)
{
    KeptWithPartSetAside("version.frm");
}

// A repository whose folder was moved away (renamed, not yet back from a
// copy) still has every row in the system file: the start deletes nothing,
// and no creation is offered over it.
TEST(StartUp, ARepositoryWhoseFolderWasMovedAwayIsKept)
{
    KeptWithPartSetAside("");
}

TEST(StartUp, TheLanguageChosenInThePreferencesRelabelsTheOpenWindows)
{
    const SharedHome shared;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LanguageRoad(shared.path()), ::testing::ExitedWithCode(0), "language road: ok");
}

TEST(StartUp, AFullDiskIsSaidOnceAndTheProgramGoesOnWhenSpaceReturns)
{
    const SharedHome shared;
    // Only the test's own process mounts; its child runs the test again and
    // finds the disk already there.
    if (shared.Own() && !testsupport::MountSmallDisk(shared.path(), "size=96m,mode=0700"))
        return;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FullDiskRoad(shared.path()), ::testing::ExitedWithCode(0), "full disk: ok");
    if (shared.Own())
        umount2(shared.path().c_str(), MNT_DETACH);
}

TEST(StartUp, AStartOnAFullDiskSaysHowMuchRoomToFreeAndGoesOnOnceItIsFreed)
{
    const SharedHome shared;
    if (shared.Own() && !testsupport::MountSmallDisk(shared.path(), "size=96m,mode=0700"))
        return;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(MakeRepository(shared.path()), ::testing::ExitedWithCode(0),
                "repository made: ok");
    if (shared.Own()) {
        EXPECT_TRUE(FillDisk(shared.path() / "filler"));
    }
    EXPECT_EXIT(StartOnAFullDisk(shared.path(), 36, {}), ::testing::ExitedWithCode(0),
                "start on a full disk: ok");
    if (shared.Own())
        umount2(shared.path().c_str(), MNT_DETACH);
}

// The first start, on a disk with 50 MiB free: enough for the server to
// start on a new data folder, not for the repository's creation after it.
// The start is not tried; the room to free is said, and once it is freed
// the repository is made and the program starts on it.
TEST(StartUp, ANewRepositoryOnANearlyFullDiskSaysHowMuchRoomToFreeAndIsMadeOnceItIsFreed)
{
    const SharedHome shared;
    if (shared.Own()) {
        if (!testsupport::MountSmallDisk(shared.path(), "size=96m,mode=0700"))
            return;
        EXPECT_TRUE(testsupport::LeaveRoom(shared.path() / "filler", uint64_t{50} << 20));
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ExpectedMessage create{"This database doesn't exist. Create it ?", "Connection Error",
                                 wxICON_NONE, wxID_OK};
    // 56 MiB to make the data folder and the repository with room for
    // writes, less the 50 free and the few blocks the program's first
    // steps take, in whole MiB.
    EXPECT_EXIT(StartOnAFullDisk(shared.path(), 7, {create}), ::testing::ExitedWithCode(0),
                "start on a full disk: ok");
    if (shared.Own())
        umount2(shared.path().c_str(), MNT_DETACH);
}

TEST(StartUp, TheStyleSheetOffersTheProgramsStyles)
{
    MyApp& app = wxGetApp();
    app.m_styleSheet = new wxRichTextStyleSheet;
    app.BuildStyleSheet();
    wxRichTextStyleSheet& sheet = *app.m_styleSheet;
    for (const char* name : {"Normal", "Indented", "Red Bold Indented", "First Line Indented"})
        EXPECT_NE(sheet.FindParagraphStyle(name), nullptr) << name;
    for (const char* name : {"Bold", "Italic", "Red Bold"})
        EXPECT_NE(sheet.FindCharacterStyle(name), nullptr) << name;
    EXPECT_EQ(sheet.GetParagraphStyleCount() + sheet.GetCharacterStyleCount(), 7u);
    EXPECT_EQ(sheet.GetListStyleCount(), 3u);

    const wxRichTextAttr redIndented = sheet.FindParagraphStyle("Red Bold Indented")->GetStyle();
    EXPECT_EQ(redIndented.GetTextColour(), wxColour(255, 0, 0));
    EXPECT_EQ(redIndented.GetLeftIndent(), 100);
    EXPECT_EQ(redIndented.GetFontSize(), 12);
    EXPECT_EQ(sheet.FindParagraphStyle("First Line Indented")->GetStyle().GetLeftSubIndent(), -100);
    EXPECT_EQ(sheet.FindCharacterStyle("Italic")->GetStyle().GetFlags() & wxTEXT_ATTR_FONT,
              wxTEXT_ATTR_FONT_ITALIC)
        << "the style applies the italic alone";

    wxRichTextListStyleDefinition* bullets = sheet.FindListStyle("Bullet List 1");
    ASSERT_NE(bullets, nullptr);
    EXPECT_EQ(bullets->GetLevelAttributes(1)->GetBulletName(), "standard/square");
    EXPECT_EQ(bullets->GetLevelAttributes(2)->GetBulletName(), "standard/circle");
    EXPECT_EQ(bullets->GetLevelAttributes(9)->GetLeftIndent(), 600);
    wxRichTextListStyleDefinition* numbers = sheet.FindListStyle("Numbered List 1");
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->GetLevelAttributes(1)->GetBulletStyle(),
              wxTEXT_ATTR_BULLET_STYLE_LETTERS_LOWER | wxTEXT_ATTR_BULLET_STYLE_PARENTHESES |
                  wxTEXT_ATTR_BULLET_STYLE_ALIGN_RIGHT);
    wxRichTextListStyleDefinition* outline = sheet.FindListStyle("Outline List 1");
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->GetLevelAttributes(3)->GetBulletStyle(),
              wxTEXT_ATTR_BULLET_STYLE_OUTLINE | wxTEXT_ATTR_BULLET_STYLE_PERIOD);
    EXPECT_EQ(outline->GetLevelAttributes(4)->GetLeftSubIndent(), 120);
    delete app.m_styleSheet;
    app.m_styleSheet = nullptr;
}

TEST(StartUp, ThePrintingTitleIsThePageHeaderAndTheJobsName)
{
    MyApp& app = wxGetApp();
    app.m_printing = new wxRichTextPrinting("Velmora Topic");
    SetPrintingTitle("Meeting notes");
    EXPECT_EQ(app.m_printing->GetHeaderText(wxRICHTEXT_PAGE_ODD, wxRICHTEXT_PAGE_CENTRE),
              "Meeting notes");
    EXPECT_EQ(app.m_printing->GetTitle(), "Meeting notes");
    delete app.m_printing;
    app.m_printing = nullptr;
}

}  // namespace
