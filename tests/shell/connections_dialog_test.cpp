// The connections dialog: its list and fields, the plug-in choice, names,
// New, Delete, Test, and what OK and Cancel leave in the store and lists.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <dlfcn.h>

#include "dialog_testing.h"
#include "fake_store.h"
#include "shell/configuration.h"
#include "shell/connections_dialog.h"
#include "shell/globals.h"
#include "shell/platform/config_store.h"
#include "shell/platform/folders.h"
#include "shell/plugin_binding.h"
#include "test_files.h"

namespace {

// Each message gives its text and caption, and Mandatory also an icon. WithMessages answers
// exactly these messages around an action.
const ExpectedMessage Mandatory{"Every field is mandatory !", "No selection", wxICON_WARNING};
const ExpectedMessage NameTaken{"This connection name is already used !", "Wrong connection name"};

// A connection whose colours are tag * 30 + key index.
ConnectionSettings Connection(const wxString& name, const wxString& plugin, int tag)
{
    // Every text is built from the name, so "beta" gives "beta_db" and "beta.example.org". The
    // plug-in path uses g_PluginFolder, so SetUp must set that folder before building connections.
    ConnectionSettings c;
    c.name = name;
    c.plugin = g_PluginFolder + plugin;
    // Single-user is decided from the bare file name, before the folder is added.
    c.singleUser = IsSingleUserPlugin(plugin);
    c.database = name + "_db";
    c.server = name + ".example.org";
    c.lastLogin = name + "_user";
    c.customColors = tag % 2;
    // Tag 2 gives colours 60, 61 and so on. The tests below rely on these values, such as Alpha's
    // 60.
    for (int k = 0; k < ColorKeyCount; ++k)
        c.colors[k] = tag * 30 + k;
    for (int k = 0; k < BitmapKeyCount; ++k)
        c.bitmaps[k] = wxString::Format("%d-%d.png", tag, k);
    return c;
}

class ConnectionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The machine-wide folder is a subfolder of the settings folder, so both lie in the one
        // temporary folder.
        OverrideConfigFolders(PathText(m_settings.path()), PathText(m_settings.path() / "machine"));
        OverrideHomeFolder(PathText(m_settings.path()));
        g_ProfileName = "Connections";
        // The store is opened before SetConnections writes into it.
        g_Config = OpenConfigStore(g_ProfileName);
        const auto plugins = m_plugins.path();
        // FakeStore.so is the only real library, copied so Test loads it from the plug-in folder.
        // Lodestore.so is text that is never loaded, Broken.so cannot load, and readme.txt and the
        // folder named folder.so must not be offered.
        std::filesystem::copy_file(std::string(FAKE_PLUGIN_DIR) + "/FakeStore.so",
                                   plugins / "FakeStore.so");
        WriteWholeFile(plugins / "Lodestore.so", "never loaded: its Test is off");
        WriteWholeFile(plugins / "Broken.so", "not a library");
        WriteWholeFile(plugins / "readme.txt", "");
        std::filesystem::create_directory(plugins / "folder.so");
        // The trailing slash is needed because plug-in paths are built by joining this folder and
        // a file name.
        g_PluginFolder = PathText(plugins) + "/";
        g_BitmapsFolder = wxString(VELMORA_BITMAPS_DIR) + "/";
        // Stored unsorted, beta first, so the tests can tell the dialog's sorted order from the
        // globals' stored order.
        SetConnections({Connection("beta", "FakeStore.so", 1), Connection("Alpha", "Lodestore.so", 2)});
        g_LastConnection = 0;
        g_ConnectionIndex = 0;
    }

    void TearDown() override
    {
        // wxWidgets deletes a destroyed top-level window only on idle. ProcessIdle lets that
        // happen before the store is released.
        if (m_dialog)
            m_dialog->Destroy();
        wxTheApp->ProcessIdle();
        g_Config.reset();
        OverrideConfigFolders("", "");
        OverrideHomeFolder("");
    }

    // The connections as the store and the lists hold them before the
    // dialog opens.
    void SetConnections(const std::vector<ConnectionSettings>& connections)
    {
        // The count and last-connection keys are removed before StoreConnections writes the given
        // set.
        ReplaceConnections(connections);
        for (auto* key : {"NB_CONNECTIONS", "LAST_CONNECTION"})
            g_Config->DeleteEntry(key);
        StoreConnections(*g_Config);
    }

    DlgConfig& Dialog()
    {
        // Created only on first use, so a test may call SetConnections before the dialog reads the
        // connections.
        if (!m_dialog)
            m_dialog = new DlgConfig(nullptr, "Velmora Configuration");
        return *m_dialog;
    }
    wxTextCtrl* Text(int id) { return static_cast<wxTextCtrl*>(Dialog().FindWindow(id)); }
    wxTextCtrl* Name() { return static_cast<wxTextCtrl*>(Dialog().FindWindow("connectionName")); }
    wxTextCtrl* Description()
    {
        return static_cast<wxTextCtrl*>(Dialog().FindWindow("description"));
    }
    wxListBox* List()
    {
        return static_cast<wxListBox*>(Dialog().FindWindow(DlgConfig::IdConnectionList));
    }
    wxChoice* Plugins()
    {
        return static_cast<wxChoice*>(Dialog().FindWindow(DlgConfig::IdPluginChoice));
    }
    wxWindow* Control(int id) { return Dialog().FindWindow(id); }
    void ChoosePlugin(const wxString& file)
    {
        // The exact-case lookup matters because file names differing only in case are different
        // plug-ins.
        Choose(&Dialog(), DlgConfig::IdPluginChoice, Plugins()->FindString(file, true));
    }

    // Presses OK inside the modal loop, answering the messages; the result.
    int PressOK(const std::vector<ExpectedMessage>& messages = {})
    {
        // The OK click runs inside the modal loop. StillOpen comes back when validation keeps the
        // dialog open.
        return RunModal<DlgConfig>(&Dialog(), [&](DlgConfig& dialog) {
            WithMessages(messages, [&] { Click(&dialog, DlgConfig::IdOK); });
        });
    }

    // The store file is named after the profile set in SetUp.
    std::string StoreFile() { return ReadWholeFile(m_settings.path() / "Connections.conf"); }

    TempDir m_settings;
    TempDir m_plugins;
    DlgConfig* m_dialog = nullptr;
};

TEST_F(ConnectionsDialogTest, OpensSortedWithTheFirstConnectionShown)
{
    ASSERT_EQ(List()->GetCount(), 2u);
    EXPECT_EQ(List()->GetString(0), "Alpha");
    EXPECT_EQ(List()->GetString(1), "beta");
    EXPECT_EQ(List()->GetSelection(), 0);
    EXPECT_EQ(Name()->GetValue(), "Alpha");
    EXPECT_EQ(Text(DlgConfig::IdDatabase)->GetValue(), "Alpha_db");
    EXPECT_EQ(Plugins()->GetStringSelection(), "Lodestore.so");
    EXPECT_EQ(Description()->GetValue(),
              "Use this plugin to connect to a single-user repository located on this computer");
    // Only files ending in .so are offered, sorted by name. readme.txt and the folder folder.so
    // are left out, while the broken library is listed.
    const wxArrayString offered = Plugins()->GetStrings();
    EXPECT_EQ(std::vector<wxString>(offered.begin(), offered.end()),
              (std::vector<wxString>{"Broken.so", "FakeStore.so", "Lodestore.so"}))
        << "plug-in files only, by name";
    const auto& connections = Dialog().Connections();
    // Alpha was built with tag 2, so its first colour is 60.
    EXPECT_EQ(connections[0].colors[0], 60) << "Alpha keeps its colours";
    EXPECT_EQ(connections[1].bitmaps[5], "1-5.png");
    // The globals keep their stored order until OK.
    EXPECT_EQ(g_ConnectionNames[0], "beta") << "the lists wait for OK";
}

TEST_F(ConnectionsDialogTest, TheInProcessPluginTakesNoServerAndNoTest)
{
    // Alpha's stored server is "Alpha.example.org", yet the single-user plug-in shows "Localhost"
    // with the field and Test disabled.
    EXPECT_EQ(Text(DlgConfig::IdServer)->GetValue(), "Localhost");
    EXPECT_FALSE(Text(DlgConfig::IdServer)->IsEnabled());
    EXPECT_FALSE(Control(DlgConfig::IdTest)->IsEnabled());

    ChoosePlugin("FakeStore.so");
    EXPECT_TRUE(Text(DlgConfig::IdServer)->IsEnabled());
    EXPECT_TRUE(Control(DlgConfig::IdTest)->IsEnabled());
    EXPECT_EQ(Description()->GetValue(), "Use this plugin to connect to a multi-user repository "
                                         "located on a remote Mysql database server");
    // Changing the plug-in updates the edited connection's single-user flag at once.
    EXPECT_FALSE(Dialog().Connections()[0].singleUser);

    ChoosePlugin("Lodestore.so");
    EXPECT_FALSE(Text(DlgConfig::IdServer)->IsEnabled());
    EXPECT_TRUE(Dialog().Connections()[0].singleUser);
}

TEST_F(ConnectionsDialogTest, ANameTakenByAnotherConnectionIsRefused)
{
    // ChangeValue sends no text event, so the edit is only noticed when the selection changes.
    Name()->ChangeValue("beta");
    Text(DlgConfig::IdDatabase)->ChangeValue("changed");
    // Moving to another row checks the edit. The taken name is refused and the edit is thrown
    // away.
    WithMessages({NameTaken}, [&] { Choose(&Dialog(), DlgConfig::IdConnectionList, 1); });
    EXPECT_EQ(List()->GetSelection(), 0) << "back on the connection being edited";
    EXPECT_EQ(Name()->GetValue(), "Alpha") << "its stored values shown again";
    EXPECT_EQ(Text(DlgConfig::IdDatabase)->GetValue(), "Alpha_db");

    Name()->ChangeValue("BETA");
    Choose(&Dialog(), DlgConfig::IdConnectionList, 1);
    // The edit is kept under the new name, and the list row is renamed before beta is shown.
    EXPECT_EQ(List()->GetString(0), "BETA") << "another letter case is another name";
    EXPECT_EQ(Name()->GetValue(), "beta");
}

TEST_F(ConnectionsDialogTest, NewStoresTheEditAndAddsADefaultConnection)
{
    // New first keeps the edit to the current connection.
    Text(DlgConfig::IdDatabase)->ChangeValue("edited");
    Click(&Dialog(), DlgConfig::IdNew);
    const auto& connections = Dialog().Connections();
    ASSERT_EQ(connections.size(), 3u);
    EXPECT_EQ(connections[0].database, "edited");
    EXPECT_EQ(List()->GetString(2), "New Conn.");
    EXPECT_EQ(List()->GetSelection(), 2);
    EXPECT_EQ(Name()->GetValue(), "New Conn.");
    EXPECT_EQ(Name()->GetStringSelection(), "New Conn.") << "ready to be typed over";
    // A new connection's colours repeat 221, 153, 20 by key index modulo 3.
    const int newColor[3] = {221, 153, 20};
    for (int k = 0; k < ColorKeyCount; ++k)
        EXPECT_EQ(connections[2].colors[k], newColor[k % 3]) << k;
    EXPECT_FALSE(connections[2].customColors);
    // Alpha's single-user plug-in is still shown, so the new connection is single-user too.
    EXPECT_TRUE(connections[2].singleUser) << "the plug-in shown applies to it";
}

TEST_F(ConnectionsDialogTest, DeletingTheSecondOfThreeShowsTheFirst)
{
    SetConnections({Connection("a", "FakeStore.so", 1), Connection("b", "FakeStore.so", 2),
                    Connection("c", "Lodestore.so", 3)});
    // Selects b, the second connection, before deleting it.
    Choose(&Dialog(), DlgConfig::IdConnectionList, 1);
    Click(&Dialog(), DlgConfig::IdDelete);
    const auto& connections = Dialog().Connections();
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(List()->GetSelection(), 0);
    EXPECT_EQ(Name()->GetValue(), "a");
    EXPECT_EQ(connections[1].name, "c");
    // c was built with tag 3, so colour 4 is 94. Its values move up with it to index 1.
    EXPECT_EQ(connections[1].colors[4], 94);
    EXPECT_EQ(connections[1].bitmaps[0], "3-0.png");
    EXPECT_TRUE(connections[1].singleUser);
}

TEST_F(ConnectionsDialogTest, DeletingTheLastConnectionEmptiesTheFields)
{
    SetConnections({Connection("only", "FakeStore.so", 1)});
    Click(&Dialog(), DlgConfig::IdDelete);
    EXPECT_TRUE(Dialog().Connections().empty());
    for (int id : {DlgConfig::IdDatabase, DlgConfig::IdServer}) {
        EXPECT_EQ(Text(id)->GetValue(), "");
        EXPECT_FALSE(Text(id)->IsEnabled());
    }
    EXPECT_EQ(Name()->GetValue(), "");
    EXPECT_FALSE(Name()->IsEnabled());
    EXPECT_FALSE(Plugins()->IsEnabled());
    EXPECT_FALSE(Control(DlgConfig::IdDelete)->IsEnabled());
    EXPECT_FALSE(Control(DlgConfig::IdTest)->IsEnabled());
    // With no connection left, OK shows Mandatory and the dialog stays open.
    EXPECT_EQ(PressOK({Mandatory}), StillOpen);
    EXPECT_EQ(g_ConnectionNames.size(), 1u) << "nothing applied";
}

TEST_F(ConnectionsDialogTest, TestCallsThePluginOnItsOwnWithTheTestAccount)
{
    Choose(&Dialog(), DlgConfig::IdConnectionList, 1);  // beta, FakeStore.so
    const std::string copy = (m_plugins.path() / "FakeStore.so").string();
    // dlopen on the path already loaded returns the same library, so the fake's state seen here is
    // the one Test uses. RTLD_NODELETE keeps that state alive.
    void* library = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(library, nullptr);
    FakeStore& fake = *reinterpret_cast<FakeStoreStateFn*>(dlsym(library, "FakeStoreState"))();
    // Clears what earlier calls recorded in the fake.
    fake = FakeStore{};
    // Kept to show that Test does not change the binding the login uses.
    TestConnectionFn* bound = store::TestConnection;

    Text(DlgConfig::IdDatabase)->ChangeValue("typed_db");
    Text(DlgConfig::IdServer)->ChangeValue("typed.example.org");
    WithMessages({{"YEAH :-))", "Testing", wxICON_NONE}},
                 [&] { Click(&Dialog(), DlgConfig::IdTest); });
    ASSERT_EQ(fake.tests.size(), 1u);
    // Test uses the values shown in the fields, not the stored ones.
    EXPECT_EQ(fake.tests[0].database, "typed_db") << "what the fields show";
    EXPECT_EQ(fake.tests[0].server, "typed.example.org");
    // Test logs in with a fixed test account for user and password, not with the connection's last
    // login.
    EXPECT_EQ(fake.tests[0].user, "quandrilpox");
    EXPECT_EQ(fake.tests[0].password, "quandrilpox");
    EXPECT_EQ(fake.tests[0].version, "1.0");
    EXPECT_TRUE(fake.tests[0].testOnly);
    EXPECT_FALSE(fake.tests[0].create);
    EXPECT_EQ(fake.tests[0].baseFolder, g_PluginFolder.utf8_string());

    // Makes the fake report failure, which shows its message under the Testing caption.
    fake.testResults = {0, 2};
    WithMessages({{"the fake could not connect", "Testing"}},
                 [&] { Click(&Dialog(), DlgConfig::IdTest); });
    EXPECT_EQ(store::TestConnection, bound) << "the login's binding is not touched";

    // With a field empty, Test stops at Mandatory before calling the plug-in, so the count stays
    // at 2.
    Text(DlgConfig::IdServer)->ChangeValue("");
    WithMessages({Mandatory}, [&] { Click(&Dialog(), DlgConfig::IdTest); });
    EXPECT_EQ(fake.tests.size(), 2u) << "nothing tested without every field";

    Text(DlgConfig::IdServer)->ChangeValue("server");
    // A library that cannot be loaded is reported as a missing plug-in.
    ChoosePlugin("Broken.so");
    WithMessages({{"Database plug-in not found", "Error while connecting to the database"}},
                 [&] { Click(&Dialog(), DlgConfig::IdTest); });
}

TEST_F(ConnectionsDialogTest, OKRewritesEveryConnectionUnderItsNewNumber)
{
    // A third connection stored earlier, now gone from the list.
    g_Config->Write("CON3_NAME", "gone");
    g_Config->Write("CON3_NOTESBITMAP", "gone.png");
    g_Config->Write("LAST_CONNECTION", "1");
    g_Config->Flush();
    // Index 0 is beta in the globals' stored order.
    g_LastConnection = 0;  // beta

    Name()->ChangeValue("Alpha renamed");
    ASSERT_EQ(PressOK(), 0);

    ASSERT_EQ(g_ConnectionNames.size(), 2u);
    EXPECT_EQ(g_ConnectionNames[0], "Alpha renamed");
    EXPECT_EQ(g_ConnectionNames[1], "beta");
    EXPECT_EQ(g_ConnectionCount, 2);
    // Sorting puts beta at index 1, and the last connection follows it there.
    EXPECT_EQ(g_LastConnection, 1) << "follows its connection";

    const std::string stored = StoreFile();
    // Connections are stored under new numbers in sorted order, with the plug-in as a bare file
    // name and LAST_CONNECTION 1-based.
    for (const char* line :
         {"NB_CONNECTIONS=2\n", "CON1_NAME=Alpha renamed\n", "CON1_DBTYPE=Lodestore.so\n",
          "CON1_DBNAME=Alpha_db\n", "CON1_ADRSRV=Localhost\n", "CON1_LASTLOGIN=Alpha_user\n",
          "CON1_LABELSCOLOR_RED=60\n", "CON1_DEFAULTBITMAP=2-5.png\n", "CON2_NAME=beta\n",
          "CON2_DBTYPE=FakeStore.so\n", "CON2_DEFAULTSYSTEMCOLORS_CUSTOMIZE=1\n",
          "CON2_LABELSCOLOR_RED=30\n", "LAST_CONNECTION=2\n"})
        EXPECT_NE(stored.find(line), std::string::npos) << line << stored;
    EXPECT_EQ(stored.find("CON3_"), std::string::npos) << "numbers no longer used are removed";
}

TEST_F(ConnectionsDialogTest, CancelKeepsNothing)
{
    const std::string before = StoreFile();
    // New, rename and Delete change only the dialog's own copy of the connections.
    Click(&Dialog(), DlgConfig::IdNew);
    Name()->ChangeValue("added");
    Click(&Dialog(), DlgConfig::IdDelete);
    EXPECT_EQ(RunModal<DlgConfig>(&Dialog(),
                                  [](DlgConfig& dialog) { Click(&dialog, wxID_CANCEL); }),
              wxID_CANCEL);
    // The store file is unchanged byte for byte.
    EXPECT_EQ(StoreFile(), before);
    EXPECT_EQ(g_ConnectionNames, (std::vector<wxString>{"beta", "Alpha"})) << "nor sorted";
    EXPECT_EQ(g_ConnectionCount, 2);
}

TEST_F(ConnectionsDialogTest, OKWantsEveryField)
{
    // An empty database field makes OK show Mandatory.
    Text(DlgConfig::IdDatabase)->ChangeValue("");
    EXPECT_EQ(PressOK({Mandatory}), StillOpen);
    Text(DlgConfig::IdDatabase)->ChangeValue("db");
    // A taken name is checked on OK as well as when the selection changes.
    Name()->ChangeValue("beta");
    EXPECT_EQ(PressOK({NameTaken}), StillOpen);
    // An empty name passes, so the name alone is not required for OK.
    Name()->ChangeValue("");
    EXPECT_EQ(PressOK(), 0) << "a name may be empty";
    EXPECT_EQ(g_ConnectionNames[0], "");
}

TEST_F(ConnectionsDialogTest, APictureShowsEveryControlOnTheDialogsWhite)
{
    // A picture of the whole dialog, which must match the dialog's size.
    const wxImage picture = Screenshot(&Dialog(), "connections");
    ASSERT_TRUE(picture.IsOk());
    const wxSize size = picture.GetSize();
    EXPECT_EQ(size, Dialog().GetSize());
    // The current connection paints in colours: the dialog's are white.
    const std::string white = "rgb(255, 255, 255)";
    // Pixels near two opposite corners belong to the dialog itself.
    EXPECT_EQ(ColourAt(picture, {1, 1}), white);
    EXPECT_EQ(ColourAt(picture, {size.x - 2, size.y - 2}), white);
    wxWindow* const fields[] = {List(), Name(), Plugins(), Description(),
                                Control(DlgConfig::IdDatabase), Control(DlgConfig::IdServer)};
    for (wxWindow* field : fields)
        EXPECT_TRUE(wxRect(size).Contains(RectInPicture(field, &Dialog()))) << field->GetName();
    const int buttons[] = {DlgConfig::IdNew, DlgConfig::IdDelete, DlgConfig::IdTest,
                           DlgConfig::IdOK, wxID_CANCEL};
    for (int id : buttons) {
        const wxRect button = RectInPicture(Control(id), &Dialog());
        EXPECT_TRUE(wxRect(size).Contains(button)) << "button " << id;
        // A point 4 pixels in from the button's left edge at half its height must not be the
        // dialog's white, showing the button was painted.
        EXPECT_NE(ColourAt(picture, {button.GetLeft() + 4, button.GetTop() + button.GetHeight() / 2}),
                  white)
            << "button " << id;
    }
}

}  // namespace
