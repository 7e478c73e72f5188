// The login dialog and its road, against stand-in plug-ins that answer as
// each test scripts them.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/textctrl.h>

#include <dlfcn.h>

#include <chrono>
#include <filesystem>

#include "dialog_testing.h"
#include "fake_store.h"
#include "repository_holder.h"
#include "shell/configuration.h"
#include "shell/connections_dialog.h"
#include "shell/globals.h"
#include "shell/login_dialog.h"
#include "shell/login_road.h"
#include "shell/lookup_caches.h"
#include "shell/main_window_seam.h"
#include "shell/platform/config_store.h"
#include "shell/platform/folders.h"
#include "shell/platform/process.h"
#include "shell/plugin_binding.h"
#include "shell/preferences.h"
#include "test_files.h"

namespace {

// Carries the exit code out of the process-end handler as an exception, so a test can read the
// code while the test process keeps running.
struct ProcessEnded {
    int code;
};
[[noreturn]] void ThrowProcessEnded(int code) { throw ProcessEnded{code}; }

// Indexes into the connection list built in SetUp, also used as g_LastConnection values. The
// stored LAST_CONNECTION is this index plus one.
constexpr int Remote = 0;  // multi-user: FakeStore.so
constexpr int Local = 1;  // single-user: LodestoreFake.so

FakeStore& Fake(const char* file)
{
    const std::string path = std::string(FAKE_PLUGIN_DIR) + "/" + file;
    // This is the same path the program loads the plug-in from, so the same library and its state
    // are reached. RTLD_NODELETE keeps that state alive across UnloadDatabasePlugin, which is why
    // SetUp and cases reset it explicitly.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    EXPECT_NE(library, nullptr) << dlerror();
    return *reinterpret_cast<FakeStoreStateFn*>(dlsym(library, "FakeStoreState"))();
}
FakeStore& RemoteStore() { return Fake("FakeStore.so"); }

// The program's own run of the login dialog, which the test drives.
bool RunTheLoginDialog()
{
    const ShownForReal real(IsA<DlgLogin>);
    return RunLoginDialog();
}
FakeStore& LocalStore() { return Fake("LodestoreFake.so"); }

// Builds a connection entry. The plug-in path is prefixed with g_PluginFolder, which must already
// be set, and single-user mode is derived from the plug-in's file name.
ConnectionSettings Connection(const wxString& name, const wxString& plugin, const wxString& database,
                              const wxString& server, const wxString& lastLogin)
{
    ConnectionSettings c;
    c.name = name;
    c.plugin = g_PluginFolder + plugin;
    c.singleUser = IsSingleUserPlugin(plugin);
    c.database = database;
    c.server = server;
    c.lastLogin = lastLogin;
    return c;
}

// Appended to every wrong-version message after a blank line.
const wxString VersionAdvice =
    "\n\nPlease make sure the Database and the client software are at the same version level.";
const ExpectedMessage CannotConnect{"Unable to connect to the database.",
                                    "Database connection error"};
const ExpectedMessage ScriptMissing{
    "Unable to open the database initialization script (initMysqldb.sql)",
    "Database initialization error"};
const ExpectedMessage OpenElsewhere{
    "The database is already open in another Velmora window.\nClose that window, then try "
    "again.",
    "Database connection error"};
const ExpectedMessage UnknownUser{"Unknown user", "Error"};
const ExpectedMessage WrongPassword{"Wrong password", "Error"};
// version is the text the store found; the cases show "?" when there is no version row.
ExpectedMessage WrongVersion(const wxString& version)
{
    return {"Wrong database version : " + version + VersionAdvice, "Error"};
}
// The question has no icon; answer is the button pressed, wxID_OK to create and wxID_CANCEL to
// decline.
ExpectedMessage CreateQuestion(int answer)
{
    return {"This database doesn't exist. Create it ?", "Connection Error", wxICON_NONE, answer};
}

class LoginDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings and the home folder go to per-test temporary folders, so what a login writes is
        // read back by Stored and removed afterwards.
        OverrideConfigFolders(PathText(m_settings.path()), PathText(m_settings.path() / "machine"));
        OverrideHomeFolder(PathText(m_home.path()));
        g_ProfileName = "Login";
        g_Config = OpenConfigStore(g_ProfileName);
        g_PluginFolder = wxString(FAKE_PLUGIN_DIR) + "/";
        g_BitmapsFolder = wxString(VELMORA_BITMAPS_DIR) + "/";
        // Passed to every connection test as its root folder, as
        // TheThreeTestsAndTheLoginTakeTheirArguments checks.
        g_RootFolder = "/opt/velmora/";
        // Remote is the multi-user entry with a last login; Local is single-user with
        // kSingleUserAccount as its last login.
        ReplaceConnections({
            Connection("Remote", "FakeStore.so", "Shared_Base", "db.example.org", "ada"),
            Connection("Local", "LodestoreFake.so", "My_Base", "Localhost", kSingleUserAccount),
        });
        g_LastConnection = Remote;
        g_SingleUser = false;
        g_ShortcutGroupScopeIds.clear();
        g_ShortcutGroupExpanded.clear();
        // Both fakes are reset here because their state outlives each test through RTLD_NODELETE.
        RemoteStore() = FakeStore{};
        LocalStore() = FakeStore{};
        // From here any end of the process throws ProcessEnded instead.
        SetProcessEndHandler(ThrowProcessEnded);
    }

    void TearDown() override
    {
        if (m_dialog)
            m_dialog->Destroy();
        // Destroy defers deleting a top-level window to idle time, so idle processing runs here to
        // delete the dialog before the globals are cleared.
        wxTheApp->ProcessIdle();
        g_LoginDialog = nullptr;
        UnloadDatabasePlugin();
        ClearStoreExports();
        g_Config.reset();
        SetProcessEndHandler(nullptr);
        OverrideConfigFolders("", "");
        OverrideHomeFolder("");
        // g_AppLocale holds the address of m_locale, so it is cleared before the locale is
        // deleted.
        g_AppLocale = nullptr;
        delete m_locale;
    }

    DlgLogin& Dialog()
    {
        // Built on first use, so a test can set globals such as g_LastConnection before the dialog
        // reads them. Tests that destroy the dialog reset m_dialog to get a fresh one.
        if (!m_dialog)
            m_dialog = new DlgLogin("Velmora Login");
        return *m_dialog;
    }
    wxTextCtrl* Field(int id) { return static_cast<wxTextCtrl*>(Dialog().FindWindow(id)); }
    wxChoice* ConnectionChoice()
    {
        return static_cast<wxChoice*>(Dialog().FindWindow(DlgLogin::IdConnection));
    }

    // Chooses the connection, types the credentials and presses OK, the
    // message boxes answered in turn; the dialog's result.
    int Connect(int connection, const std::vector<ExpectedMessage>& messages,
                const wxString& user = "Ada", const wxString& password = "Secret")
    {
        // The connection is chosen first, since choosing can change which fields are shown and the
        // last user name. ChangeValue then sets the fields without text events.
        Choose(&Dialog(), DlgLogin::IdConnection, connection);
        Field(DlgLogin::IdUser)->ChangeValue(user);
        Field(DlgLogin::IdPassword)->ChangeValue(password);
        // The result is 0 after a login and StillOpen when the dialog stays up for another
        // attempt. Message boxes must appear exactly as listed, each answered in turn.
        return RunModal<DlgLogin>(&Dialog(), [&](DlgLogin& dialog) {
            WithMessages(messages, [&] { Click(&dialog, DlgLogin::IdConnect); });
        });
    }

    // The stored value of a key, as the next start reads it.
    wxString Stored(const wxString& key)
    {
        return OpenConfigStore(g_ProfileName)->Read(key, "<none>");
    }

    TempDir m_settings;
    TempDir m_home;
    DlgLogin* m_dialog = nullptr;
    wxLocale* m_locale = nullptr;  // a language a test switched to
};

TEST_F(LoginDialogTest, EachConnectionTestResultGivesItsMessage)
{
    struct Case {
        const char* what;
        int connection;
        std::vector<int> results;  // first, [creating,] final
        std::string found;
        std::vector<ExpectedMessage> messages;
        bool loggedIn;
        int upgrades;
    };
    // As the cases show for the first result: 0 passes, 1 cannot connect, 2 asks to create, 3 is a
    // wrong version, 4 a missing script and 5 a database open elsewhere. An unlisted first result
    // such as 9 lets the login go on. An older single-user database is upgraded once and the login
    // continues, while a multi-user or newer one is refused. An unlisted final result such as 7
    // fails without a message.
    const Case cases[] = {
        {"all well", Remote, {0, 0}, "", {}, true, 0},
        {"no server", Remote, {1}, "", {CannotConnect}, false, 0},
        {"creation declined", Remote, {2}, "", {CreateQuestion(wxID_CANCEL)}, false, 0},
        {"created", Remote, {2, 0, 0}, "", {CreateQuestion(wxID_OK)}, true, 0},
        {"creation without its script", Remote, {2, 4}, "",
         {CreateQuestion(wxID_OK), ScriptMissing}, false, 0},
        {"creation failed", Remote, {2, 1}, "", {CreateQuestion(wxID_OK), CannotConnect}, false, 0},
        {"older multi-user database", Remote, {3}, "0.9", {WrongVersion("0.9")}, false, 0},
        {"older single-user database", Local, {3, 0}, "0.9", {}, true, 1},
        {"newer single-user database", Local, {3}, "1.2", {WrongVersion("1.2")}, false, 0},
        {"no version row", Local, {3}, "", {WrongVersion("?")}, false, 0},
        {"unreadable version", Local, {3}, "beta", {WrongVersion("beta")}, false, 0},
        {"no script", Remote, {4}, "", {ScriptMissing}, false, 0},
        {"open in another window", Local, {5}, "", {OpenElsewhere}, false, 0},
        {"another first result", Remote, {9, 0}, "", {}, true, 0},
        {"unknown user", Remote, {0, 1}, "", {UnknownUser}, false, 0},
        {"wrong password", Remote, {0, 2}, "", {WrongPassword}, false, 0},
        {"wrong password, single-user", Local, {0, 2}, "", {WrongPassword}, false, 0},
        {"version changed meanwhile", Remote, {0, 3}, "0.8", {WrongVersion("0.8")}, false, 0},
        {"script lost meanwhile", Remote, {0, 4}, "", {ScriptMissing}, false, 0},
        {"another final result", Remote, {0, 7}, "", {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStore& store = c.connection == Remote ? RemoteStore() : LocalStore();
        store = FakeStore{};
        store.testResults = c.results;
        store.foundVersion = c.found;
        const int code = Connect(c.connection, c.messages);
        EXPECT_EQ(code, c.loggedIn ? 0 : StillOpen);
        // Every scripted result must be consumed, one per connection test.
        EXPECT_EQ(store.tests.size(), c.results.size());
        EXPECT_EQ(store.upgrades, c.upgrades);
        EXPECT_EQ(store.logins.size(), c.loggedIn ? 1u : 0u);
        // A fresh dialog and a fresh plug-in load for each case, so no case sees the previous
        // case's state.
        m_dialog->Destroy();
        m_dialog = nullptr;
        UnloadDatabasePlugin();
    }
}

// The room to free is rounded up to what the message shows, so that
// freeing that much is enough; a figure the dialog cannot read is left out.
// In English and, from the program's own catalog, in French.
TEST_F(LoginDialogTest, ADiskWithoutRoomIsSaidWithTheRoomToFree)
{
    struct Language {
        const char* name;
        // toFree contains a %s where the figure is formatted in.
        wxString full, toFree, caption;  // toFree holds the figure as %s
    };
    const Language languages[] = {
        {"en", "The disk holding the repository is full", "Free at least %s on it, then try again.",
         "Database connection error"},
        {"fr", wxString::FromUTF8("Le disque qui contient le dépôt est plein"),
         wxString::FromUTF8("Libérez au moins %s sur ce disque, puis réessayez."),
         wxString::FromUTF8("Erreur de connexion à la base de données")},
    };
    // Lets the program's own French catalog be found once the language is switched.
    wxLocale::AddCatalogLookupPathPrefix(VELMORA_STAGED_LOCALE_DIR);
    // Gives SwitchLanguage somewhere to keep the locale; TearDown deletes it.
    g_AppLocale = &m_locale;
    for (const Language& language : languages) {
        SCOPED_TRACE(language.name);
        SwitchLanguage(language.name);
        auto toFree = [&language](const wxString& figure) {
            return ExpectedMessage{language.full + "\n\n" + wxString::Format(language.toFree, figure),
                                   language.caption};
        };
        // The system's number format, where it has the language's.
        const wxString point = wxLocale::GetInfo(wxLOCALE_DECIMAL_POINT, wxLOCALE_CAT_NUMBER);
        struct Case {
            std::vector<int> results;  // first, [creating,] final
            std::string further;
            std::vector<ExpectedMessage> messages;
        };
        // The create question shown in the switched language is the translated text and caption.
        ExpectedMessage create = CreateQuestion(wxID_OK);
        create.text = wxGetTranslation(create.text);
        create.caption = wxGetTranslation(create.caption);
        // further holds the room to free in bytes, rounded up to whole MiB: 20971520 gives exactly
        // 20 and one byte more gives 21. Sizes of a GiB and above get one decimal, rounded up:
        // 1181116007 lies just above 1.1 GiB, so "1.2" is shown. Unreadable text leaves only the
        // first sentence. The disk-full result 6 is tried at the first test, after accepting
        // creation, and at the final call.
        const Case cases[] = {
            {{6}, "20971520", {toFree("20 MiB")}},
            {{6}, "20971521", {toFree("21 MiB")}},
            {{6}, "1", {toFree("1 MiB")}},
            {{2, 6}, "5000000", {create, toFree("5 MiB")}},
            {{0, 6}, "1181116007", {toFree("1" + point + "2 GiB")}},
            {{0, 6}, "not a size", {{language.full, language.caption}}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.further);
            LocalStore() = FakeStore{};
            LocalStore().testResults = c.results;
            LocalStore().further = c.further;
            // The dialog stays for another attempt and no login is made.
            EXPECT_EQ(Connect(Local, c.messages), StillOpen);
            EXPECT_EQ(LocalStore().tests.size(), c.results.size());
            EXPECT_TRUE(LocalStore().logins.empty());
            m_dialog->Destroy();
            m_dialog = nullptr;
            UnloadDatabasePlugin();
        }
    }
}

TEST_F(LoginDialogTest, AFailedLoginIsAFailedAttempt)
{
    RemoteStore().loginResult = 1;
    EXPECT_EQ(Connect(Remote, {UnknownUser}), StillOpen);
    // A failed login stores no last connection, and the multi-user plug-in is unloaded.
    EXPECT_EQ(Stored("LAST_CONNECTION"), "<none>");
    EXPECT_FALSE(IsDatabasePluginLoaded());

    RemoteStore().loginResult = 0;
    // The same dialog, still open, succeeds at once with the next attempt.
    EXPECT_EQ(Connect(Remote, {}), 0) << "the next attempt may succeed";
}

// Users the opening of the repository renamed are named once, after the
// login, with their new names; lines the program does not know are skipped.
TEST_F(LoginDialogTest, UsersRenamedWhenTheRepositoryOpenedAreToldOnce)
{
    // One renamed user per line, old and new name separated by a tab. A line without a tab is
    // skipped, and each pair is shown as old → new.
    RemoteStore().renamedUsers = "Straße\tStraße (3)\nnot a pair\nÉmile\tÉmile (2)\n";
    const ExpectedMessage told{
        wxString::FromUTF8("User names now match whatever their case and accents. These users "
                           "had the same name as another and were renamed; they log in with the "
                           "new name:\n\nStraße \u2192 Straße (3)\nÉmile \u2192 Émile (2)"),
        "Users", wxICON_INFORMATION};
    EXPECT_EQ(Connect(Remote, {told}), 0);
    m_dialog->Destroy();
    m_dialog = nullptr;
    UnloadDatabasePlugin();

    RemoteStore().renamedUsers.clear();
    // The fake's list was cleared, so this login shows no message box.
    EXPECT_EQ(Connect(Remote, {}), 0) << "nothing to tell at the next login";
}

TEST_F(LoginDialogTest, TheThreeTestsAndTheLoginTakeTheirArguments)
{
    // Creation path, so three connection tests run: a test-only probe, a test-only create and the
    // real connection.
    RemoteStore().testResults = {2, 0, 0};
    ASSERT_EQ(Connect(Remote, {CreateQuestion(wxID_OK)}, "Ada", "Secret Pw"), 0);
    const std::vector<FakeStoreCall>& tests = RemoteStore().tests;
    ASSERT_EQ(tests.size(), 3u);
    for (size_t i = 0; i < tests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tests[i].database, "Shared_Base") << "a multi-user name as configured";
        EXPECT_EQ(tests[i].server, "db.example.org");
        EXPECT_EQ(tests[i].version, "1.0");
        EXPECT_EQ(tests[i].prefix, "");
        EXPECT_EQ(tests[i].rootFolder, "/opt/velmora/");
        EXPECT_EQ(tests[i].homeFolder, m_home.path().string());
        EXPECT_EQ(tests[i].baseFolder, std::string(FAKE_PLUGIN_DIR) + "/");
    }
    // The two test-only calls use the built-in test account for both user and password, not what
    // was typed.
    EXPECT_EQ(tests[0].user, "quandrilpox");
    EXPECT_EQ(tests[0].password, "quandrilpox");
    EXPECT_TRUE(tests[0].testOnly);
    EXPECT_FALSE(tests[0].create);
    EXPECT_EQ(tests[1].user, "quandrilpox");
    EXPECT_TRUE(tests[1].testOnly);
    EXPECT_TRUE(tests[1].create);
    // The real connection gets the typed name lower-cased and the password exactly as typed, space
    // included.
    EXPECT_EQ(tests[2].user, "ada") << "lower-cased";
    EXPECT_EQ(tests[2].password, "Secret Pw") << "as typed";
    EXPECT_FALSE(tests[2].testOnly);
    EXPECT_FALSE(tests[2].create);
    EXPECT_EQ(RemoteStore().logins, std::vector<std::string>{"Ada"}) << "the name as typed";

    EXPECT_EQ(g_ConnectionIndex, Remote);
    EXPECT_FALSE(g_SingleUser);
    EXPECT_EQ(g_DatabaseName, "Shared_Base");
    EXPECT_EQ(g_ServerAddress, "db.example.org");
    EXPECT_EQ(g_UserName, "ada");
    EXPECT_EQ(g_LoginPassword, "Secret Pw");
    // Nothing here sets these values, so they come from the fake store's answers after login.
    EXPECT_EQ(g_CurrentUserId, 5);
    EXPECT_EQ(g_CurrentTopicId, 2) << "the stored history position";
    EXPECT_EQ(g_GroupsSql, "(3) ");
    EXPECT_EQ(g_MainGroupId, 3);
    EXPECT_TRUE(g_IsAdmin);
    EXPECT_EQ(g_WindowLayouts.size(), static_cast<size_t>(LayoutSlotCount));
    EXPECT_TRUE(IsDatabasePluginLoaded());
    EXPECT_NE(store::GetNode, nullptr);

    EXPECT_EQ(Stored("CON1_LASTLOGIN"), "ada");
    // CON1 is the first connection. Index Remote (0) is stored as "1".
    EXPECT_EQ(Stored("LAST_CONNECTION"), "1") << "as text, 1-based";
}

TEST_F(LoginDialogTest, TheTestAccountIsASetting)
{
    // When these keys are set, the test-only calls use them instead of the built-in test account.
    g_Config->Write("TEST_ACCOUNT_NAME", "probe");
    g_Config->Write("TEST_ACCOUNT_PASSWORD", "probe-secret");
    RemoteStore().testResults = {2, 0, 0};
    ASSERT_EQ(Connect(Remote, {CreateQuestion(wxID_OK)}), 0);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(RemoteStore().tests[i].user, "probe");
        EXPECT_EQ(RemoteStore().tests[i].password, "probe-secret");
    }
}

TEST_F(LoginDialogTest, SingleUserConnectionsLogInAsTheBuiltInAccount)
{
    // Typed credentials are ignored for a single-user connection.
    ASSERT_EQ(Connect(Local, {}, "Someone", "typed"), 0);
    const std::vector<FakeStoreCall>& tests = LocalStore().tests;
    // Only two tests run: no creation is scripted.
    ASSERT_EQ(tests.size(), 2u);
    // The configured "My_Base" is lower-cased for single-user.
    EXPECT_EQ(tests[0].database, "my_base") << "lower-cased";
    EXPECT_EQ(tests[1].user, "mhwarirw_vdkm");
    // The connection test uses kSingleUserAccount as the password, and the login uses it as the
    // name.
    EXPECT_EQ(tests[1].password, kSingleUserAccount);
    EXPECT_EQ(LocalStore().logins, std::vector<std::string>{kSingleUserAccount});
    EXPECT_TRUE(RemoteStore().tests.empty());
    EXPECT_TRUE(g_SingleUser);
    EXPECT_EQ(g_DatabaseName, "my_base");
    EXPECT_EQ(g_UserName, "mhwarirw_vdkm");
    EXPECT_EQ(Stored("CON2_LASTLOGIN"), "mhwarirw_vdkm");
    EXPECT_EQ(Stored("LAST_CONNECTION"), "2");

    const auto docs = m_home.path() / "velmora.docs";
    EXPECT_TRUE(std::filesystem::is_directory(docs / "datafiles"));
    // Both folders are created readable, writable and searchable by the owner only.
    for (const auto& folder : {docs, docs / "datafiles"})
        EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all)
            << folder;
}

TEST_F(LoginDialogTest, AFolderThatCannotBeWrittenIsNamedAndNothingIsTried)
{
    // As root every folder is writable: a file where a folder must be is
    // what stops the program here.
    struct Case {
        const char* what;
        std::filesystem::path home;  // within the test's home folder
        std::filesystem::path blocker;
    };
    const Case cases[] = {
        {"velmora.docs is a file", "", "velmora.docs"},
        {"datafiles is a file", "", "velmora.docs/datafiles"},
        {"the home folder is a file", "user", "user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The third case points home at a path that will be a file, so even the home folder cannot
        // hold the new folders.
        const std::filesystem::path home = m_home.path() / c.home;
        OverrideHomeFolder(PathText(home));
        WriteWholeFile(m_home.path() / c.blocker, "not a folder");
        LocalStore() = FakeStore{};
        // The message names the datafiles folder under the home folder in use, whichever step was
        // blocked.
        const wxString folder = PathText(home) + "/velmora.docs/datafiles";
        EXPECT_EQ(Connect(Local, {{"Unable to write in the folder \"" + folder +
                                       "\", which holds the database.",
                                   "Database connection error"}}),
                  StillOpen);
        // The folder check comes before any connection test, so the plug-in was never asked.
        EXPECT_TRUE(LocalStore().tests.empty()) << "no connection was tried";

        std::filesystem::remove(m_home.path() / c.blocker);
        EXPECT_EQ(Connect(Local, {}), 0) << "the next attempt may succeed";
        EXPECT_TRUE(std::filesystem::is_directory(folder.utf8_string()));
        m_dialog->Destroy();
        m_dialog = nullptr;
        // Removes the created folders, so the next case starts from an empty home.
        std::filesystem::remove_all(m_home.path() / "velmora.docs");
    }
}

TEST_F(LoginDialogTest, ShortcutScopesBecomeExpandedGroups)
{
    RemoteStore().shortcutTopics = {20, 21, 22, 23};
    // Scopes of the four shortcut topics. Duplicates collapse and the ids are sorted, which gives
    // 0, 3 and 7. Every group starts expanded and topic order is kept.
    RemoteStore().shortcutScopes = {7, 0, 7, 3};
    ASSERT_EQ(Connect(Remote, {}), 0);
    EXPECT_EQ(g_ShortcutGroupScopeIds, (std::vector<int64_t>{0, 3, 7}));
    EXPECT_EQ(g_ShortcutGroupExpanded, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(g_ShortcutTopicIds, (std::vector<int64_t>{20, 21, 22, 23}));
}

TEST_F(LoginDialogTest, AFailedSingleUserAttemptKeepsItsPluginForTheNext)
{
    LocalStore().testResults = {2};
    // Creation is declined, so the attempt fails, yet the single-user plug-in stays loaded.
    ASSERT_EQ(Connect(Local, {CreateQuestion(wxID_CANCEL)}), StillOpen);
    ASSERT_TRUE(IsDatabasePluginLoaded()) << "its server runs inside it";
    // Keeps the library's address to check that the next attempt uses the same one.
    const wxDynamicLibrary* kept = g_PluginLibrary.get();

    LocalStore().testResults = {2, 0, 0};
    LocalStore().tests.clear();
    EXPECT_EQ(Connect(Local, {CreateQuestion(wxID_OK)}), 0);
    EXPECT_EQ(g_PluginLibrary.get(), kept) << "the same binding serves again";

    // Unloaded explicitly before the multi-user attempt, so its unload after failure can be
    // observed.
    UnloadDatabasePlugin();
    RemoteStore().testResults = {1};
    EXPECT_EQ(Connect(Remote, {CannotConnect}), StillOpen);
    EXPECT_FALSE(IsDatabasePluginLoaded()) << "a multi-user plug-in is unloaded";
}

TEST_F(LoginDialogTest, CancelTheCloseBoxAndEscapeEndTheDialogAsCancelled)
{
    const std::function<void(DlgLogin&)> ways[] = {
        [](DlgLogin& dialog) { Click(&dialog, wxID_CANCEL); },
        [](DlgLogin& dialog) { dialog.Close(); },
        [](DlgLogin& dialog) { PressKey(dialog.FindWindow(DlgLogin::IdPassword), WXK_ESCAPE); },
    };
    for (const auto& way : ways) {
        // A password is typed before each way, so the clearing can be seen each time.
        Field(DlgLogin::IdPassword)->ChangeValue("typed");
        EXPECT_EQ(RunModal<DlgLogin>(&Dialog(), way), DlgLogin::Cancelled);
        EXPECT_EQ(Field(DlgLogin::IdPassword)->GetValue(), "") << "the password is not kept";
    }
    EXPECT_TRUE(RemoteStore().tests.empty());
}

TEST_F(LoginDialogTest, ACancelledLoginEndsTheProgramWithCodeZero)
{
    // Queued to run once the dialog's modal loop is running.
    wxTheApp->CallAfter([] { Click(g_LoginDialog, wxID_CANCEL); });
    int code = -1;
    try {
        // Cancelling ends the process; the handler turns this into ProcessEnded with its code.
        RunTheLoginDialog();
    } catch (const ProcessEnded& ended) {
        code = ended.code;
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_Config, nullptr) << "released after the dialog";
    // Lets TearDown destroy the dialog the program made.
    m_dialog = g_LoginDialog;
}

TEST_F(LoginDialogTest, ALoginReturnsToStartUp)
{
    // Connects with what the dialog filled in, which the fake accepts by default.
    wxTheApp->CallAfter([] { Click(g_LoginDialog, DlgLogin::IdConnect); });
    EXPECT_TRUE(RunTheLoginDialog());
    EXPECT_EQ(g_Config, nullptr);
    EXPECT_EQ(g_CurrentUserId, 5);
    // After a login the dialog is hidden but still exists.
    EXPECT_EQ(g_LoginDialog->GetTitle(), "Velmora Login");
    EXPECT_FALSE(g_LoginDialog->IsShown());
    m_dialog = g_LoginDialog;
}

TEST_F(LoginDialogTest, TheProcessReallyEndsWithCodeZero)
{
    // The threadsafe style runs the statement in a freshly started copy of the test binary, so the
    // real exit there does not end this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetProcessEndHandler(nullptr);
            SkipLeakCheckAtExit();
            wxTheApp->CallAfter([] { PressKey(g_LoginDialog, WXK_ESCAPE); });
            RunTheLoginDialog();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(LoginDialogTest, PreselectsTheLastConnectionOnlyWhenItExists)
{
    g_LastConnection = Local;
    // Building the dialog selects the stored connection and already applies its single-user mode.
    EXPECT_EQ(ConnectionChoice()->GetSelection(), Local);
    EXPECT_TRUE(g_SingleUser);
    EXPECT_FALSE(Field(DlgLogin::IdUser)->IsShown()) << "no credentials for single-user";
    EXPECT_FALSE(Field(DlgLogin::IdPassword)->IsShown());
    m_dialog->Destroy();
    m_dialog = nullptr;

    // Index 2 does not exist among the two connections, so nothing is selected and no user is
    // filled in.
    g_LastConnection = 2;
    EXPECT_EQ(ConnectionChoice()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(Field(DlgLogin::IdUser)->GetValue(), "");
    // Connect without a chosen connection leaves the dialog open and tries nothing.
    EXPECT_EQ(RunModal<DlgLogin>(&Dialog(), [](DlgLogin& dialog) {
                  Click(&dialog, DlgLogin::IdConnect);
              }),
              StillOpen);
    EXPECT_TRUE(RemoteStore().tests.empty()) << "no connection, no attempt";
}

TEST_F(LoginDialogTest, ChoosingAConnectionShowsItsUserAndRows)
{
    Choose(&Dialog(), DlgLogin::IdConnection, Local);
    EXPECT_TRUE(g_SingleUser);
    EXPECT_FALSE(Field(DlgLogin::IdUser)->IsShown());
    // Choosing a connection also sets g_LastLoginName to that connection's last login.
    EXPECT_EQ(g_LastLoginName, kSingleUserAccount);
    Choose(&Dialog(), DlgLogin::IdConnection, Remote);
    EXPECT_FALSE(g_SingleUser);
    EXPECT_TRUE(Field(DlgLogin::IdUser)->IsShown());
    EXPECT_TRUE(Field(DlgLogin::IdPassword)->IsShown());
    EXPECT_EQ(Field(DlgLogin::IdUser)->GetValue(), "ada");
    EXPECT_EQ(g_LastLoginName, "ada");
}

TEST_F(LoginDialogTest, EnterInAFieldConnects)
{
    const int code = RunModal<DlgLogin>(&Dialog(), [](DlgLogin& dialog) {
        // Enter in the password field acts as Connect: with the default results there is one probe
        // and then the real connection.
        Click(&dialog, DlgLogin::IdPassword, wxEVT_TEXT_ENTER);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(RemoteStore().tests.size(), 2u);
}

TEST_F(LoginDialogTest, TheFocusStartsWhereTheUserTypesNext)
{
    // The display hands the focus over a little after the dialog appears.
    wxWindow* focused = nullptr;
    auto awaitFocus = [&](DlgLogin&) {
        // Polls for at most 300 × 10 ms, three seconds, yielding so focus events can arrive.
        for (int i = 0; i < 300 && !wxWindow::FindFocus(); ++i) {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
        focused = wxWindow::FindFocus();
    };
    RunModal<DlgLogin>(&Dialog(), awaitFocus);
    EXPECT_EQ(focused, Field(DlgLogin::IdPassword)) << "a last user name is known";
    m_dialog->Destroy();
    m_dialog = nullptr;

    // With no last user name known, the focus must start in the user field instead.
    g_ConnectionLastLogins[Remote] = "";
    RunModal<DlgLogin>(&Dialog(), awaitFocus);
    EXPECT_EQ(focused, Field(DlgLogin::IdUser));
}

TEST_F(LoginDialogTest, ExitApplicationFreesTheShownTopicsLinksOnceStartUpIsOver)
{
    TopicRecord shown;
    // Three linked records: a first link with a next link of its own, and the shown topic's next
    // link.
    shown.first_link = new TopicRecord;
    shown.first_link->next_link = new TopicRecord;
    shown.next_link = new TopicRecord;
    SetMainWindowSeam({nullptr, &shown});
    auto exitCode = [] {
        try {
            ExitApplication();
        } catch (const ProcessEnded& ended) {
            return ended.code;
        }
        return -1;
    };
    // The fixture starts each test in the start-up phase.
    ASSERT_TRUE(g_StartingUp);
    EXPECT_EQ(exitCode(), 0);
    // During start-up, ExitApplication leaves the shown topic's links alone.
    EXPECT_NE(shown.first_link, nullptr) << "untouched while starting up";

    g_StartingUp = false;
    // Once start-up is over, the links are freed and their pointers set to null.
    EXPECT_EQ(exitCode(), 0);
    // The flag and the seam are restored, so later tests start in the start-up phase with no main
    // window.
    g_StartingUp = true;
    SetMainWindowSeam({});
    EXPECT_EQ(shown.first_link, nullptr);
    EXPECT_EQ(shown.next_link, nullptr);
}

// Pictures of the dialog over a background image of one colour, so that a
// picture shows where the background shows. One picture per process: a
// capture of the virtual screen does not see later changes.
class LoginPictureTest : public LoginDialogTest {
protected:
    void SetUp() override
    {
        LoginDialogTest::SetUp();
        const std::filesystem::path folder = m_home.path() / "bitmaps";
        std::filesystem::create_directory(folder);
        // A small image of one colour, saved as the dialog's background in a private bitmaps
        // folder.
        wxImage background(8, 8);
        background.SetRGB(wxRect(0, 0, 8, 8), Background.Red(), Background.Green(),
                          Background.Blue());
        ASSERT_TRUE(background.SaveFile(PathText(folder / "background.png"), wxBITMAP_TYPE_PNG));
        // The pencil picture is copied from the real bitmaps, so that the dialog finds it in the
        // private folder as well.
        std::filesystem::copy_file(std::filesystem::path(VELMORA_BITMAPS_DIR) / "pencil.png",
                                   folder / "pencil.png");
        g_BitmapsFolder = PathText(folder) + "/";
    }

    // The background reaches the corners of the picture, and each control
    // lies within it, drawn over the background.
    void ExpectShownOnTheBackground(const wxImage& picture, const std::vector<int>& controls)
    {
        const wxSize size = picture.GetSize();
        EXPECT_EQ(size, Dialog().GetSize());
        const std::string background = ColourText(Background);
        // Points one pixel in from opposite corners must show the background.
        EXPECT_EQ(ColourAt(picture, {1, 1}), background);
        EXPECT_EQ(ColourAt(picture, {size.x - 2, size.y - 2}), background);
        for (int id : controls) {
            wxWindow* control = Dialog().FindWindow(id);
            ASSERT_NE(control, nullptr) << id;
            const wxRect shown = RectInPicture(control, &Dialog());
            EXPECT_TRUE(wxRect(size).Contains(shown)) << "control " << id;
            // A control's centre pixel must differ from the background, so the control really was
            // drawn over it.
            EXPECT_NE(ColourAt(picture, {shown.GetLeft() + shown.GetWidth() / 2,
                                         shown.GetTop() + shown.GetHeight() / 2}),
                      background)
                << "control " << id;
        }
    }

    static inline const wxColour Background{90, 140, 200};
};

TEST_F(LoginPictureTest, AMultiUserConnectionShowsEveryRow)
{
    const wxImage picture = Screenshot(&Dialog(), "login-multi-user");
    ASSERT_TRUE(picture.IsOk());
    ExpectShownOnTheBackground(picture,
                               {DlgLogin::IdConnection, DlgLogin::IdConfigure, DlgLogin::IdUser,
                                DlgLogin::IdPassword, DlgLogin::IdConnect, wxID_CANCEL});
}

TEST_F(LoginPictureTest, ASingleUserConnectionFitsTheRowsLeft)
{
    // Chosen in the dialog on screen, as a user chooses.
    Dialog().Show();
    // Gives the window system time to show and lay out the dialog before its multi-user height is
    // measured.
    for (int i = 0; i < 10; ++i)
        wxYield();
    const int multiUserHeight = Dialog().GetSize().y;
    const int rowHeight = Field(DlgLogin::IdUser)->GetSize().y;
    Choose(&Dialog(), DlgLogin::IdConnection, Local);
    const wxImage picture = Screenshot(&Dialog(), "login-single-user");
    ASSERT_TRUE(picture.IsOk());
    ExpectShownOnTheBackground(picture, {DlgLogin::IdConnection, DlgLogin::IdConfigure,
                                         DlgLogin::IdConnect, wxID_CANCEL});
    // Hiding the user and password rows must shrink the dialog by at least their two row heights.
    EXPECT_LE(picture.GetHeight(), multiUserHeight - 2 * rowHeight) << "no gap where they were";
}

// Stands in for the user in the connections dialog: replaces the
// connections as its OK would, then closes it.
class EditConnections : public wxExpectModalBase<DlgConfig> {
protected:
    int OnInvoked(DlgConfig* dialog) const override
    {
        EXPECT_EQ(dialog->GetTitle(), "Velmora Configuration");
        EXPECT_EQ(dialog->GetParent(), g_LoginDialog);
        std::vector<ConnectionSettings> connections = dialog->Connections();
        // A copy of the Remote entry is appended as a third connection with its own name and last
        // login.
        connections.push_back(connections[Remote]);
        connections.back().name = "Added";
        connections.back().lastLogin = "grace";
        ReplaceConnections(connections);
        // The new entry, index 2, becomes the last connection, so the refilled choice should
        // select it.
        g_LastConnection = 2;
        return 0;
    }
};

TEST_F(LoginDialogTest, TheConnectionsDialogRefillsTheChoice)
{
    // The connections dialog is expected to take g_LoginDialog as its parent.
    g_LoginDialog = &Dialog();
    wxTEST_DIALOG(Click(&Dialog(), DlgLogin::IdConfigure), EditConnections());
    EXPECT_EQ(ConnectionChoice()->GetCount(), 3u);
    EXPECT_EQ(ConnectionChoice()->GetString(2), "Added");
    EXPECT_EQ(ConnectionChoice()->GetSelection(), 2);
    // The user field shows the selected connection's last login.
    EXPECT_EQ(Field(DlgLogin::IdUser)->GetValue(), "grace");
}

// The whole road against the real plug-in, as a first start meets it: the
// default connection, a new single-user repository in the home folder.
class LoginOnTheStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string plugin = std::string(LODESTORE_PLUGIN_DIR) + "/Lodestore.so";
        void* library = dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(library, nullptr) << dlerror();
        std::string missing;
        // Skips the test when the real plug-in lacks any function the program binds, listing those
        // it lacks.
        for (const std::string& name : BoundExportNames())
            if (!dlsym(library, name.c_str()))
                missing += " " + name;
        if (!missing.empty())
            GTEST_SKIP() << "the staged plug-in does not export yet:" << missing;

        OverrideConfigFolders(PathText(m_settings.path()), PathText(m_settings.path() / "machine"));
        OverrideHomeFolder(PathText(m_home.path()));
        g_ProfileName = "FirstStart";
        g_PluginFolder = wxString(LODESTORE_PLUGIN_DIR) + "/";
        g_BitmapsFolder = wxString(VELMORA_BITMAPS_DIR) + "/";
        SetProcessEndHandler(ThrowProcessEnded);
        // Writes the default configuration for a first start into the temporary settings folder.
        ASSERT_TRUE(InitConfiguration());
    }

    void TearDown() override
    {
        // Called only when the plug-in bound it, to stop the server it started.
        if (store::ShutdownEmbeddedServer)
            store::ShutdownEmbeddedServer();
        if (g_LoginDialog)
            g_LoginDialog->Destroy();
        g_LoginDialog = nullptr;
        wxTheApp->ProcessIdle();
        g_Config.reset();
        SetProcessEndHandler(nullptr);
        OverrideConfigFolders("", "");
        OverrideHomeFolder("");
    }

    TempDir m_settings;
    TempDir m_home;
};

TEST_F(LoginOnTheStoreTest, ANewSingleUserRepositoryInTheHomeFolder)
{
    // Declined first: the server has started and the plug-in stays for the
    // attempt that accepts.
    wxTheApp->CallAfter([] {
        WithMessages({CreateQuestion(wxID_CANCEL), CreateQuestion(wxID_OK)}, [] {
            Click(g_LoginDialog, DlgLogin::IdConnect);
            // After the declined creation the dialog stays modal for the second click, which
            // accepts.
            EXPECT_TRUE(g_LoginDialog->IsModal());
            Click(g_LoginDialog, DlgLogin::IdConnect);
        });
    });
    ASSERT_TRUE(RunTheLoginDialog());
    EXPECT_FALSE(g_LoginDialog->IsModal());

    EXPECT_TRUE(g_SingleUser);
    // The default connection's database and the built-in single-user account.
    EXPECT_EQ(g_DatabaseName, "velmoradefault");
    EXPECT_EQ(g_UserName, "mhwarirw_vdkm");
    EXPECT_EQ(g_CurrentUserId, 1);
    EXPECT_FALSE(g_GroupsSql.empty());
    EXPECT_EQ(g_WindowLayouts.size(), static_cast<size_t>(LayoutSlotCount));
    EXPECT_GT(g_MaxAllowedPacket, 0);
    EXPECT_TRUE(std::filesystem::is_directory(m_home.path() / "velmora.docs" / "datafiles" /
                                              "velmoradefault"));
    std::unique_ptr<wxConfigBase> stored = OpenConfigStore("FirstStart");
    EXPECT_EQ(stored->Read("CON1_LASTLOGIN", ""), "mhwarirw_vdkm");
    EXPECT_EQ(stored->Read("LAST_CONNECTION", ""), "1");

    // Fills the caches and history from the new repository; each checked list must start at its
    // built-in root and stay parallel to its names.
    FillLookupCaches();
    LoadHistory();
    EXPECT_NE(std::find(g_RoleIds.begin(), g_RoleIds.end(), NodeIdDefaultRole), g_RoleIds.end());
    EXPECT_NE(std::find(g_AssocTypeIds.begin(), g_AssocTypeIds.end(), NodeIdDefaultAssocType),
              g_AssocTypeIds.end());
    EXPECT_EQ(g_RoleIds.size(), g_RoleNames.size());
    ASSERT_FALSE(g_ClassIds.empty());
    EXPECT_EQ(g_ClassIds.front(), NodeIdClassRoot);
    EXPECT_EQ(g_ClassLevels.size(), g_ClassIds.size());
    ASSERT_FALSE(g_HistoryTopicIds.empty());
    EXPECT_EQ(g_HistoryTopicIds.front(), NodeIdRoot);
    EXPECT_EQ(g_HistoryTitles.size(), g_HistoryTopicIds.size());
}

TEST_F(LoginOnTheStoreTest, ADatabaseOpenInAnotherWindowIsSaidAtOnceAndOpensOnceClosed)
{
    // other keeps the default repository open, so the login finds it in use.
    testsupport::RepositoryHolder other(LODESTORE_PLUGIN_DIR, m_home.path().string(),
                                        "velmoradefault");
    ASSERT_EQ(other.Answer(), "held");
    wxTheApp->CallAfter([&other] {
        const auto start = std::chrono::steady_clock::now();
        WithMessages({OpenElsewhere}, [] { Click(g_LoginDialog, DlgLogin::IdConnect); });
        // The refusal must come within five seconds, not after waiting for the repository.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_TRUE(g_LoginDialog->IsModal()) << "the dialog stays for the next attempt";

        // Once other lets go, the next click logs in.
        EXPECT_EQ(other.Release(), 0);
        WithMessages({}, [] { Click(g_LoginDialog, DlgLogin::IdConnect); });
    });
    ASSERT_TRUE(RunTheLoginDialog());
    EXPECT_FALSE(g_LoginDialog->IsModal());
    EXPECT_EQ(g_DatabaseName, "velmoradefault");
    EXPECT_EQ(g_CurrentUserId, 1);
}

}  // namespace
