// Uploading files to the topic on display in the real main window: the
// queue and its one thread, what each kind of file becomes, the new rows of
// the documents list and the "Upload Errors" window of a run.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/time.h>
#include <wx/tooltip.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>

#include "browse/command_ids.h"
#include "browse/status_bar.h"
#include "dialog_expectations.h"
#include "documents/document_opening.h"
#include "documents/documents_list.h"
#include "documents/upload.h"
#include "documents/upload_results.h"
#include "documents/window_document.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "shell/platform/folders.h"
#include "shell/plugin_binding.h"
#include "shell/sql_text.h"
#include "temp_dir.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// What one "Upload Errors" window listed: per group its title and its file
// lines, in the window's order.
using ErrorWindow = std::vector<std::pair<std::string, Names>>;

// Answers every "Upload Errors" with its "Close", after noting what it
// lists and running the test's action inside it; other dialogs fail the
// test.
class UploadErrorsHook : public wxModalDialogHook {
public:
    UploadErrorsHook() { Register(); }
    ~UploadErrorsHook() override { Unregister(); }

    std::vector<ErrorWindow> m_windows;
    std::function<void(UploadErrors&)> m_whileOpen;
    wxString m_screenshot;
    int m_open = 0;
    int m_mostOpen = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* errors = dynamic_cast<UploadErrors*>(dialog);
        if (!errors) {
            ADD_FAILURE() << "unexpected dialog " << dialog->GetTitle();
            return wxID_CANCEL;
        }
        m_mostOpen = std::max(m_mostOpen, ++m_open);
        EXPECT_EQ(dialog->GetTitle(), "Upload Errors");
        m_windows.push_back(Contents(*errors));
        if (!m_screenshot.empty()) {
            dialog->Show();
            for (int i = 0; i < 20; ++i) {
                wxYield();
                wxMilliSleep(5);
            }
            SaveScreenshot(dialog, m_screenshot);
            dialog->Hide();
            m_screenshot.clear();
        }
        if (m_whileOpen) {
            auto action = std::move(m_whileOpen);
            m_whileOpen = nullptr;
            action(*errors);
        }
        --m_open;
        return 0;
    }
    void Exit(wxDialog*) override {}

private:
    static ErrorWindow Contents(UploadErrors& dialog)
    {
        ErrorWindow groups;
        wxScrolledWindow* scrolled = nullptr;
        for (wxWindow* panel : dialog.GetChildren())
            for (wxWindow* child : panel->GetChildren())
                if (auto* found = dynamic_cast<wxScrolledWindow*>(child))
                    scrolled = found;
        if (!scrolled) {
            ADD_FAILURE() << "no list in the window";
            return groups;
        }
        bool titleNext = false;
        for (wxWindow* child : scrolled->GetChildren()) {
            auto* text = dynamic_cast<wxStaticText*>(child);
            if (!text)
                continue;
            const std::string label = text->GetLabelText().utf8_string();
            if (label == "?") {
                EXPECT_FALSE(text->GetToolTipText().empty());
                titleNext = true;
            } else if (titleNext) {
                groups.push_back({label, {}});
                titleNext = false;
            } else if (label != "     " && !groups.empty()) {
                groups.back().second.push_back(label);
            }
        }
        return groups;
    }
};

// The upload chooser: checks its title, folder and mode, then picks path as
// typed into it.
class ExpectUploadChoice : public wxExpectModalBase<wxFileDialog, ExpectUploadChoice> {
public:
    ExpectUploadChoice(const wxString& folder, const wxString& path) : m_folder(folder), m_path(path) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetMessage(), "Select the file to link to the topic");
        EXPECT_EQ(dialog->GetDirectory(), m_folder);
        EXPECT_TRUE(dialog->HasFlag(wxFD_OPEN) && dialog->HasFlag(wxFD_MULTIPLE));
        if (m_path.empty())
            return wxID_CANCEL;
        dialog->SetPath(m_path);
        wxArrayString paths;
        // wxGTK's chooser takes the file once it has read its folder.
        for (int i = 0; i < 200 && (paths.size() != 1 || paths[0] != m_path); ++i) {
            wxYield();
            wxMilliSleep(5);
            dialog->GetPaths(paths);
        }
        EXPECT_EQ(paths.size(), 1u);
        KeepFolderShown(dialog, m_folder);
        return wxID_OK;
    }

    wxString GetDefaultDescription() const override { return "the upload file chooser"; }

private:
    wxString m_folder;
    wxString m_path;
};

// What the upload thread left when it posted each event: the files still
// waiting, the flag, the thread that posted. It runs on the upload thread,
// which holds g_UploadMutex while it posts.
struct SeenEvent {
    size_t waiting;
    bool running;
    wxThreadIdType thread;
};

class PostRecorder : public wxEvtHandler {
public:
    void QueueEvent(wxEvent* event) override
    {
        if (event->GetEventType() == g_EventTypeUploadsFinished) {
            std::lock_guard lock(m_mutex);
            m_posted.push_back({g_UploadPaths.size(), g_UploadRunning, wxThread::GetCurrentId()});
        }
        wxEvtHandler::QueueEvent(event);
    }
    std::vector<SeenEvent> Posted()
    {
        std::lock_guard lock(m_mutex);
        return m_posted;
    }

private:
    std::mutex m_mutex;  // guards m_posted
    std::vector<SeenEvent> m_posted;
};

class UploadTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        g_UploadsFinishedEvent =
            new wxCommandEvent(g_EventTypeUploadsFinished, EventUploadsFinished);
        m_files = std::make_unique<TempDir>();
    }
    void TearDown() override
    {
        WaitForUploads();
        if (m_frame)
            m_frame->PopEventHandler();
        MainWindowTest::TearDown();
        delete g_UploadsFinishedEvent;
        g_UploadsFinishedEvent = nullptr;
    }

    void Start(int64_t topic)
    {
        LogIn();
        // The login's name of the repository, which the fixture's login skips.
        g_DatabaseName = kDatabase;
        OpenMainWindow();
        Show(topic);
        Frame().PushEventHandler(&m_posts);
    }
    void Show(int64_t topic) { WithMessages({}, [&] { Frame().ShowTopic(topic); }); }

    std::string File(const std::string& name, const std::string& bytes)
    {
        const fs::path path = m_files->path() / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::string Folder() const { return m_files->path().string(); }

    // Runs the event loop until no file waits and no thread works, then
    // handles what is left; false after 30 seconds.
    bool WaitForUploads()
    {
        const wxLongLong deadline = wxGetLocalTimeMillis() + 30000;
        for (;;) {
            bool idle = false;
            {
                UploadLock lock;
                idle = g_UploadPaths.empty() && !g_UploadRunning;
            }
            if (idle)
                break;
            if (wxGetLocalTimeMillis() > deadline)
                return false;
            wxTheApp->Yield(true);
            wxMilliSleep(2);
        }
        // The thread has ended; its last events may still wait.
        wxMilliSleep(20);
        HandlePendingEvents();
        return true;
    }
    // Waits until the thread is done without handling any event.
    void WaitForThreadOnly()
    {
        for (int i = 0; i < 3000; ++i) {
            {
                UploadLock lock;
                if (g_UploadPaths.empty() && !g_UploadRunning)
                    return;
            }
            wxMilliSleep(10);
        }
        ADD_FAILURE() << "the upload thread did not finish";
    }

    void Queue(const Names& paths, int64_t topic)
    {
        Names titles;
        for (const std::string& path : paths)
            titles.push_back(fs::path(path).filename().string());
        QueueUploads(paths, titles, std::vector<int64_t>(paths.size(), topic));
    }

    std::string StatusText() { return Frame().m_statusBar->GetStatusText(0).utf8_string(); }
    Names ListTitles()
    {
        Names titles;
        for (const DocumentRecord& row : Frame().m_documentWindow->m_documentsList->m_records)
            titles.push_back(row.title.utf8_string());
        return titles;
    }
    // The documents linked to the topic: title, type, size, scopes.
    Table Stored(int64_t topic)
    {
        return Select(
            "select d.title, d.doctype, d.size, d.user, d.rights, ifnull((select "
            "group_concat(scope_id order by scope_id) from doc_scope s where s.doc_id = d.id), "
            "'') from documents d join node_doc n on n.id_doc = d.id where n.id_node = " +
            std::to_string(topic) + " and d.doctype <> 'note' order by d.id");
    }

    // The files waiting and the flag at each post; all posts from one thread.
    std::vector<std::pair<size_t, bool>> Posts()
    {
        std::vector<std::pair<size_t, bool>> posts;
        const std::vector<SeenEvent> seen = m_posts.Posted();
        for (const SeenEvent& post : seen) {
            posts.push_back({post.waiting, post.running});
            EXPECT_EQ(post.thread, seen.front().thread) << "a second thread";
        }
        return posts;
    }
    using Posted = std::vector<std::pair<size_t, bool>>;

    PostRecorder m_posts;
    std::unique_ptr<TempDir> m_files;
};

constexpr uintmax_t kTebibyte = uintmax_t(1) << 40;

std::string EveryByte(size_t rounds)
{
    std::string bytes;
    for (size_t r = 0; r < rounds; ++r)
        for (int b = 0; b < 256; ++b)
            bytes.push_back(static_cast<char>(b));
    return bytes;
}

TEST_F(UploadTest, TheUploadButtonQueuesTheChosenFileForTheTopicOnDisplay)
{
    const int64_t topic = Map().Topic("Papers");
    const std::string path = File("chosen.txt", "chosen");
    Start(topic);
    WindowDocument& window = *Frame().m_documentWindow;
    ASSERT_TRUE(window.m_uploadButton->IsEnabled());
    g_UploadFolder = "/";
    wxTEST_DIALOG(Click(window.m_uploadButton, IdUploadButton),
                  ExpectUploadChoice("/", wxString::FromUTF8(path)));
    EXPECT_EQ(StatusText(), "1 file waiting for upload");
    EXPECT_EQ(g_UploadFolder, Folder());
    ASSERT_TRUE(WaitForUploads());
    EXPECT_EQ(Stored(topic), (Table{{"chosen.txt", "txt", "6", "1", "wr-", ""}}));
    EXPECT_EQ(ListTitles(), (Names{"chosen.txt"}));
    EXPECT_EQ(StatusText(), "");
}

TEST_F(UploadTest, ThreeFilesQueuedTogetherMakeOneRunOfThreeEventsInOrder)
{
    const int64_t topic = Map().Topic("Papers");
    const int64_t scope = Map().Topic("Draft");
    Map().TopicScope(topic, scope);
    Start(topic);
    UploadErrorsHook noErrors;
    Queue({File("a.txt", "first"), File("b.pdf", "second file"), File("c.txt", std::string(3000, 'c'))},
          topic);
    EXPECT_EQ(StatusText(), "3 files waiting for upload");
    ASSERT_TRUE(WaitForUploads());
    EXPECT_TRUE(noErrors.m_windows.empty());
    EXPECT_EQ(Posts(), (Posted{{2, true}, {1, true}, {0, true}}));
    {
        UploadLock lock;
        EXPECT_FALSE(g_UploadRunning);
    }
    EXPECT_EQ(StatusText(), "");
    EXPECT_EQ(Stored(topic), (Table{{"a.txt", "txt", "5", "1", "wr-", std::to_string(scope)},
                                    {"b.pdf", "pdf", "11", "1", "wr-", std::to_string(scope)},
                                    {"c.txt", "txt", "3000", "1", "wr-", std::to_string(scope)}}));
    EXPECT_EQ(ListTitles(), (Names{"a.txt", "b.pdf", "c.txt"}));
    const DocumentRecord& row = Frame().m_documentWindow->m_documentsList->m_records.back();
    EXPECT_EQ(row.size, 3000);
    EXPECT_EQ(row.size_text, "3000");
    EXPECT_EQ(row.extension, "txt");
    // The owner's name as stored, as the topic read again shows it too.
    EXPECT_EQ(row.owner_name, "Mhwarirw_Vdkm");
    EXPECT_EQ(row.date_cre, row.date_last_modif);
    EXPECT_EQ(row.date_cre.length(), 14u);
    EXPECT_EQ(row.lock_user, 0);
    EXPECT_FALSE(row.inherited);
    EXPECT_EQ(Frame().m_currentTopic.doc_ids.size(), 3u);
    EXPECT_EQ(Frame().m_currentTopic.doc_ids.back(), row.id);
    EXPECT_EQ(Frame().m_currentTopic.doc_owner_names.back(), "Mhwarirw_Vdkm");
    Frame().ShowTopic(topic);
    EXPECT_EQ(Frame().m_documentWindow->m_documentsList->m_records.back().owner_name,
              "Mhwarirw_Vdkm");
}

TEST_F(UploadTest, ACancelledChooserQueuesNothing)
{
    const int64_t topic = Map().Topic("Papers");
    Start(topic);
    // A folder gone since it was chosen leaves the chooser at home.
    g_UploadFolder = "/nowhere";
    wxTEST_DIALOG(Click(Frame().m_documentWindow->m_uploadButton, IdUploadButton),
                  ExpectUploadChoice(HomeFolder(), ""));
    UploadLock lock;
    EXPECT_TRUE(g_UploadPaths.empty());
    EXPECT_FALSE(g_UploadRunning);
    EXPECT_EQ(g_UploadFolder, "/nowhere");
}

// Each kind of file in one run, queued in an order unlike the window's.
TEST_F(UploadTest, EachKindOfFileHasItsOutcomeAndTheRunEndsInOneWindow)
{
    const int64_t topic = Map().Topic("Papers");
    const int64_t other = Map().Topic("Elsewhere");
    Map().LinkDoc(other, Map().Document("taken.txt"));
    // A note's title does not count.
    Map().LinkDoc(other, Map().Document("noted.txt", "note", "note"));
    Start(topic);
    g_MaxAllowedPacket = 100000;
    struct Case {
        const char* name;
        std::string path;
        bool stored;
        const char* type;
    };
    const std::string folderInPlace = Folder() + "/a folder.txt";
    fs::create_directories(folderInPlace);
    const std::string dangling = Folder() + "/dangling.txt";
    fs::create_symlink(Folder() + "/gone", dangling);
    // Its name is shown as it is: "&" and "_" are no mnemonics.
    const std::string missing = File("R&D_missing.txt", "soon gone");
    // Far larger than any memory, and sparse: only a size check made
    // before reading can list it as too big.
    const std::string big = File("big.bin", "");
    fs::resize_file(big, kTebibyte);
    const Case cases[] = {
        {"empty", File("empty.txt", ""), true, "txt"},
        {"too big", big, false, ""},
        {"title of another document", File("taken.txt", "mine"), false, ""},
        {"title of a note", File("noted.txt", "mine"), true, "txt"},
        {"missing", missing, false, ""},
        {"quote and backslash", File("it's a \\ \"file\".txt", "q"), true, "txt"},
        {"folder in a file's place", folderInPlace, false, ""},
        {"dangling link", dangling, false, ""},
        {"a dot in the folder only", File("v1.2/README", "read me"), true, ""},
        {"every byte", File("bytes.bin", EveryByte(4)), true, "bin"},
        {"between half the limit and the limit", File("most.bin", std::string(60000, 'm')), true,
         "bin"},
        // Within the limit, but not with the rest of the statement.
        {"at the packet limit", File("limit.bin", std::string(100000, 'l')), false, ""},
    };
    fs::remove(missing);
    UploadErrorsHook hook;
    hook.m_screenshot = "upload_errors";
    Names paths;
    for (const Case& c : cases)
        paths.push_back(c.path);
    Queue(paths, topic);
    ASSERT_TRUE(WaitForUploads());

    Table expected;
    Names listed;
    for (const Case& c : cases)
        if (c.stored) {
            const std::string title = fs::path(c.path).filename().string();
            const auto size = fs::file_size(c.path);
            expected.push_back({title, c.type, std::to_string(size), "1", "wr-", ""});
            listed.push_back(title);
        }
    EXPECT_EQ(Stored(topic), expected);
    // The list keeps its order by name.
    Names shown = ListTitles();
    std::sort(shown.begin(), shown.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(shown, listed);
    ASSERT_EQ(hook.m_windows.size(), 1u);
    EXPECT_EQ(hook.m_windows[0],
              (ErrorWindow{{"File(s) already existing", {"taken.txt"}},
                           {"File(s) too big: the limit is 97.7 KiB",
                            {"big.bin   (" + std::to_string(kTebibyte) + " bytes)",
                             "limit.bin   (100000 bytes)"}},
                           {"File(s) not found", {"R&D_missing.txt", "a folder.txt", "dangling.txt"}}}));
    UploadLock lock;
    EXPECT_TRUE(g_UploadStatusCodes.empty());
    EXPECT_TRUE(g_UploadedDocIds.empty());
}

TEST_F(UploadTest, GroupsStandInTheirOrderWhateverTheFilesOrder)
{
    const std::vector<int64_t> codes = {UploadNotStored, UploadNoMemory, UploadStored,
                                        UploadNotOpened, UploadTooBig,   UploadAlreadyExists,
                                        UploadNoMemory};
    const std::vector<int64_t> sizes = {0, 70, 0, 0, 90, 0, 80};
    const Names names = {"e", "m1", "", "n", "t", "a", "m2"};
    const std::vector<UploadErrorGroup> groups = GroupUploadErrors(sizes, codes, names);
    std::vector<int64_t> order;
    for (const UploadErrorGroup& group : groups)
        order.push_back(group.code);
    EXPECT_EQ(order, (std::vector<int64_t>{UploadAlreadyExists, UploadTooBig, UploadNotOpened,
                                           UploadNoMemory, UploadNotStored}));
    EXPECT_EQ(groups[3].names, (Names{"m1", "m2"}));
    EXPECT_EQ(groups[3].sizes, (std::vector<int64_t>{70, 80}));
}

// A FIFO holds the thread inside its first file until the test writes to
// it: files queued meanwhile join the same run.
class HeldUpload {
public:
    explicit HeldUpload(const std::string& path) : m_path(path)
    {
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    }
    // Lets the thread past the FIFO (which it then refuses as no plain file).
    void Release()
    {
        // Until the thread opens it for reading, there is nobody to meet.
        int fd = -1;
        for (int i = 0; i < 500 && fd < 0; ++i) {
            fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                wxMilliSleep(10);
        }
        EXPECT_GE(fd, 0) << "the thread never opened " << m_path;
        if (fd >= 0)
            ::close(fd);
    }

private:
    std::string m_path;
};

TEST_F(UploadTest, AFileQueuedWhileTheThreadWorksJoinsItsRun)
{
    const int64_t topic = Map().Topic("Papers");
    Start(topic);
    const std::string fifo = Folder() + "/held.txt";
    HeldUpload held(fifo);
    UploadErrorsHook hook;
    Queue({fifo}, topic);
    Queue({File("late.txt", "late")}, topic);
    EXPECT_EQ(StatusText(), "2 files waiting for upload");
    held.Release();
    ASSERT_TRUE(WaitForUploads());
    EXPECT_EQ(Posts(), (Posted{{1, true}, {0, true}}));
    EXPECT_EQ(ListTitles(), (Names{"late.txt"}));
    ASSERT_EQ(hook.m_windows.size(), 1u);
    EXPECT_EQ(hook.m_windows[0], (ErrorWindow{{"File(s) not found", {"held.txt"}}}));
}

TEST_F(UploadTest, AFileQueuedForOneTopicKeepsItsScopesAndListsOnlyThere)
{
    const int64_t a = Map().Topic("A");
    const int64_t b = Map().Topic("B");
    const int64_t scopeA = Map().Topic("Scope of A");
    const int64_t scopeB = Map().Topic("Scope of B");
    Map().TopicScope(a, scopeA);
    Map().TopicScope(b, scopeB);
    Start(a);
    const std::string fifo = Folder() + "/held.txt";
    HeldUpload held(fifo);
    UploadErrorsHook hook;
    Queue({fifo, File("for A.txt", "a")}, a);
    // The user moves on while the thread waits.
    Show(b);
    held.Release();
    ASSERT_TRUE(WaitForUploads());
    EXPECT_EQ(Stored(a), (Table{{"for A.txt", "txt", "1", "1", "wr-", std::to_string(scopeA)}}));
    EXPECT_TRUE(ListTitles().empty());
    Show(a);
    EXPECT_EQ(ListTitles(), (Names{"for A.txt"}));

    // Shown again after the store finished but before its event: listed once.
    Queue({File("again.txt", "again")}, a);
    WaitForThreadOnly();
    Show(a);
    HandlePendingEvents();
    Names titles = ListTitles();
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (Names{"again.txt", "for A.txt"}));
    EXPECT_EQ(Frame().m_currentTopic.doc_ids.size(), 2u);
}

TEST_F(UploadTest, NewRowsTakeTheirPlaceInTheListsOrder)
{
    const int64_t topic = Map().Topic("Papers");
    for (const char* title : {"b.txt", "d.txt", "f.txt"})
        Map().LinkDoc(topic, Map().Document(title, std::string(std::size_t(title[0]), 'x')));
    Start(topic);
    DocumentsList& list = *Frame().m_documentWindow->m_documentsList;
    // Sorted by name, turned round by a second click.
    for (int click = 0; click < 2 && ListTitles().front() != "f.txt"; ++click) {
        wxListEvent event(wxEVT_LIST_COL_CLICK, list.GetId());
        event.m_col = DocumentColumnName;
        list.OnColumnClick(event);
    }
    ASSERT_EQ(ListTitles(), (Names{"f.txt", "d.txt", "b.txt"}));
    Queue({File("c.txt", "c"), File("e.txt", "e"), File("a.txt", "a")}, topic);
    ASSERT_TRUE(WaitForUploads());
    EXPECT_EQ(ListTitles(), (Names{"f.txt", "e.txt", "d.txt", "c.txt", "b.txt", "a.txt"}));
}

TEST_F(UploadTest, ARunEndingWhileTheWindowIsOpenIsReportedAfterItCloses)
{
    const int64_t topic = Map().Topic("Papers");
    Start(topic);
    UploadErrorsHook hook;
    hook.m_whileOpen = [&](UploadErrors&) {
        // Another run starts and ends while the window is open; the events
        // of the meantime are handled, none is lost.
        Exec("update node set name = 'Renamed' where node_id = " + std::to_string(topic));
        wxCommandEvent refresh(wxEVT_MENU, IdRefreshTopic);
        Frame().GetEventHandler()->AddPendingEvent(refresh);
        Queue({Folder() + "/second missing.txt", File("stored.txt", "s")}, topic);
        ASSERT_TRUE(WaitForUploads());
        EXPECT_EQ(hook.m_windows.size(), 1u) << "no second window while one is open";
        EXPECT_EQ(Frame().m_currentTopic.name, "Renamed");
    };
    Queue({Folder() + "/first missing.txt"}, topic);
    ASSERT_TRUE(WaitForUploads());
    EXPECT_EQ(hook.m_mostOpen, 1);
    ASSERT_EQ(hook.m_windows.size(), 2u);
    EXPECT_EQ(hook.m_windows[0], (ErrorWindow{{"File(s) not found", {"first missing.txt"}}}));
    EXPECT_EQ(hook.m_windows[1], (ErrorWindow{{"File(s) not found", {"second missing.txt"}}}));
    EXPECT_EQ(ListTitles(), (Names{"stored.txt"}));
}

TEST_F(UploadTest, NoWindowWhileFilesWaitAndNoneForARunWithoutFailures)
{
    const int64_t topic = Map().Topic("Papers");
    Start(topic);
    const std::string fifo = Folder() + "/held.txt";
    HeldUpload held(fifo);
    UploadErrorsHook hook;
    Queue({Folder() + "/missing.txt", fifo}, topic);
    // The missing file's event is handled while the FIFO still waits.
    for (int i = 0; i < 300 && m_posts.Posted().empty(); ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    ASSERT_EQ(m_posts.Posted().size(), 1u);
    HandlePendingEvents();
    EXPECT_TRUE(hook.m_windows.empty());
    held.Release();
    ASSERT_TRUE(WaitForUploads());
    EXPECT_EQ(hook.m_windows.size(), 1u);

    Queue({File("fine.txt", "fine")}, topic);
    ASSERT_TRUE(WaitForUploads());
    EXPECT_EQ(hook.m_windows.size(), 1u);
}

// The bytes that go up come back the same, through the store and through a
// file written for opening.
TEST_F(UploadTest, EveryByteValueComesBackUnchanged)
{
    const int64_t topic = Map().Topic("Papers");
    Start(topic);
    const std::string bytes = EveryByte(40);
    Queue({File("every byte.bin", bytes)}, topic);
    ASSERT_TRUE(WaitForUploads());
    ASSERT_EQ(Frame().m_currentTopic.doc_ids.size(), 1u);
    const int64_t doc = Frame().m_currentTopic.doc_ids[0];
    EXPECT_EQ(Frame().m_currentTopic.doc_sizes[0], int64_t(bytes.size()));

    char* body = nullptr;
    std::string title;
    bool inheritable = true;
    int64_t length = -1;
    store::DownloadFile(0, doc, &body, &title, &inheritable, &length);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(title, "every byte.bin");
    size_t size = size_t(length);
    char* decoded = UnescapeSqlText(body, &size);
    std::free(body);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(std::string(decoded, size), bytes);

    TempDir opened;
    const wxString folder = wxString::FromUTF8(opened.path().string()) + "/";
    OpenDocumentWithApplication(decoded, wxString::FromUTF8(title), int(size), folder, false);
    std::ifstream written(opened.path() / title, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), bytes);
}

}  // namespace
}  // namespace testsupport
