// Check-out, check-in and lock release from the documents list of the real
// main window: what reaches the store, the check-out folder and the list's
// rows. No program is started: the document launcher only records.
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <type_traits>

#include "body_text.h"
#include "browse/command_ids.h"
#include "dialog_expectations.h"
#include "documents/check_out_dialogs.h"
#include "documents/document_actions.h"
#include "documents/document_opening.h"
#include "documents/documents_list.h"
#include "documents/file_types.h"
#include "documents/window_document.h"
#include "main_window_fixture.h"
#include "shell/globals.h"
#include "shell/platform/clock.h"
#include "shell/user_names.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// Any dialog of type T, handled by the test's own code.
template <typename T>
class ExpectDialog : public wxExpectModalBase<T, ExpectDialog<T>> {
public:
    // The handler receives the dialog when it is shown modally and decides how it ends.
    explicit ExpectDialog(std::function<int(T*)> handle) : m_handle(std::move(handle)) {}

protected:
    // The handler's return value is the code the dialog's modal run returns.
    int OnInvoked(T* dialog) const override { return m_handle(dialog); }

private:
    std::function<int(T*)> m_handle;
};

// The "Errors" list: checks its title and records the lines it shows.
ExpectDialog<wxDialog> ExpectErrors(Texts* lines)
{
    // Walks the dialog's window tree depth first, parent before children, so the lines come in the
    // order the dialog holds its texts: in these tests the message, then each file name. Cancel
    // closes it.
    return ExpectDialog<wxDialog>([lines](wxDialog* dialog) {
        EXPECT_EQ(dialog->GetTitle(), "Errors");
        std::function<void(wxWindow*)> collect = [&](wxWindow* window) {
            // The message is wrapped to the window's width.
            if (auto* text = dynamic_cast<wxStaticText*>(window)) {
                wxString label = text->GetLabelText();
                // Lines broken by wrapping are joined with blanks, so the expected text does not
                // depend on the dialog's width.
                label.Replace("\n", " ");
                lines->push_back(label.utf8_string());
            }
            for (wxWindow* child : window->GetChildren())
                collect(child);
        };
        collect(dialog);
        return wxID_CANCEL;
    });
}

// Runs code against the dialogs it must show, in order.
void Expecting(std::initializer_list<const wxModalExpectation*> expectations,
               const std::function<void()>& code)
{
    // The expectations are met in the order given; any still unmet after the code runs fails the
    // test.
    GtestModalHook hook(__FILE__, __LINE__, "Expecting");
    for (const wxModalExpectation* expectation : expectations)
        hook.AddExpectation(*expectation);
    code();
    hook.CheckUnmetExpectations();
}

std::string ReadWhole(const fs::path& file)
{
    // Binary mode reads every byte as stored, which the all-byte-values test needs.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fixed clock makes lock timestamps predictable; one test moves it forward by an hour to see a
// renewed lock get a new timestamp.
std::time_t g_now = 1765700000;
std::time_t TestClock() { return g_now; }

class CheckOutTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The launcher is shared, so a copy is kept and put back in TearDown.
        m_savedLauncher = CurrentDocumentLauncher();
        DocumentLauncher& launcher = CurrentDocumentLauncher();
        // Instead of starting a program, records the last argument, the file to open, and reports
        // success; m_started then lists the opened copies in order.
        launcher.startProcess = [this](const std::vector<wxString>& argv) {
            m_started.push_back(argv.back().utf8_string());
            return true;
        };
        launcher.defaultApplication = [](const wxString&) { return wxString(); };
        launcher.openWithDefault = [](const wxString&) { return false; };
        launcher.openInBrowser = [](const wxString&) { return false; };
        launcher.chooseProgram = [](wxWindow*) { return wxString(); };
        // Any error the launcher would show fails the test.
        launcher.showError = [](const wxString& message, const wxString&) {
            ADD_FAILURE() << message.utf8_string();
        };
        g_MimeTypes = {"txt"};
        g_MimeApplications = {"/usr/bin/editor"};
        // No folder is remembered from an earlier test, so the file chooser's starting folder
        // checked in TheCheckInDialogKnowsTheLocalCopyAndAsksBeforeAnotherFile does not depend on
        // test order.
        g_CheckInFolder.clear();
        SetClock(TestClock);
        // Start-up makes it; the check-in posts copies of it.
        if (!g_RefreshTopicEvent)
            g_RefreshTopicEvent = m_refreshEvent = new wxCommandEvent(wxEVT_MENU, IdRefreshTopic);
    }
    // The clock and the saved launcher are put back before the base fixture's teardown. The
    // refresh event is cleared from the global only if it is the one this fixture made, and
    // deleting a null pointer, when SetUp made none, does nothing.
    void TearDown() override
    {
        SetClock(nullptr);
        CurrentDocumentLauncher() = m_savedLauncher;
        MainWindowTest::TearDown();
        if (g_RefreshTopicEvent == m_refreshEvent)
            g_RefreshTopicEvent = nullptr;
        delete m_refreshEvent;
    }

    // Logs in as user 1, not an administrator, and shows a topic holding
    // one document per title; their ids in order.
    std::vector<int64_t> ShowTopicWith(const std::vector<std::pair<std::string, std::string>>& docs)
    {
        // User 1 without administrator rights, so locks held by others refuse check-in; tests set
        // g_IsAdmin themselves to see the other case.
        LogIn();
        g_IsAdmin = false;
        // With these three values the check-out folder is Folder(): the database name, a dot and
        // the server address, inside the documents folder.
        g_DocsFolder = wxString::FromUTF8(Home()) + "/velmora.docs";
        g_DatabaseName = "velmora_test";
        g_ServerAddress = "Localhost";
        // User 2 exists so a lock set by LockAsOther belongs to a known user.
        Exec("INSERT IGNORE INTO user (user_id, name) VALUES (2, 'other')");
        const int64_t topic = Map().Topic("Papers");
        std::vector<int64_t> ids;
        for (const auto& [title, bytes] : docs) {
            ids.push_back(Map().Document(title));
            Map().LinkDoc(topic, ids.back());
            // Bodies are stored escaped; the size is the document's own.
            Exec("UPDATE documents SET data = " + Map().Quote(EscapeSqlText(bytes)) +
                 ", size = " + std::to_string(bytes.size()) + " WHERE id = " +
                 std::to_string(ids.back()));
        }
        // The main window opens after the documents exist, so the list shows them from its first
        // reading.
        OpenMainWindow();
        EXPECT_TRUE(Frame().ShowTopic(topic));
        // Kept so a test can show the topic again after changing locks behind the list's back.
        m_topic = topic;
        return ids;
    }
    DocumentsList& List() { return *Frame().m_documentWindow->m_documentsList; }
    // Sets the list's selection directly as row indexes; the commands read it in place of mouse
    // clicks.
    void SelectRows(std::vector<int64_t> rows) { List().m_selection = std::move(rows); }
    // at() makes a missing row fail loudly instead of reading past the records.
    DocumentRecord& Row(size_t i) { return List().m_records.at(i); }

    fs::path Folder() { return fs::path(Home()) / "velmora.docs" / "velmora_test.Localhost"; }
    fs::path Local(const std::string& title) { return Folder() / title; }
    std::string DownloadedMessage()
    {
        return "The documents you requested were downloaded into the \"" + Folder().string() +
               "\" directory.";
    }

    // A document's stored columns, "lock_user|lock_descr|size|date_last_modif".
    std::string Stored(int64_t id)
    {
        // Joined with '|' so tests compare a prefix, such as "1|second|", and leave out the date
        // that follows.
        const Table rows = Select("SELECT lock_user, lock_descr, size, date_last_modif FROM "
                                  "documents WHERE id = " + std::to_string(id));
        return rows.at(0).at(0) + "|" + rows.at(0).at(1) + "|" + rows.at(0).at(2) + "|" +
               rows.at(0).at(3);
    }
    std::string Body(int64_t id)
    {
        // The store holds the body escaped, as ShowTopicWith wrote it; unescaping gives back the
        // bytes themselves.
        return UnescapeSqlText(
            Select("SELECT data FROM documents WHERE id = " + std::to_string(id)).at(0).at(0));
    }
    // The text before the first '|', the lock holder's id; "0" means no lock, as the release tests
    // show.
    std::string LockUser(int64_t id) { return Stored(id).substr(0, Stored(id).find('|')); }
    void LockAsOther(int64_t id)
    {
        // User 2, the other user from ShowTopicWith, with the description 'theirs' that later
        // checks look for.
        Exec("UPDATE documents SET lock_user = 2, lock_timestamp = '20260301101500', "
             "lock_descr = 'theirs' WHERE id = " + std::to_string(id));
    }

    // The check-out command on the rows, answering its dialog with the
    // reason and the box, then the dialogs that follow.
    void CheckOut(std::vector<int64_t> rows, const wxString& reason, bool openNow,
                  std::initializer_list<const wxModalExpectation*> after = {})
    {
        // The rows are indexes into the list, not document ids.
        SelectRows(std::move(rows));
        // The dialogs after OK appear while this handler is still running, nested in the check-out
        // dialog's modal run, so they need their own hook here; the outer hook below expects only
        // the check-out dialog itself.
        ExpectDialog<DlgCheckOut> answer([&](DlgCheckOut* dialog) {
            dialog->m_reasonText->SetValue(reason);
            dialog->m_openNowCheck->SetValue(openNow);
            GtestModalHook hook(__FILE__, __LINE__, "CheckOutDocuments");
            for (const wxModalExpectation* expectation : after)
                hook.AddExpectation(*expectation);
            Click(dialog, IdCheckOk);
            hook.CheckUnmetExpectations();
            return wxID_OK;
        });
        Expecting({&answer}, [&] {
            wxCommandEvent command(wxEVT_MENU, 2005);
            List().OnCheckOut(command);
        });
    }

    // A check-in dialog of the document, shown, with "Delete the file." as
    // told; its OK pressed against the dialogs expected.
    void CheckIn(DlgCheckIn& dialog, const wxString& reason, bool deleteFile,
                 std::initializer_list<const wxModalExpectation*> expected = {})
    {
        // Shown without a modal loop, so Click runs the OK handler directly; OK must already be
        // enabled, which needs a local copy the dialog found.
        dialog.Show();
        dialog.m_reasonText->SetValue(reason);
        dialog.m_deleteFileCheck->SetValue(deleteFile);
        ASSERT_TRUE(dialog.m_okButton->IsEnabled());
        Expecting(expected, [&] { Click(&dialog, IdCheckOk); });
    }

    // Shows a topic holding "plan.txt" (body "stored"), checks it out and
    // changes its local copy to "changed"; its id.
    int64_t CheckedOutAndChanged()
    {
        // The first check-out downloads the copy and ends with the downloaded message.
        const int64_t id = ShowTopicWith({{"plan.txt", "stored"}}).at(0);
        ExpectMessageBox downloaded(DownloadedMessage(), "Checking-out a file");
        CheckOut({0}, "editing", false, {&downloaded});
        // The copy now differs from the stored body, so a check-in changes the store in a way the
        // tests can see.
        std::ofstream(Local("plan.txt"), std::ios::trunc) << "changed";
        return id;
    }

    // The check-in (DlgCheckIn) or check-out (DlgCheckOut) command on the
    // rows, the actions run in the modal loop of the dialog it opens.
    template <typename Dialog>
    void WithCommandDialog(std::vector<int64_t> rows, const std::function<void(Dialog&)>& actions)
    {
        // WithDialog runs the command and then the actions inside the modal loop of the dialog it
        // opens; the compile-time choice sends DlgCheckIn to OnCheckIn and any other type to
        // OnCheckOut.
        SelectRows(std::move(rows));
        WithDialog<Dialog>(
            [&] {
                wxCommandEvent command(wxEVT_MENU);
                if constexpr (std::is_same_v<Dialog, DlgCheckIn>)
                    List().OnCheckIn(command);
                else
                    List().OnCheckOut(command);
            },
            actions);
    }

    // Runs the release command on the rows against the dialogs it must show, in order.
    void Release(std::vector<int64_t> rows, std::initializer_list<const wxModalExpectation*> expected)
    {
        SelectRows(std::move(rows));
        Expecting(expected, [&] {
            wxCommandEvent command(wxEVT_MENU, 2007);
            List().ReleaseLocks(command);
        });
    }

    // Put back into the shared launcher in TearDown.
    DocumentLauncher m_savedLauncher;
    // Owned by the fixture and deleted in TearDown; null when a refresh event already existed.
    wxCommandEvent* m_refreshEvent = nullptr;
    // The files the launcher was asked to open, in order.
    Texts m_started;
    int64_t m_topic = 0;
};

// Whatever the connection's server address holds, the check-out folder is
// one folder right inside the documents folder.
TEST(CheckOutFolderTest, TheServerAddressMakesOnePlainFolderName)
{
    // The globals are shared with other tests, so they are saved here and put back at the end.
    const wxString docs = g_DocsFolder, database = g_DatabaseName;
    const std::string server = g_ServerAddress;
    g_DocsFolder = "/home/someone/velmora.docs";
    const struct {
        const char* database;
        const char* server;
        const char* folder;
    } cases[] = {
        {"velmora", "localhost", "velmora.localhost"},
        {"velmora", "../../../outside", "velmora..._.._.._outside"},
        {"velmora", "/etc", "velmora._etc"},
        {"velmora", "host name\\x", "velmora.host_name_x"},
        {"", ".", "__"},
        {"", "", "_"},
    };
    // The name is database, dot, server, with '/', '\' and blanks made '_', so "../../../outside"
    // stays one name inside the documents folder; a name of dots only becomes underscores: "" and
    // "." give ".." and then "__", "" and "" give "." and then "_", never the documents folder or
    // its parent.
    for (const auto& c : cases) {
        g_DatabaseName = c.database;
        g_ServerAddress = c.server;
        EXPECT_EQ(CheckOutFolder(), g_DocsFolder + "/" + c.folder + "/") << c.server;
    }
    g_DocsFolder = docs;
    g_DatabaseName = database;
    g_ServerAddress = server;
}

TEST_F(CheckOutTest, EveryByteValueSurvivesCheckOutCheckInAndCheckOutAgain)
{
    // Three rounds of all 256 byte values: 768 bytes, the size checked after the check-in.
    std::string bytes;
    for (int round = 0; round < 3; ++round)
        for (int c = 0; c < 256; ++c)
            bytes += static_cast<char>(c);
    const int64_t id = ShowTopicWith({{"bytes.bin", bytes}}).at(0);

    ExpectMessageBox downloaded(DownloadedMessage(), "Checking-out a file");
    CheckOut({0}, "first", false, {&downloaded});
    ASSERT_EQ(ReadWhole(Local("bytes.bin")), bytes);
    struct stat info {};
    ASSERT_EQ(stat(Local("bytes.bin").c_str(), &info), 0);
    // The copy is readable and writable by its owner only, and its folder is open to its owner
    // only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(Folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(LockUser(id), "1");

    {
        // Built from the row as the list would: title, id and lock description; the local copy is
        // found, and the reason is the check-out's.
        DlgCheckIn dialog(Row(0).title, id, Row(0).lock_descr);
        EXPECT_EQ(dialog.m_fileLabel->GetLabelText(), "bytes.bin");
        EXPECT_EQ(dialog.m_reasonText->GetValue(), "first");
        // The copy stays, so the next check-out finds it equal to the store.
        CheckIn(dialog, "unchanged", false);
        EXPECT_FALSE(dialog.IsShown());
    }
    EXPECT_EQ(Body(id), bytes);
    // Everything before the date: the lock released, the check-in reason stored and the size 768.
    EXPECT_EQ(Stored(id).substr(0, Stored(id).rfind('|')), "0|unchanged|768");
    // Runs the posted refresh so the list reads the document again.
    HandlePendingEvents();

    // The copy on disk is what the store holds: no question.
    CheckOut({0}, "again", false, {&downloaded});
    EXPECT_EQ(ReadWhole(Local("bytes.bin")), bytes);
    EXPECT_EQ(Row(0).size, 768);
    // Opening was never asked for, so no program was started.
    EXPECT_TRUE(m_started.empty());
}

TEST_F(CheckOutTest, ADocumentLockedByAnotherUserIsListedAndTheOthersAreCheckedOut)
{
    const std::vector<int64_t> ids =
        ShowTopicWith({{"a.txt", "alpha"}, {"b.txt", "beta"}, {"c.txt", "gamma"}});
    LockAsOther(ids[1]);
    Texts errors;
    const auto listed = ExpectErrors(&errors);
    // Opening at once is asked for; the errors list is the only dialog after OK, with no
    // downloaded message.
    CheckOut({0, 1, 2}, "review", true, {&listed});

    EXPECT_EQ(errors, (Texts{"The following files could not be checked out : another user is "
                             "locking them.",
                             "b.txt"}));
    EXPECT_EQ(ReadWhole(Local("a.txt")), "alpha");
    EXPECT_FALSE(fs::exists(Local("b.txt")));
    EXPECT_EQ(ReadWhole(Local("c.txt")), "gamma");
    // Only the two copies written are opened, in row order.
    EXPECT_EQ(m_started, (Texts{Local("a.txt").string(), Local("c.txt").string()}));
    EXPECT_EQ(LockUser(ids[0]), "1");
    // The other user's lock and description stay in the store.
    EXPECT_EQ(Stored(ids[1]).substr(0, 9), "2|theirs|");
    EXPECT_EQ(LockUser(ids[2]), "1");
    // The list shows the user as holder of the first and the third only.
    std::string me;
    GetUserNameById(g_CurrentUserId, &me);
    EXPECT_EQ(Row(0).lock_user_name.utf8_string(), me);
    EXPECT_EQ(Row(0).lock_descr, "review");
    // The refused row keeps what the list read before the lock was set behind its back, so it
    // shows no holder.
    EXPECT_EQ(Row(1).lock_user_name, "");
    EXPECT_EQ(Row(2).lock_user_name.utf8_string(), me);
    EXPECT_EQ(List().GetItemText(2, DocumentColumnLockedBy).utf8_string(), me);
}

TEST_F(CheckOutTest, TheDownloadedMessageComesOnlyWhenNoneWasOpenedOrRefused)
{
    struct Case {
        bool openNow;
        bool oneRefused;
    };
    // Opening with nothing refused shows no message; not opening shows the downloaded message; one
    // refused shows the errors list instead of it.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << "open " << c.openNow << " refused " << c.oneRefused);
        // The window and its documents are made once and reused by the later rounds.
        if (!m_frame)
            ShowTopicWith({{"a.txt", "alpha"}, {"b.txt", "beta"}});
        // Every lock is cleared so each round starts from unlocked documents.
        Exec("UPDATE documents SET lock_user = 0, lock_timestamp = ''");
        if (c.oneRefused)
            LockAsOther(Row(1).id);
        m_started.clear();
        ExpectMessageBox downloaded(DownloadedMessage(), "Checking-out a file");
        Texts errors;
        const auto listed = ExpectErrors(&errors);
        if (c.oneRefused)
            CheckOut({0, 1}, "r", c.openNow, {&listed});
        else if (c.openNow)
            CheckOut({0, 1}, "r", c.openNow);
        else
            CheckOut({0, 1}, "r", c.openNow, {&downloaded});
        // Two copies are opened when asked for, none otherwise.
        EXPECT_EQ(m_started.size(), c.openNow ? 2u : 0u);
    }
}

TEST_F(CheckOutTest, TheHolderChecksOutAgainAndAChangedCopyIsReplacedOnlyWhenAsked)
{
    const int64_t id = ShowTopicWith({{"plan.txt", "stored"}}).at(0);
    ExpectMessageBox downloaded(DownloadedMessage(), "Checking-out a file");
    CheckOut({0}, "first", false, {&downloaded});
    const std::string firstDate = Select("SELECT lock_timestamp FROM documents").at(0).at(0);

    // The user edited the copy: No keeps it, and the lock is renewed.
    std::ofstream(Local("plan.txt"), std::ios::trunc) << "my edits";
    // An hour later, so the renewed lock's timestamp must differ from the first.
    g_now += 3600;
    const std::string question = "The file \"" + Local("plan.txt").string() +
                                 "\" in the check-out folder differs from the stored "
                                 "document.\nReplace it ?";
    // No keeps the edited copy.
    ExpectMessageBox keep(question, "Checking-out a file", wxID_NO);
    // Nothing was downloaded: no message says so.
    CheckOut({0}, "second", false, {&keep});
    EXPECT_EQ(ReadWhole(Local("plan.txt")), "my edits");
    EXPECT_EQ(Stored(id).substr(0, 9), "1|second|");
    const std::string secondDate = Select("SELECT lock_timestamp FROM documents").at(0).at(0);
    // The lock is renewed even though the copy was kept.
    EXPECT_NE(secondDate, firstDate);
    // The list shows the new timestamp and reason without the topic being shown again.
    EXPECT_EQ(Row(0).lock_timestamp.utf8_string(), secondDate);
    EXPECT_EQ(Row(0).lock_descr, "second");

    ExpectMessageBox replace(question, "Checking-out a file", wxID_YES);
    // Yes replaces the copy, and then the downloaded message follows.
    CheckOut({0}, "third", false, {&replace, &downloaded});
    EXPECT_EQ(ReadWhole(Local("plan.txt")), "stored");
    EXPECT_EQ(Stored(id).substr(0, 8), "1|third|");
}

TEST_F(CheckOutTest, ACopyThatCannotBeWrittenReleasesOnlyALockTheCheckOutTook)
{
    const int64_t id = ShowTopicWith({{"plan.txt", "stored"}}).at(0);
    // A folder in the file's place cannot be replaced, even by root.
    const auto checkOutOntoAFolder = [&](const wxString& reason) {
        fs::remove_all(Local("plan.txt"));
        fs::create_directories(Local("plan.txt") / "inside");
        ExpectMessageBox replace("The file \"" + Local("plan.txt").string() +
                                     "\" in the check-out folder differs from the stored "
                                     "document.\nReplace it ?",
                                 "Checking-out a file", wxID_YES);
        ExpectMessageBox failed("The document could not be written to the file:\n" +
                                    Local("plan.txt").string(),
                                "Checking-out a file");
        CheckOut({0}, reason, false, {&replace, &failed});
        EXPECT_TRUE(fs::is_directory(Local("plan.txt")));
    };
    checkOutOntoAFolder("edit");
    // The lock this check-out took is released when its copy cannot be written.
    EXPECT_EQ(LockUser(id), "0");
    EXPECT_EQ(Row(0).lock_user_name, "");

    // A lock the user held before stays his.
    fs::remove_all(Local("plan.txt"));
    ExpectMessageBox downloaded(DownloadedMessage(), "Checking-out a file");
    // A plain check-out first makes user 1 the holder before the failing one.
    CheckOut({0}, "mine", false, {&downloaded});
    checkOutOntoAFolder("again");
    EXPECT_EQ(LockUser(id), "1");
    EXPECT_NE(Row(0).lock_user_name, "");

    // So does it when the store refuses its renewal.
    fs::remove_all(Local("plan.txt"));
    // Renewing the lock needs an update of documents; refusing it makes the lock fail before any
    // copy is written.
    RefuseWrites("update", "documents");
    ExpectMessageBox notLocked(
        "The document could not be locked; it may have been deleted:\nplan.txt",
        "Checking-out a file");
    CheckOut({0}, "refused", false, {&notLocked});
    // Writes are allowed again before the checks, so nothing later in the test is refused.
    AllowWrites();
    EXPECT_EQ(LockUser(id), "1");
    // No copy is written when the lock could not be taken.
    EXPECT_FALSE(fs::exists(Local("plan.txt")));
}

TEST_F(CheckOutTest, ADocumentDeletedMeanwhileIsNamedAndTheOthersGoOn)
{
    const std::vector<int64_t> ids = ShowTopicWith({{"gone.txt", "old"}, {"b.txt", "beta"}});
    // Removed behind the list's back; the list still shows it in row 0.
    Exec("DELETE FROM documents WHERE id = " + std::to_string(ids[0]));
    ExpectMessageBox named("The document could not be locked; it may have been deleted:\ngone.txt",
                           "Checking-out a file");
    ExpectMessageBox downloaded(DownloadedMessage(), "Checking-out a file");
    // The missing document is named first, then the remaining one is downloaded and announced.
    CheckOut({0, 1}, "r", false, {&named, &downloaded});
    EXPECT_FALSE(fs::exists(Local("gone.txt")));
    EXPECT_EQ(ReadWhole(Local("b.txt")), "beta");
    EXPECT_EQ(Row(0).lock_user_name, "");
}

// A repository whose server allows packets of 1 MiB only.
class CheckInTest : public CheckOutTest {
protected:
    // 1 MiB, the limit the server is started with.
    static constexpr int64_t kPacket = 1 << 20;
    void SetUp() override
    {
        // The embedded server keeps the options of its first start.
        StoreTest::SetUp();
        // Copies the server's options line by line; rfind at position 0 tests whether a line
        // starts with max_allowed_packet, and that line gets kPacket.
        std::ifstream in(PluginDir() + "/my.ini");
        std::ofstream out(m_base.path() / "my.ini");
        for (std::string line; std::getline(in, line);)
            out << (line.rfind("max_allowed_packet", 0) == 0
                        ? "max_allowed_packet=" + std::to_string(kPacket)
                        : line)
                << "\n";
        // Closed so the file is complete before the server reads it.
        out.close();
        fs::copy_file(fs::path(PluginDir()) / "initMysqldb.sql", m_base.path() / "initMysqldb.sql");
        std::string version = kSchemaVersion;
        // Creates the repository with these options in m_base; anything but 0 stops the test here.
        ASSERT_EQ(Test(kDatabase, false, true, &version, m_base.path().string()), 0);
        CheckOutTest::SetUp();
    }
    TempDir m_base;
};

TEST_F(CheckInTest, AFailedCheckInKeepsTheDialogTheLockAndTheFile)
{
    const int64_t id = ShowTopicWith({{"plan.txt", "stored"}}).at(0);
    ExpectMessageBox downloaded(DownloadedMessage(), "Checking-out a file");
    CheckOut({0}, "editing", false, {&downloaded});
    const std::string before = Stored(id);
    const fs::path local = Local("plan.txt");

    struct Case {
        std::string name;
        std::function<void()> prepare;
        std::string message;
        std::string caption;
    };
    // kPacket + 10 bytes, 1048586; the message names one more, 1048587.
    const std::string tooBig = std::string(kPacket + 10, 'a');
    const Case cases[] = {
        {"gone", [&] { fs::remove(local); fs::create_symlink(Folder() / "nowhere", local); },
         "Can't open \"plan.txt\" !", "Check-in Failed"},
        {"a folder", [&] { fs::remove(local); fs::create_directory(local); },
         "Can't open \"plan.txt\" !", "Check-in Failed"},
        {"empty", [&] { fs::remove_all(local); std::ofstream(local).flush(); },
         "\"plan.txt\" is empty !", "Check-in Failed"},
        {"over the packet limit", [&] { std::ofstream(local, std::ios::trunc) << tooBig; },
         "The file you're trying to upload is " + std::to_string(tooBig.size() + 1) +
             " bytes big, while the maximum your database can handle is " +
             std::to_string(kPacket) + "bytes.",
         "Failed to upload the file"},
        {"refused by the store",
         [&] {
             std::ofstream(local, std::ios::trunc) << "new";
             RefuseWrites("update", "documents");
         },
         "The document could not be stored.", "Check-in Failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh "edited" file; remove_all also takes away the folder an
        // earlier case left.
        fs::remove_all(local);
        std::ofstream(local) << "edited";
        // Made while the file is readable, so it knows the file and its OK is enabled; prepare
        // breaks the file afterwards.
        DlgCheckIn dialog("plan.txt", id, "editing");
        c.prepare();
        ExpectMessageBox failure(c.message, c.caption);
        CheckIn(dialog, "done", true, {&failure});
        // Allowed again after each case, so a refusal does not reach the next one.
        AllowWrites();
        EXPECT_TRUE(dialog.IsShown());
        EXPECT_EQ(Stored(id), before);
        EXPECT_EQ(Body(id), "stored");
        // symlink_status counts the dangling link of the first case as existing.
        EXPECT_TRUE(fs::exists(fs::symlink_status(local)));
    }
}

TEST_F(CheckOutTest, ACheckInStoresTheFileReleasesTheLockWithItsReasonAndDeletesTheFile)
{
    const int64_t id = ShowTopicWith({{"R&D plan.txt", "stored"}}).at(0);
    ExpectMessageBox downloaded(DownloadedMessage(), "Checking-out a file");
    CheckOut({0}, "editing", false, {&downloaded});
    // Quotes, a backslash and an apostrophe in the body, the title and the reason must all be
    // stored as written.
    const std::string text = "new \"text\" \\ it's";
    std::ofstream(Local("R&D plan.txt"), std::ios::trunc) << text;

    const wxString reason = "Fixed the \"draft\" of it's plan \\ 100%";
    {
        DlgCheckIn dialog("R&D plan.txt", id, "editing");
        // With the delete box checked, the copy is removed after storing.
        CheckIn(dialog, reason, true);
        EXPECT_FALSE(dialog.IsShown());
    }
    const Table row = Select("SELECT lock_user, lock_descr, size FROM documents WHERE id = " +
                             std::to_string(id));
    EXPECT_EQ(row.at(0),
              (std::vector<std::string>{"0", reason.utf8_string(), std::to_string(text.size())}));
    EXPECT_EQ(Body(id), text);
    EXPECT_FALSE(fs::exists(fs::symlink_status(Local("R&D plan.txt"))));
    // The refresh shows the topic again with the new size.
    HandlePendingEvents();
    EXPECT_EQ(Row(0).size, static_cast<int64_t>(text.size()));
    EXPECT_EQ(Row(0).lock_user, 0);
}

TEST_F(CheckOutTest, CheckInActsOnlyOnADocumentUnlockedOrHeldByTheUser)
{
    const std::vector<int64_t> ids = ShowTopicWith({{"a.txt", "alpha"}});
    LockAsOther(ids[0]);
    // Shown again so the list reads the lock set behind its back.
    Frame().ShowTopic(m_topic);
    SelectRows({0});
    // A non-administrator gets only this message, and no dialog.
    ExpectMessageBox refused("Another user is locking this document:\na.txt", "Check-in Failed");
    Expecting({&refused}, [&] {
        wxCommandEvent command(wxEVT_MENU, 2006);
        List().OnCheckIn(command);
    });
    // An administrator may.
    g_IsAdmin = true;
    // The dialog opens with the other user's reason; Cancel stores nothing.
    ExpectDialog<DlgCheckIn> shown([](DlgCheckIn* dialog) {
        EXPECT_EQ(dialog->m_reasonText->GetValue(), "theirs");
        return wxID_CANCEL;
    });
    Expecting({&shown}, [&] {
        wxCommandEvent command(wxEVT_MENU, 2006);
        List().OnCheckIn(command);
    });
}

TEST_F(CheckOutTest, ReleaseGoesOnPastACopyItCannotDeleteAndListsOthersLocks)
{
    const std::vector<int64_t> ids = ShowTopicWith(
        {{"a.txt", "alpha"}, {"b.txt", "beta"}, {"c.txt", "gamma"}, {"d.txt", "delta"}});
    ExpectMessageBox downloaded(DownloadedMessage(), "Checking-out a file");
    // Rows 0, 1 and 3 are checked out by the user; row 2 is left for another user's lock.
    CheckOut({0, 1, 3}, "mine", false, {&downloaded});
    fs::remove(Local("a.txt"));  // no local copy
    // A folder in the copy's place cannot be deleted, even by root.
    fs::remove(Local("b.txt"));
    // b's copy becomes a folder that cannot be removed; a's copy is gone entirely.
    fs::create_directories(Local("b.txt") / "inside");
    LockAsOther(ids[2]);
    Frame().ShowTopic(m_topic);

    ExpectMessageBox undeletable("Unable to remove file " + Local("b.txt").string(), "Warning");
    Texts errors;
    const auto listed = ExpectErrors(&errors);
    // The undeletable copy brings a warning and the release goes on; the locks it could not
    // release come last in the errors list.
    Release({0, 1, 2, 3}, {&undeletable, &listed});

    EXPECT_EQ(errors, (Texts{"The lock could not be released on some files", "c.txt"}));
    // Every lock the user held is released, with "Released" as its description, whatever became of
    // its copy.
    for (int64_t id : {ids[0], ids[1], ids[3]})
        EXPECT_EQ(Stored(id).substr(0, 11), "0|Released|") << id;
    EXPECT_EQ(Stored(ids[2]).substr(0, 9), "2|theirs|");
    // d's copy, the only ordinary one, is deleted.
    EXPECT_FALSE(fs::exists(Local("d.txt")));
    EXPECT_TRUE(fs::is_directory(Local("b.txt")));
    // The released rows are cleared in the list without the topic being shown again; row 2 keeps
    // what it read.
    for (size_t i : {0u, 1u, 3u}) {
        EXPECT_EQ(Row(i).lock_user_name, "") << i;
        EXPECT_EQ(Row(i).lock_timestamp, "") << i;
        EXPECT_EQ(List().GetItemText(static_cast<long>(i), DocumentColumnLockedBy), "") << i;
    }
    EXPECT_EQ(Row(2).lock_descr, "theirs");

    // An administrator releases anybody's lock.
    g_IsAdmin = true;
    // With nothing refused, the message has this caption and an empty text.
    ExpectMessageBox released("", "Lock(s) released");
    Release({2}, {&released});
    EXPECT_EQ(Stored(ids[2]).substr(0, 11), "0|Released|");
}

TEST_F(CheckOutTest, ReleasingAnOwnLockWithoutACopyOnlyReleasesIt)
{
    const int64_t id = ShowTopicWith({{"a.txt", "alpha"}}).at(0);
    // Set directly in the store, so the user holds a lock without any copy on disk.
    Exec("UPDATE documents SET lock_user = 1, lock_timestamp = '20260301101500', "
         "lock_descr = 'mine'");
    Frame().ShowTopic(m_topic);
    ASSERT_FALSE(Row(0).lock_user_name.empty());
    ExpectMessageBox released("", "Lock(s) released");
    Release({0}, {&released});
    EXPECT_EQ(Stored(id).substr(0, 11), "0|Released|");
    EXPECT_EQ(Row(0).lock_user_name, "");
    EXPECT_EQ(Row(0).lock_descr, "");
    // The check-out folder itself stays.
    EXPECT_TRUE(fs::is_directory(Folder()));
}

TEST_F(CheckOutTest, ReasonsAreHeldTo200Characters)
{
    ShowTopicWith({{"a.txt", "alpha"}});
    DlgCheckOut out(&List(), {"a.txt"}, {Row(0).id});
    DlgCheckIn in("a.txt", Row(0).id, wxString(300, 'd'));
    // A longer reason given to the constructor is cut to 200.
    EXPECT_EQ(in.m_reasonText->GetValue().length(), 200u);
    for (wxTextCtrl* field : {out.m_reasonText, in.m_reasonText}) {
        field->SetValue(wxString(250, 'x'));
        // The limit shows once pending events run, so they run before each check.
        HandlePendingEvents();
        EXPECT_EQ(field->GetValue().length(), 200u);
        field->SetInsertionPointEnd();
        field->WriteText("more");
        HandlePendingEvents();
        // Text written at the end of a full field is dropped.
        EXPECT_EQ(field->GetValue(), wxString(200, 'x'));
    }
}

TEST_F(CheckOutTest, TheCheckInDialogKnowsTheLocalCopyAndAsksBeforeAnotherFile)
{
    const int64_t id = ShowTopicWith({{"plan.txt", "stored"}}).at(0);
    {
        // Without a local copy there is no file to check in: no label, OK disabled.
        DlgCheckIn dialog("plan.txt", id, "");
        EXPECT_EQ(dialog.m_fileLabel->GetLabelText(), "");
        EXPECT_FALSE(dialog.m_okButton->IsEnabled());
    }
    ExpectMessageBox downloaded(DownloadedMessage(), "Checking-out a file");
    CheckOut({0}, "A reason for the screenshot", false, {&downloaded});
    // Built with three titles only for the screenshot.
    DlgCheckOut checkOut(&List(), {"plan.txt", "notes.odt", "photo.png"}, {1, 2, 3});
    checkOut.m_reasonText->SetValue("Editing the plan");
    SaveScreenshot(&checkOut, "check_out_dialog");

    DlgCheckIn dialog("plan.txt", id, "Editing the plan");
    EXPECT_EQ(dialog.m_fileLabel->GetLabelText(), "plan.txt");
    EXPECT_TRUE(dialog.m_okButton->IsEnabled());
    SaveScreenshot(&dialog, "check_in_dialog");

    const fs::path other = fs::path(Home()) / "elsewhere.txt";
    std::ofstream(other) << "other";
    const wxString folder = wxString::FromUTF8(Folder().string());
    // The chooser is expected to start in the check-out folder and picks a file outside it.
    ExpectFile pickOther(folder, wxString::FromUTF8(other.string()));
    ExpectMessageBox no("Are you sure you want to overwrite \"plan.txt\" with the contents of "
                        "\"elsewhere.txt\" ?",
                        "Confirm overwriting", wxID_NO);
    // A file with another name asks first; No keeps the dialog's file and folder.
    Expecting({&pickOther, &no}, [&] { Click(&dialog, IdCheckInChooseFile); });
    EXPECT_EQ(dialog.m_fileLabel->GetLabelText(), "plan.txt");
    EXPECT_EQ(dialog.m_folder, folder);

    // The chooser opens where a file was last chosen in it.
    const wxString home = wxString::FromUTF8(Home());
    // This time the chooser starts in the home folder, where the declined file was chosen.
    ExpectFile pickAgain(home, wxString::FromUTF8(other.string()));
    ExpectMessageBox yes("Are you sure you want to overwrite \"plan.txt\" with the contents of "
                         "\"elsewhere.txt\" ?",
                         "Confirm overwriting", wxID_YES);
    // Yes makes the chosen file the one to check in, and its folder the dialog's.
    Expecting({&pickAgain, &yes}, [&] { Click(&dialog, IdCheckInChooseFile); });
    EXPECT_EQ(dialog.m_fileLabel->GetLabelText(), "elsewhere.txt");
    EXPECT_EQ(dialog.m_folder, wxString::FromUTF8(Home()));
    CheckIn(dialog, "from elsewhere", false);
    EXPECT_EQ(Body(id), "other");
    // The chosen file is stored but not deleted, as the box was left unchecked.
    EXPECT_TRUE(fs::exists(other));

    // So does it in the next check-in dialog, for any document.
    DlgCheckIn next("plan.txt", id, "");
    // A new dialog's chooser also starts in the home folder; choosing nothing closes it.
    ExpectFile fromHome(home, wxEmptyString);
    Expecting({&fromHome}, [&] { Click(&next, IdCheckInChooseFile); });
}

// Both dialogs open with the keyboard on the reason: what the user types
// there, with real keys, is the reason stored.
TEST_F(CheckOutTest, TheReasonTypedAsTheDialogsOpenIsStored)
{
    const int64_t id = CheckedOutAndChanged();
    // Gives the dialog the keyboard and presses real keys without the test focusing a field, so
    // the text lands in the reason only if that field has the focus as the dialog opens.
    const auto type = [](wxDialog& dialog, const std::string& text) {
        TakeKeyboard(&dialog);
        for (const char c : text)
            PressKeyForReal(c);
    };
    WithCommandDialog<DlgCheckIn>({0}, [&](DlgCheckIn& dialog) {
        type(dialog, "fixed it");
        SaveScreenshot(&dialog, "check_in_typed_reason");
        // OK runs inside the command's modal loop.
        Click(&dialog, IdCheckOk);
    });
    EXPECT_EQ(Stored(id).substr(0, 11), "0|fixed it|");
    EXPECT_EQ(Body(id), "changed");
    HandlePendingEvents();

    ExpectMessageBox downloaded(DownloadedMessage(), "Checking-out a file");
    WithCommandDialog<DlgCheckOut>({0}, [&](DlgCheckOut& dialog) {
        type(dialog, "next round");
        // The check-out's downloaded message comes while its dialog is still in its loop.
        Expecting({&downloaded}, [&] { Click(&dialog, IdCheckOk); });
    });
    EXPECT_EQ(Stored(id).substr(0, 13), "1|next round|");
}

// Escape cancels the dialog; Return confirms it from the reason field, and
// does nothing while no file is known; on a focused Cancel, Return presses
// Cancel.
TEST_F(CheckOutTest, EscapeCancelsTheCheckInAndReturnConfirmsIt)
{
    const int64_t id = CheckedOutAndChanged();
    const std::string locked = Stored(id);

    // The dialog as the command runs it: modal, ended by the key.
    const ShownForReal checkInShown(IsA<DlgCheckIn>);
    // Queues the keys to run once ShowModal has started its loop. If the dialog is still modal
    // after them, it is ended with wxID_NONE, so that code means the keys ended nothing.
    auto run = [](DlgCheckIn& dialog, std::function<void()> keys) {
        wxTheApp->CallAfter([&dialog, keys] {
            keys();
            // A key that ends nothing leaves the dialog open.
            if (dialog.IsModal())
                dialog.CallAfter([&dialog] { dialog.EndModal(wxID_NONE); });
        });
        return dialog.ShowModal();
    };
    {
        DlgCheckIn dialog("plan.txt", id, "reason");
        // Escape ends it with Cancel.
        EXPECT_EQ(run(dialog, [&] { PressKey(dialog.m_reasonText, WXK_ESCAPE); }), wxID_CANCEL);
        EXPECT_FALSE(dialog.IsShown());
        EXPECT_EQ(Stored(id), locked) << "Escape stores nothing";
    }
    {
        // No copy named absent.txt exists, so OK is disabled.
        DlgCheckIn dialog("absent.txt", id, "reason");
        ASSERT_FALSE(dialog.m_okButton->IsEnabled());
        EXPECT_EQ(run(dialog, [&] { PressKey(dialog.m_reasonText, WXK_RETURN); }), wxID_NONE)
            << "no file known: Return confirms nothing";
        EXPECT_EQ(Stored(id), locked);
    }
    {
        // A real key: GTK presses the focused button.
        DlgCheckIn dialog("plan.txt", id, "reason");
        ASSERT_TRUE(dialog.m_okButton->IsEnabled());
        EXPECT_EQ(run(dialog,
                      [&] {
                          // Cancel takes the focus, and the real Return goes to the focused
                          // button.
                          dialog.FindWindow(wxID_CANCEL)->SetFocus();
                          TakeKeyboard(&dialog);
                          PressKeyForReal(WXK_RETURN);
                          // Real keys arrive through the display, so the test waits for the loop
                          // to end.
                          WaitFor([&] { return !dialog.IsModal(); }, 2000);
                      }),
                  wxID_CANCEL);
        EXPECT_EQ(Stored(id), locked) << "nothing checked in, the lock kept";
        EXPECT_EQ(Body(id), "stored");
    }
    DlgCheckIn dialog("plan.txt", id, "reason");
    EXPECT_EQ(run(dialog,
                  [&] {
                      dialog.m_reasonText->SetFocus();
                      // Return in the reason field confirms with OK and stores "done".
                      dialog.m_reasonText->SetValue("done");
                      PressKey(dialog.m_reasonText, WXK_RETURN);
                  }),
              wxID_OK);
    EXPECT_EQ(Body(id), "changed");
    EXPECT_EQ(Stored(id).substr(0, 7), "0|done|");
}

// Keys reach the modal dialog wherever the display's keyboard focus is: with
// the main window holding it, Return on the dialog's focused Cancel still
// presses Cancel.
TEST_F(CheckOutTest, ReturnOnCancelCancelsTheCheckInWhileTheMainWindowHasTheFocus)
{
    const int64_t id = CheckedOutAndChanged();
    const std::string locked = Stored(id);

    WithCommandDialog<DlgCheckIn>({0}, [&](DlgCheckIn& dialog) {
        ASSERT_TRUE(dialog.m_okButton->IsEnabled());
        TakeKeyboard(&dialog);
        // Four Tabs from the choose-file button reach Cancel, as the assertion checks.
        dialog.FindWindow(IdCheckInChooseFile)->SetFocus();
        for (int i = 0; i < 4; ++i)
            PressKeyForReal(WXK_TAB);
        ASSERT_EQ(wxWindow::FindFocus(), dialog.FindWindow(wxID_CANCEL));
        // The main window takes the display's focus while the dialog is still modal.
        ASSERT_TRUE(GiveDisplayFocus(&Frame()));
        PressKeyForReal(WXK_RETURN);
        // Return still reaches the dialog and presses its focused Cancel.
        EXPECT_TRUE(WaitFor([&] { return !dialog.IsModal(); }, 2000));
        EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);
    });
    EXPECT_EQ(Stored(id), locked) << "nothing checked in, the lock kept";
    EXPECT_EQ(Body(id), "stored");
}

}  // namespace
}  // namespace testsupport
