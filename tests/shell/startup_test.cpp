// The whole road of the program, against the real plug-in in a home folder
// of its own: start, log in to a new repository, the main window on the
// root, a visit, quit with code 0; then a second start that comes back to
// the history position, the pane layout and the window geometry of the
// first. Each start runs in a process of its own, as the embedded server
// starts once per process.
#include <gtest/gtest.h>
#include <wx/app.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "browse/main_frame.h"
#include "browse/topic_click.h"
#include "dialog_testing.h"
#include "shell/app.h"
#include "shell/globals.h"
#include "shell/login_dialog.h"
#include "shell/platform/config_store.h"
#include "shell/platform/folders.h"
#include "shell/platform/process.h"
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

// Runs the start-up; the login dialog is answered with OK on the default
// connection, and the message boxes of the login road as given.
bool Start(const std::vector<ExpectedMessage>& messages)
{
    wxTheApp->CallAfter([messages] {
        WithMessages(messages, [] { Click(g_LoginDialog, DlgLogin::IdConnect); });
    });
    return wxGetApp().OnInit();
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
    Require(!g_StartingUp, "start-up is over");
    Require(g_MainFrame->m_currentTopic.node_id == NodeIdRoot, "the root is on display");
    Require(g_MainFrame->m_currentTopic.name == "Root", "the root's name");
    Require(g_HistoryTopicIds == std::vector<int64_t>{NodeIdRoot}, "the history of a new user");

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
    const wxRect rect = g_MainFrame->GetRect();
    Require(rect == Geometry, "the window geometry comes back: " +
                                  std::to_string(rect.x) + "," + std::to_string(rect.y) + " " +
                                  std::to_string(rect.width) + "x" + std::to_string(rect.height));
    Require(g_MainFrame->m_auiManager.GetPane("Links").best_size.GetWidth() == LinksWidth,
            "the pane layout comes back");
    std::fprintf(stderr, "second start: ok\n");
    Quit();
}

TEST(StartUp, TheWholeRoadAndASecondStartWhereTheFirstEnded)
{
    // Each death test's child runs this test again from its start; it finds
    // the parent's home folder in the environment it inherits.
    constexpr const char* SharedHome = "VELMORA_TEST_STARTUP_HOME";
    std::optional<TempDir> ownHome;
    std::filesystem::path home;
    if (const char* inherited = std::getenv(SharedHome)) {
        home = inherited;
    } else {
        ownHome.emplace();
        home = ownHome->path();
        setenv(SharedHome, home.c_str(), 1);
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FirstStart(home), ::testing::ExitedWithCode(0), "first start: ok");
    EXPECT_TRUE(std::filesystem::exists(home / "velmora.docs" / "datafiles"));
    EXPECT_EXIT(SecondStart(home), ::testing::ExitedWithCode(0), "second start: ok");
    unsetenv(SharedHome);
}

}  // namespace
