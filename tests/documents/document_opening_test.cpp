/*
 * Tests OpenDocumentWithApplication, which writes a document's bytes into a folder and then either
 * starts the program paired with its extension in g_MimeTypes and g_MimeApplications, hands the
 * file to the desktop's default application, asks the user to choose a program, or sends a web
 * address to the browser. The fixture swaps every hook of the current DocumentLauncher for a
 * lambda that only records the call, and TearDown puts the saved launcher back. SetUp also points
 * the config store at the temporary folder and empties the type tables, so each test starts with
 * no known type. The last test puts two real desktop hooks back and checks them against the
 * system's xdg-mime tools.
 */
#include <gtest/gtest.h>
#include <wx/config.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "documents/document_opening.h"
#include "documents/file_types.h"
#include "shell/globals.h"
#include "shell/platform/config_store.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Argv = std::vector<wxString>;

// Reads the file as raw bytes. A file that does not exist yields an empty string, and the polling
// loop near the end of the file depends on that.
std::string ReadWhole(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// No terminating zero is written, because the length is passed separately as the third argument in
// Open.
char* Content(const std::string& text)
{
    char* data = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(data, text.data(), text.size());
    return data;
}

// Records what would reach the desktop instead of starting anything.
class DocumentOpeningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The real launcher is copied before its hooks are replaced, so TearDown can restore it
        // and the last test can take single hooks from SystemDocumentLauncher.
        m_saved = CurrentDocumentLauncher();
        DocumentLauncher& launcher = CurrentDocumentLauncher();
        // Records the argument vector and reports success, so no process is ever started.
        launcher.startProcess = [this](const Argv& argv) { m_started.push_back(argv); return true; };
        // An empty m_desktopDefault means the desktop names no application, and the code then
        // falls through to the chooser.
        launcher.defaultApplication = [this](const wxString&) { return m_desktopDefault; };
        launcher.openWithDefault = [this](const wxString& path) { m_openedByDesktop.push_back(path); return true; };
        launcher.openInBrowser = [this](const wxString& address) { m_browsed.push_back(address); return true; };
        // Counts how often the chooser is shown. An empty m_chosen acts as a cancelled choice.
        launcher.chooseProgram = [this](wxWindow*) { ++m_chooserShown; return m_chosen; };
        launcher.showError = [this](const wxString& message, const wxString&) { m_errors.push_back(message); };

        fs::create_directories(m_temp.path() / "user");
        fs::create_directories(m_temp.path() / "docs");
        // Any type pairs that get stored land under the temporary folder. WrittenFiles leaves out
        // the "user" folder so that these stores are not counted.
        OverrideConfigFolders(Text(m_temp.path() / "user"), Text(m_temp.path() / "machine"));
        g_ProfileName = "Test";
        // Drops any store left open from an earlier test, so this test does not see it.
        g_Config.reset();
        g_MimeTypes.clear();
        g_MimeApplications.clear();
        // The folder is passed with a trailing separator. The expected error text removes it
        // again.
        m_folder = Text(m_temp.path() / "docs") + "/";
        // The space and the apostrophe check that the program path reaches startProcess as a
        // single argument, with no shell quoting.
        m_program = Text(m_temp.path() / "my apps" / "it's view");
        fs::create_directories(m_temp.path() / "my apps");
        std::ofstream(m_program.utf8_string()) << "#!/bin/sh\n";
        // Makes the script executable. The cancelled-choice test picks a plain data file to show
        // that a program which cannot run is refused.
        chmod(m_program.utf8_string().c_str(), 0700);
    }

    void TearDown() override
    {
        CurrentDocumentLauncher() = m_saved;
        g_Config.reset();
        OverrideConfigFolders("", "");
    }

    static wxString Text(const fs::path& path) { return wxString::FromUTF8(path.string()); }

    void Open(const wxString& name, const std::string& content = "data", bool open = true)
    {
        // The size is narrowed to int because that is the type the called function takes.
        OpenDocumentWithApplication(Content(content), name, static_cast<int>(content.size()), m_folder, open);
    }

    // Every file below the temporary folder but the program and the stores.
    std::vector<std::string> WrittenFiles()
    {
        std::vector<std::string> files;
        // Files are filtered by the name of their parent folder, so a kept entry looks like
        // "docs/HTTP:x.txt".
        for (const auto& entry : fs::recursive_directory_iterator(m_temp.path()))
            if (!entry.is_directory() && entry.path().parent_path().filename() != "user" &&
                entry.path().parent_path().filename() != "my apps")
                files.push_back(fs::relative(entry.path(), m_temp.path()).string());
        return files;
    }

    testsupport::TempDir m_temp;
    DocumentLauncher m_saved;
    wxString m_folder;
    wxString m_program;
    wxString m_desktopDefault;
    wxString m_chosen;
    int m_chooserShown = 0;
    std::vector<Argv> m_started;
    std::vector<wxString> m_openedByDesktop;
    std::vector<wxString> m_browsed;
    std::vector<wxString> m_errors;
};

TEST_F(DocumentOpeningTest, TheTablesProgramGetsThePathAsOneArgument)
{
    g_MimeTypes = {"txt"};
    g_MimeApplications = {m_program};
    // Titles with quotes, an apostrophe and a double space must arrive unchanged as the second
    // element of the argument vector.
    for (const wxString name : {"notes.txt", "my \"best\" it's notes.txt", "a b  c.txt"}) {
        m_started.clear();
        Open(name, "hello");
        ASSERT_EQ(m_started.size(), 1u) << name;
        EXPECT_EQ(m_started[0], (Argv{m_program, m_folder + name})) << name;
        EXPECT_EQ(ReadWhole((m_folder + name).utf8_string()), "hello") << name;
    }
    EXPECT_TRUE(m_errors.empty());
    EXPECT_EQ(m_chooserShown, 0);
}

TEST_F(DocumentOpeningTest, SavingOnlyWritesTheFile)
{
    g_MimeTypes = {"txt"};
    g_MimeApplications = {m_program};
    // Passing false for the last argument only saves the file: nothing is started.
    Open("kept.txt", "body", false);
    EXPECT_EQ(ReadWhole((m_folder + "kept.txt").utf8_string()), "body");
    EXPECT_TRUE(m_started.empty());
}

TEST_F(DocumentOpeningTest, WebAddressesGoToTheBrowserAndWriteNothing)
{
    g_MimeTypes = {"txt"};
    g_MimeApplications = {m_program};
    const std::vector<std::pair<wxString, bool>> cases = {
        {"http://a.org/x.txt", true}, {"https:x", true}, {"ftp:x", true}, {"sftp:x", true}, {"HTTP:x.txt", false}};
    for (const auto& [name, web] : cases) {
        m_browsed.clear();
        Open(name, "x", true);
        EXPECT_EQ(m_browsed, web ? std::vector<wxString>{name} : std::vector<wxString>{}) << name;
    }
    // The capital form is no address: it is a file name of its own.
    EXPECT_EQ(WrittenFiles(), (std::vector<std::string>{"docs/HTTP:x.txt"}));

    // Saving a web address cannot write anything. An error naming the address is shown, and the
    // browser is not called.
    Open("https://a.org/save", "x", false);
    EXPECT_EQ(m_browsed.size(), 0u);
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_TRUE(m_errors[0].Contains("https://a.org/save"));
}

TEST_F(DocumentOpeningTest, TheDesktopsDefaultOpensOnlyWhenItNamesAnApplication)
{
    // Any non-empty name counts as a default, and the file goes to openWithDefault.
    m_desktopDefault = "viewer.desktop";
    Open("a.xyz");
    EXPECT_EQ(m_openedByDesktop, (std::vector<wxString>{m_folder + "a.xyz"}));
    EXPECT_EQ(m_chooserShown, 0);

    m_desktopDefault.clear();
    m_openedByDesktop.clear();
    Open("b.xyz");
    EXPECT_TRUE(m_openedByDesktop.empty());
    EXPECT_EQ(m_chooserShown, 1);
}

TEST_F(DocumentOpeningTest, AProgramChosenForAnUnknownTypeIsStoredLastAndStarted)
{
    g_MimeTypes = {"txt", "doc"};
    // The paired vectors must stay in step. After a choice the types come out sorted with the new
    // one added, so {"txt","doc"} becomes {"doc","txt","xyz"}, and the store keys count from zero,
    // which puts the third pair under index 2.
    g_MimeApplications = {"/t", "/d"};
    m_chosen = m_program;
    Open("a.xyz");
    EXPECT_EQ(m_chooserShown, 1);
    ASSERT_EQ(m_started.size(), 1u);
    EXPECT_EQ(m_started[0], (Argv{m_program, m_folder + "a.xyz"}));
    EXPECT_EQ(g_MimeTypes, (std::vector<wxString>{"doc", "txt", "xyz"}));
    std::unique_ptr<wxConfigBase> store = OpenConfigStore(g_ProfileName);
    EXPECT_EQ(store->Read("NB_MIMETYPES"), "3");
    EXPECT_EQ(store->Read("MIMETYPE2"), "xyz");
    EXPECT_EQ(store->Read("MIMEAPPLICATION2"), m_program);

    // The next document of that type uses the stored pair.
    m_started.clear();
    // The chooser count stays at 1, which shows that the stored pair was used.
    Open("b c.xyz");
    EXPECT_EQ(m_chooserShown, 1);
    ASSERT_EQ(m_started.size(), 1u);
    EXPECT_EQ(m_started[0], (Argv{m_program, m_folder + "b c.xyz"}));
}

TEST_F(DocumentOpeningTest, ACancelledOrUnrunnableChoiceStartsNothingAndSaysWhereTheFileIs)
{
    Open("a.xyz", "kept");
    ASSERT_EQ(m_errors.size(), 1u);
    // The message names the folder without its trailing separator, hence length() - 1.
    EXPECT_EQ(m_errors[0], "No application associated to this file type\nThe file was downloaded in the " +
                               m_folder.substr(0, m_folder.length() - 1) + " directory");
    EXPECT_EQ(ReadWhole((m_folder + "a.xyz").utf8_string()), "kept");

    // The chosen file cannot be run: an error is shown, nothing is started and no pair is stored.
    m_chosen = m_folder + "a.xyz";  // a file that is no program
    Open("b.xyz");
    EXPECT_EQ(m_errors.size(), 2u);
    EXPECT_TRUE(m_started.empty());
    EXPECT_TRUE(g_MimeTypes.empty());
}

TEST_F(DocumentOpeningTest, BadTitlesAndPlantedLinksWriteNothingOutsideTheFolder)
{
    // A pair with an empty extension is included so that titles such as "" or "." cannot reach a
    // program through it.
    g_MimeTypes = {"txt", ""};
    g_MimeApplications = {m_program, m_program};
    // Every title that is empty, a dot name or contains a separator gives exactly one error and
    // writes nothing.
    for (const wxString title : {"../x", "", ".", "..", "a/b", "../../escape.txt"}) {
        m_errors.clear();
        Open(title, "bad");
        EXPECT_EQ(m_errors.size(), 1u) << title;
    }
    EXPECT_TRUE(m_started.empty());
    EXPECT_TRUE(WrittenFiles().empty());

    const fs::path victim = m_temp.path() / "victim.txt";
    std::ofstream(victim) << "keep";
    // A symbolic link already in the folder points outside it. Opening replaces the link with a
    // regular file and leaves the link's target untouched.
    fs::create_symlink(victim, m_temp.path() / "docs" / "link.txt");
    Open("link.txt", "new");
    EXPECT_EQ(ReadWhole(victim), "keep");
    EXPECT_FALSE(fs::is_symlink(m_temp.path() / "docs" / "link.txt"));
    EXPECT_EQ(ReadWhole(m_temp.path() / "docs" / "link.txt"), "new");
}

TEST_F(DocumentOpeningTest, AFailedWriteIsToldAndStartsNothing)
{
    g_MimeTypes = {"txt"};
    g_MimeApplications = {m_program};
    // The folder does not exist, so the write fails. The user is told, and nothing is started.
    m_folder = Text(m_temp.path() / "no such folder") + "/";
    Open("a.txt");
    EXPECT_EQ(m_errors.size(), 1u);
    EXPECT_TRUE(m_started.empty());
}

// The real desktop lookup, against a shared MIME database of the test's own.
TEST_F(DocumentOpeningTest, TheDesktopsDefaultIsFoundInTheSharedMimeDatabase)
{
    // Skips the test when xdg-mime is not on the PATH.
    if (std::system("command -v xdg-mime >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdg-mime is not installed";
    const fs::path data = m_temp.path() / "xdg-data";
    const fs::path config = m_temp.path() / "xdg-config";
    fs::create_directories(data / "applications");
    fs::create_directories(config);
    const fs::path record = m_temp.path() / "record";
    const fs::path script = m_temp.path() / "recorder.sh";
    // The recorder script writes each of its arguments on its own line into the record file.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    std::ofstream(data / "applications" / "velmora-recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << script.string()
        << " %f\nMimeType=text/plain;\n";
    std::ofstream(config / "mimeapps.list") << "[Default Applications]\ntext/plain=velmora-recorder.desktop\n";
    // These variables point the desktop lookup at the test's own folders. XDG_DATA_DIRS still
    // lists the system folders so that the shared MIME database can recognise the file type.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_DIRS", (data.string() + ":/usr/local/share:/usr/share").c_str(), 1);
    setenv("XDG_CURRENT_DESKTOP", "X-Generic", 1);

    // Only this hook is real. startProcess and the other hooks go on recording.
    CurrentDocumentLauncher().defaultApplication = SystemDocumentLauncher().defaultApplication;
    const wxString path = m_folder + "plain.txt";
    std::ofstream(path.utf8_string()) << "text\n";
    EXPECT_EQ(CurrentDocumentLauncher().defaultApplication(path), "velmora-recorder.desktop");

    // The desktop's opener starts the named application on the file.
    CurrentDocumentLauncher().openWithDefault = SystemDocumentLauncher().openWithDefault;
    Open("my notes.txt", "text\n");
    EXPECT_EQ(m_chooserShown, 0);
    // The desktop starts the application asynchronously, so this waits up to 100 × 100 ms = 10 s
    // for the record file to fill.
    for (int i = 0; i < 100 && ReadWhole(record).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ReadWhole(record), (m_folder + "my notes.txt\n").utf8_string());

    // Nothing names a default for bytes of no known type: the chooser is asked.
    Open("strange.velmoraxyz", std::string("\x01\x02\x00\xff", 4));
    EXPECT_EQ(m_chooserShown, 1);
}

}  // namespace
