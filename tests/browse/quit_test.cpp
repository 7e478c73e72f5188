// Quitting: what the quit handler stores, the wait for the uploads, and the
// end of the store and of the process.
#include <wx/textctrl.h>
#include <wx/thread.h>

#include <chrono>
#include <thread>

#include "browse/topic_header.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "shell/platform/process.h"
#include "shell/plugin_binding.h"

namespace testsupport {
namespace {

// ProcessEnded carries the exit code out of the quit path as an exception, so the test gets
// control back at the point where the process would have ended.
struct ProcessEnded {
    int code;
};

// Installed as the process-end handler in SetUp. Because it never returns, it unwinds through the
// frame's event handling back to EndCodeOf, which catches the code.
[[noreturn]] void ThrowProcessEnded(int code) { throw ProcessEnded{code}; }

// What the quit handler left when it stopped the store. The server itself
// keeps running, so that the test can read what was stored.
struct Shutdown {
    int calls = 0;
    size_t queuedUploads = 0;
    bool frameShown = false;
};
// One record for the whole suite. SetUp zeroes it after installing the hook, so each test reads
// only the calls made during its own quit.
Shutdown g_Shutdown;

// Put in place of store::ShutdownEmbeddedServer. It stops nothing. It counts the calls and notes
// how many uploads were still queued and whether the main frame was still visible at that moment.
void RecordShutdown()
{
    ++g_Shutdown.calls;
    g_Shutdown.queuedUploads = g_UploadPaths.size();
    // The frame pointer is checked first. If no frame exists by the time the store stops, this is
    // recorded as not shown.
    g_Shutdown.frameShown = g_MainFrame && g_MainFrame->IsShown();
}

class QuitTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Both hooks must be in place before any quit event is sent. TearDown clears the
        // process-end handler again so it does not outlast the fixture.
        SetProcessEndHandler(ThrowProcessEnded);
        store::ShutdownEmbeddedServer = RecordShutdown;
        g_Shutdown = {};
    }
    void TearDown() override
    {
        SetProcessEndHandler(nullptr);
        MainWindowTest::TearDown();
    }

    // Sends the event to the frame, answering the messages expected; the
    // exit code the quit ended with, or -1 when the program goes on.
    int EndCodeOf(wxEvent& event, const std::vector<ExpectedMessage>& messages = {})
    {
        // Only ProcessEnded is caught; any other exception reaches the test. If the handler is
        // never called, the event returns normally and the result is -1.
        try {
            WithMessages(messages, [&] { m_frame->ProcessWindowEvent(event); });
        } catch (const ProcessEnded& ended) {
            return ended.code;
        }
        return -1;
    }
    std::string UserColumn(const std::string& column)
    {
        // Reads row 0, column 0 for user 1. at() throws when the query returns no row, which fails
        // the test instead of reading past the end.
        return Select("SELECT " + column + " FROM user WHERE user_id = 1").at(0).at(0);
    }
};

TEST_F(QuitTest, StoresTheTypedTitleTheLayoutsAndTheCursorThenEndsWithCodeZero)
{
    const int64_t a = Map().Topic("Draft");
    LogIn();
    g_HistoryTopicIds = {1, a};
    g_HistoryScopeIds = {0, 0};
    g_HistoryTitles = {"Root", "Draft"};
    g_CurrentTopicId = 1;
    MyFrame& frame = OpenMainWindow();
    frame.SetSize(30, 60, 900, 640);
    ASSERT_EQ(frame.m_currentTopic.node_id, a);

    // Renamed by a double click, typed, never confirmed with Enter.
    wxMouseEvent doubleClick(wxEVT_LEFT_DCLICK);
    // The double click opens the title for editing. ChangeValue sets the text without a change
    // event and MarkDirty flags it as modified, so only the quit can store it.
    frame.m_headerPane->m_title->ProcessWindowEvent(doubleClick);
    frame.m_headerPane->m_title->ChangeValue("Final draft");
    frame.m_headerPane->m_title->MarkDirty();
    // The rectangle is taken before the quit, which tears the panes down.
    const wxRect rect = frame.GetRect();
    wxCommandEvent quit(wxEVT_MENU, wxID_EXIT);
    EXPECT_EQ(EndCodeOf(quit), 0);

    EXPECT_EQ(Select("SELECT name FROM node WHERE node_id = " + std::to_string(a)).at(0).at(0),
              "Final draft");
    EXPECT_EQ(UserColumn("lastnode"), "1");
    // Each window column is compared only up to its first ';'. A stored "30;…" compares as "30".
    EXPECT_EQ(UserColumn("window_x").substr(0, UserColumn("window_x").find(';')),
              std::to_string(rect.GetX()));
    EXPECT_EQ(UserColumn("window_width").substr(0, UserColumn("window_width").find(';')),
              std::to_string(rect.GetWidth()));
    EXPECT_EQ(UserColumn("window_height").substr(0, UserColumn("window_height").find(';')),
              std::to_string(rect.GetHeight()));
    const std::string preferences = UserColumn("preferences");
    // rfind at position 0 returning 0 is a prefix test: the preferences must begin with
    // Perspective=".
    EXPECT_EQ(preferences.rfind("Perspective=\"", 0), 0u) << preferences;
    EXPECT_NE(preferences.find("name=Toolbar"), std::string::npos) << preferences;
    EXPECT_EQ(g_Shutdown.calls, 1);
    EXPECT_TRUE(g_Shutdown.frameShown) << "nothing to wait for: the window is not hidden first";
    EXPECT_EQ(frame.m_headerPane, nullptr) << "the panes are gone";
    EXPECT_EQ(frame.m_currentTopic.first_link, nullptr);
}

TEST_F(QuitTest, LayoutsTheStoreRefusesAreSaidAndTheQuitGoesOn)
{
    LogIn();
    OpenMainWindow();
    const std::string widths = UserColumn("window_width");
    // The trigger makes every update of the user row fail with SQLSTATE 45000. It is dropped right
    // after the quit so the read below can run.
    Exec("create trigger refuse before update on user for each row signal sqlstate '45000'");
    wxCommandEvent quit(wxEVT_MENU, wxID_EXIT);
    EXPECT_EQ(EndCodeOf(quit, {{"The layout of your windows could not be saved !", "Error"}}), 0);
    Exec("drop trigger refuse");
    // The width is unchanged, which shows the refused update left nothing behind.
    EXPECT_EQ(UserColumn("window_width"), widths);
    EXPECT_EQ(g_Shutdown.calls, 1);
}

TEST_F(QuitTest, ClosingTheWindowWaitsForTheUploadQueueWithTheWindowHidden)
{
    LogIn();
    MyFrame& frame = OpenMainWindow();
    // Two uploads are queued. The thread takes UploadLock and clears the queue after 300 ms, so
    // the close can only finish once the queue is empty.
    g_UploadPaths = {"/tmp/a.txt", "/tmp/b.txt"};
    const auto start = std::chrono::steady_clock::now();
    std::thread uploader([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        UploadLock lock;
        g_UploadPaths.clear();
    });
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, frame.GetId());
    close.SetEventObject(&frame);
    const int code = EndCodeOf(close);
    // Taken before the join, which would wait for the uploader anyway.
    const auto waited = std::chrono::steady_clock::now() - start;
    uploader.join();
    EXPECT_EQ(code, 0);
    // An elapsed time of at least 300 ms shows the close blocked until the uploader had cleared
    // the queue.
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_EQ(g_Shutdown.calls, 1);
    EXPECT_EQ(g_Shutdown.queuedUploads, 0u) << "the store stops after the last upload";
    EXPECT_FALSE(g_Shutdown.frameShown);
}

}  // namespace
}  // namespace testsupport
