/*
 * Checks how start-up reads the per-profile configuration store, fills in defaults and writes them
 * back, and how the global connection, file-type and clean-up lists come out. The fixture points
 * the user and machine-wide configuration folders at two temporary folders, sets the profile name
 * and plug-in folder, and clears every global. Each test writes store files with WriteWholeFile
 * and then calls Start, which clears the globals again and runs InitConfiguration as a new process
 * would. The globals are then checked, and EntriesOf parses what was written back to disk. Files
 * must be written before Start, because only Start reads them.
 */
#include <gtest/gtest.h>
#include <wx/config.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "shell/configuration.h"
#include "shell/globals.h"
#include "shell/platform/config_store.h"
#include "test_files.h"

namespace {

using Entries = std::map<std::string, std::string>;

// The key=value lines of a configuration file.
Entries EntriesOf(const std::filesystem::path& file)
{
    // A map keeps one value per key, the last one read, and sorts by key, so two stores compare
    // equal whatever their line order.
    Entries entries;
    std::istringstream lines(ReadWholeFile(file));
    for (std::string line; std::getline(lines, line);) {
        // The line is split at the first '=' only, so a value may itself contain '='. Lines with
        // no '=' at all are skipped.
        size_t equals = line.find('=');
        if (equals != std::string::npos)
            entries[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return entries;
}

// The stored lines of connection number with the given name, plug-in file
// and, when tag is not 0, custom colours: colour key j holds tag * 30 + j and
// image key j the file "<tag>-<j>.png".
std::string ConnectionLines(int number, const std::string& name, const std::string& plugin,
                            int tag = 0)
{
    // Stored keys number connections from 1, so number 2 gives "CON2_NAME", while the globals
    // index them from 0.
    std::string prefix = "CON" + std::to_string(number) + "_";
    // Server, database and login are derived from number so a test can tell which stored
    // connection ended up at which index: number 3 gives server3, db3 and user3.
    std::string lines = prefix + "NAME=" + name + "\n" + prefix + "DBTYPE=" + plugin + "\n" +
        prefix + "ADRSRV=server" + std::to_string(number) + "\n" + prefix + "DBNAME=db" +
        std::to_string(number) + "\n" + prefix + "LASTLOGIN=user" + std::to_string(number) + "\n";
    // With tag 0 no colour or image keys are stored, so reading must fall back to its defaults.
    if (tag == 0)
        return lines;
    // Odd tags store custom colours on and colour bitmap off, even tags the reverse: tag 3 gives
    // CUSTOMIZE=1 and COLOR_BITMAP=0.
    lines += prefix + "DEFAULTSYSTEMCOLORS_CUSTOMIZE=" + std::to_string(tag % 2) + "\n";
    lines += prefix + "COLOR_BITMAP=" + std::to_string((tag + 1) % 2) + "\n";
    // With tag 3, key 0 holds 90 and key 4 holds 94. Values from different tags stay distinct as
    // long as ColorKeyCount is below 30.
    for (int j = 0; j < ColorKeyCount; ++j)
        lines += prefix + g_ColorKeyNames[j] + "=" + std::to_string(tag * 30 + j) + "\n";
    // The image key names follow the colour key names in g_ColorKeyNames, starting at index
    // ColorKeyCount.
    for (int j = 0; j < BitmapKeyCount; ++j)
        lines += prefix + g_ColorKeyNames[ColorKeyCount + j] + "=" + std::to_string(tag) + "-" +
            std::to_string(j) + ".png\n";
    return lines;
}

class ConfigurationTest : public ::testing::Test {
protected:
    // Stored connections give only a plug-in file name, and the globals hold this folder plus that
    // name, as the expectations below spell out.
    static constexpr const char* PluginFolder = "/opt/velmora/lib/database/";

    void SetUp() override
    {
        // Both folders go to temporaries so no test touches the real user or machine-wide files.
        // TearDown undoes the override with empty strings.
        OverrideConfigFolders(PathText(m_user.path()), PathText(m_machine.path()));
        // UserFile and MachineFile default to "Test" to match this profile.
        g_ProfileName = "Test";
        g_PluginFolder = PluginFolder;
        // The globals outlive each test in the one process, so each test starts with them cleared.
        ResetState();
    }

    void TearDown() override
    {
        // The store is released before the folder override is cleared and the temporary folders
        // are removed.
        g_Config.reset();
        OverrideConfigFolders("", "");
    }

    // What the process holds before start-up reads the store.
    static void ResetState()
    {
        // Dropping the store makes InitConfiguration open it anew and reread the files on disk.
        g_Config.reset();
        for (auto* list :
             {&g_ConnectionNames, &g_ConnectionPlugins, &g_ConnectionServers,
              &g_ConnectionDatabases, &g_ConnectionLastLogins, &g_MimeTypes, &g_MimeApplications})
            list->clear();
        for (auto* list :
             {&g_ConnectionSingleUser, &g_ConnectionCustomColors, &g_ConnectionColorBitmap})
            list->clear();
        for (auto* list : ConnectionColorLists())
            list->clear();
        for (auto* list : ConnectionBitmapLists())
            list->clear();
        // The first-run test expects these exact zeros after a first run, so they must start at
        // zero.
        g_ConnectionCount = 0;
        g_LastConnection = 0;
        g_TmpFilesCleanupType = 0;
        g_TmpFilesCleanupLimits = {0, 0, 0};
    }

    // A fresh start: the store of g_ProfileName read as start-up reads it.
    bool Start()
    {
        ResetState();
        // False when InitConfiguration refuses the profile name, as the last test shows.
        return InitConfiguration();
    }

    std::filesystem::path UserFile(const std::string& profile = "Test") const
    {
        return m_user.path() / (profile + ".conf");
    }
    // The machine-wide file is always "Test.conf", so machine-wide tests must keep the default
    // profile.
    std::filesystem::path MachineFile() const { return m_machine.path() / "Test.conf"; }

    // Every per-connection list holds count entries.
    static void ExpectParallel(size_t count)
    {
        // All these lists are indexed together by connection number. A length mismatch would pair
        // values with the wrong connection after a read or a sort.
        for (auto* list : {&g_ConnectionNames, &g_ConnectionPlugins, &g_ConnectionServers,
                           &g_ConnectionDatabases, &g_ConnectionLastLogins})
            EXPECT_EQ(list->size(), count);
        for (auto* list :
             {&g_ConnectionSingleUser, &g_ConnectionCustomColors, &g_ConnectionColorBitmap})
            EXPECT_EQ(list->size(), count);
        for (auto* list : ConnectionColorLists())
            EXPECT_EQ(list->size(), count);
        for (auto* list : ConnectionBitmapLists())
            EXPECT_EQ(list->size(), count);
    }

    // The default connection with system colours, as the first run makes it.
    static void ExpectDefaultConnection()
    {
        // Lengths are checked first, so a wrong count is still reported. The ASSERT then stops
        // before [0] is read from an empty list.
        ExpectParallel(1);
        ASSERT_EQ(g_ConnectionCount, 1);
        EXPECT_EQ(g_ConnectionNames[0], "Default");
        EXPECT_EQ(g_ConnectionPlugins[0], wxString(PluginFolder) + "Lodestore.so");
        EXPECT_TRUE(g_ConnectionSingleUser[0]);
        EXPECT_EQ(g_ConnectionServers[0], "Localhost");
        EXPECT_EQ(g_ConnectionDatabases[0], "VelmoraDefault");
        EXPECT_EQ(g_ConnectionLastLogins[0], "Mhwarirw_Vdkm");
        EXPECT_FALSE(g_ConnectionCustomColors[0]);
        EXPECT_FALSE(g_ConnectionColorBitmap[0]);
        // A first run stores 255 in every colour key and an empty text in every image key.
        for (auto* list : ConnectionColorLists())
            EXPECT_EQ((*list)[0], 255);
        for (auto* list : ConnectionBitmapLists())
            EXPECT_EQ((*list)[0], "");
        EXPECT_TRUE(g_MimeTypes.empty());
        EXPECT_TRUE(g_MimeApplications.empty());
    }

    TempDir m_user;
    TempDir m_machine;
};

TEST_F(ConfigurationTest, FirstRunWritesEveryDefaultAndTheNextRunReadsThemBack)
{
    // No user file exists yet, so this is a first run.
    ASSERT_TRUE(Start());
    ExpectDefaultConnection();
    EXPECT_EQ(g_LastConnection, 0) << "the default connection is preselected";
    EXPECT_EQ(g_TmpFilesCleanupType, 0) << "no clean-up during the first run";
    EXPECT_EQ(g_TmpFilesCleanupLimits, (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(g_PluginPath, "");

    // The store holds the plug-in as a bare file name, while g_ConnectionPlugins holds
    // PluginFolder plus that name.
    Entries expected = {
        {"NB_CONNECTIONS", "1"},
        {"CON1_NAME", "Default"},
        {"CON1_DBTYPE", "Lodestore.so"},
        {"CON1_ADRSRV", "Localhost"},
        {"CON1_DBNAME", "VelmoraDefault"},
        {"CON1_LASTLOGIN", "Mhwarirw_Vdkm"},
        {"CON1_DEFAULTSYSTEMCOLORS_CUSTOMIZE", "0"},
        {"CON1_COLOR_BITMAP", "0"},
    };
    for (int j = 0; j < ColorKeyCount; ++j)
        expected[std::string("CON1_") + g_ColorKeyNames[j]] = "255";
    for (int j = 0; j < BitmapKeyCount; ++j)
        expected[std::string("CON1_") + g_ColorKeyNames[ColorKeyCount + j]] = "";
    // The 8 fixed keys plus one per colour and image key make 35, so ColorKeyCount +
    // BitmapKeyCount must be 27. Adding or dropping a key breaks this count.
    ASSERT_EQ(expected.size(), 35u);
    // The file is checked right after Start with no explicit Flush, so the first run's defaults
    // are already on disk.
    EXPECT_EQ(EntriesOf(UserFile()), expected) << "flushed at once, nothing more";

    ASSERT_TRUE(Start());
    ExpectDefaultConnection();
    // The first run wrote no LAST_CONNECTION, so the second run reads -1. The 0 after the first
    // run only preselects the new default.
    EXPECT_EQ(g_LastConnection, -1) << "no login has succeeded yet";
    // With no clean-up keys stored, reading gives type 2 and limits {0, 100, 30}, while a first
    // run left them at 0.
    EXPECT_EQ(g_TmpFilesCleanupType, 2);
    EXPECT_EQ(g_TmpFilesCleanupLimits, (std::array<int, 3>{0, 100, 30}));
    EXPECT_EQ(EntriesOf(UserFile()), expected) << "reading writes nothing";
}

TEST_F(ConfigurationTest, LastConnectionOutsideTheConnectionsPreselectsNone)
{
    const std::string connections = "NB_CONNECTIONS=3\n" + ConnectionLines(1, "a", "x.so") +
        ConnectionLines(2, "b", "x.so") + ConnectionLines(3, "c", "x.so");
    // The stored number is 1-based, so 1 to 3 become 0 to 2. Leading digits are parsed, and "2xyz"
    // and " 2" both give 1. Zero, 4, negatives, non-numbers, the empty text and a value too large
    // for int all give -1.
    const std::pair<const char*, int> cases[] = {
        {"1", 0},  {"3", 2},   {"2xyz", 1}, {" 2", 1}, {"0", -1},
        {"4", -1}, {"-1", -1}, {"abc", -1}, {"", -1},  {"99999999999999999999", -1},
    };
    for (const auto& [stored, expected] : cases) {
        WriteWholeFile(UserFile(), connections + "LAST_CONNECTION=" + stored + "\n");
        ASSERT_TRUE(Start());
        EXPECT_EQ(g_LastConnection, expected) << "LAST_CONNECTION=" << stored;
    }
    // The same three connections with no LAST_CONNECTION key.
    WriteWholeFile(UserFile(), connections);
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_LastConnection, -1) << "absent";
}

TEST_F(ConfigurationTest, ConnectionCountWithoutDigitsMeansNoConnections)
{
    // Each of these counts yields zero connections even though CON1 lines are stored.
    // LAST_CONNECTION=1 then points past the list and reads as -1.
    for (const char* stored : {"0", "abc", "-2", ""}) {
        WriteWholeFile(UserFile(),
                       std::string("NB_CONNECTIONS=") + stored + "\n" +
                           ConnectionLines(1, "a", "x.so") + "LAST_CONNECTION=1\n");
        ASSERT_TRUE(Start());
        EXPECT_EQ(g_ConnectionCount, 0) << stored;
        ExpectParallel(0);
        EXPECT_EQ(g_LastConnection, -1) << stored;
    }
}

TEST_F(ConfigurationTest, StoredCountsAreBoundedToWhatTheProgramCanShow)
{
    // 999 and 1000 are kept. Every larger count, including ones past the int range, is clamped to
    // 1000.
    const std::pair<const char*, int> cases[] = {
        {"999", 999},
        {"1000", 1000},
        {"1001", 1000},
        {"100000", 1000},
        {"2147483647", 1000},
        {"99999999999999999999", 1000},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        const std::string count = stored;
        // The same count is given for connections and file types. Only connection 1 and file type
        // 0 are stored, so every other entry must be filled from defaults.
        WriteWholeFile(UserFile(), "NB_CONNECTIONS=" + count + "\nNB_MIMETYPES=" + count + "\n" +
                                       ConnectionLines(1, "first", "Lodestore.so") +
                                       "MIMETYPE0=pdf\nMIMEAPPLICATION0=/usr/bin/evince\n"
                                       "LAST_CONNECTION=1000\n");
        ASSERT_TRUE(Start());
        EXPECT_EQ(g_ConnectionCount, expected);
        ExpectParallel(expected);
        EXPECT_EQ(g_ConnectionNames.front(), "first");
        // Connections the store lacks get the first-run default name.
        EXPECT_EQ(g_ConnectionNames.back(), "Default") << "a connection the store lacks";
        // LAST_CONNECTION=1000 is in range only when the count reaches 1000, giving index 999.
        // With a count of 999 it falls outside and gives -1.
        EXPECT_EQ(g_LastConnection, expected == 1000 ? 999 : -1);
        EXPECT_EQ(g_MimeTypes.size(), static_cast<size_t>(expected));
        EXPECT_EQ(g_MimeApplications.size(), static_cast<size_t>(expected));
        EXPECT_EQ(g_MimeTypes.front(), "pdf");
    }
}

TEST_F(ConfigurationTest, CleanupSettings)
{
    struct Case {
        const char* stored;
        int type;
        std::array<int, 3> limits;
    };
    // The stored limit goes into the slot numbered by the type, and the other slots are 0: type 1
    // with limit 500 gives {0, 500, 0}. Type 1 with no limit uses 100. Types outside 0 to 2, or
    // not numeric, fall back to type 2 and {0, 100, 30}, ignoring any stored limit.
    const Case cases[] = {
        {"", 2, {0, 100, 30}},
        {"TmpFilesCleanupType=1\nTmpFilesCleanupLimit=500\n", 1, {0, 500, 0}},
        {"TmpFilesCleanupType=2\nTmpFilesCleanupLimit=7\n", 2, {0, 0, 7}},
        {"TmpFilesCleanupType=0\nTmpFilesCleanupLimit=9\n", 0, {9, 0, 0}},
        {"TmpFilesCleanupType=1\n", 1, {0, 100, 0}},
        {"TmpFilesCleanupType=5\nTmpFilesCleanupLimit=9\n", 2, {0, 100, 30}},
        {"TmpFilesCleanupType=-1\nTmpFilesCleanupLimit=9\n", 2, {0, 100, 30}},
        {"TmpFilesCleanupType=many\n", 2, {0, 100, 30}},
    };
    for (const Case& c : cases) {
        // NB_CONNECTIONS=0 keeps connections out of the way, so only the clean-up keys vary from
        // case to case.
        WriteWholeFile(UserFile(), std::string("NB_CONNECTIONS=0\n") + c.stored);
        ASSERT_TRUE(Start());
        EXPECT_EQ(g_TmpFilesCleanupType, c.type) << c.stored;
        EXPECT_EQ(g_TmpFilesCleanupLimits, c.limits) << c.stored;
    }
}

TEST_F(ConfigurationTest, ColoursAndImagesPerConnection)
{
    // The final 1 makes setenv overwrite any earlier value. The variable stays set for the rest of
    // the process.
    setenv("VELMORA_TEST_PICTURES", "/home/pictures", 1);
    // Image paths may refer to environment variables.
    std::string custom = ConnectionLines(1, "custom", "Lodestore.so", 3);
    // Images 4 and 5 of connection 1 are rewritten to use the $NAME and ${NAME} forms. Both forms
    // must expand when read.
    for (auto [from, to] : {std::pair{"=3-4.png", "=$VELMORA_TEST_PICTURES/notes.png"},
                            std::pair{"=3-5.png", "=${VELMORA_TEST_PICTURES}/back.png"}})
        custom.replace(custom.find(from), std::strlen(from), to);
    // Connection 2 carries three background-colour keys and a header image key besides its plain
    // lines. Connection 3 has no colour keys, and connection 4 has only a plug-in file.
    WriteWholeFile(UserFile(),
                   "NB_CONNECTIONS=4\n" + custom + ConnectionLines(2, "legacy", "Farstore.so") +
                       "CON2_BACKGROUNDCOLOUR_RED=10\nCON2_BACKGROUNDCOLOUR_GREEN=20\n"
                       "CON2_BACKGROUNDCOLOUR_BLUE=30\nCON2_HEADERBITMAP=ignored.png\n" +
                       ConnectionLines(3, "plain", "lodestore.so") +
                       "CON4_DBTYPE=LodestoreTest.so\n");
    ASSERT_TRUE(Start());
    ExpectParallel(4);
    auto colors = ConnectionColorLists();
    auto bitmaps = ConnectionBitmapLists();

    EXPECT_TRUE(g_ConnectionCustomColors[0]);
    EXPECT_FALSE(g_ConnectionColorBitmap[0]);
    for (int j = 0; j < ColorKeyCount; ++j)
        EXPECT_EQ((*colors[j])[0], 90 + j) << g_ColorKeyNames[j];
    // Images without a variable are read exactly as stored, with no folder added.
    EXPECT_EQ(g_HeaderBitmaps[0], "3-0.png");
    EXPECT_EQ(g_AssociationsBitmaps[0], "3-3.png");
    EXPECT_EQ(g_NotesBitmaps[0], "/home/pictures/notes.png");
    EXPECT_EQ(g_DefaultBitmaps[0], "/home/pictures/back.png");

    EXPECT_FALSE(g_ConnectionCustomColors[1]);
    EXPECT_FALSE(g_ConnectionColorBitmap[1]);
    for (int j = 0; j < ColorKeyCount; ++j)
        EXPECT_EQ((*colors[j])[1], (j % 3 + 1) * 10) << g_ColorKeyNames[j];
    for (auto* list : bitmaps)
        EXPECT_EQ((*list)[1], "");

    EXPECT_FALSE(g_ConnectionCustomColors[2]);
    for (int j = 0; j < ColorKeyCount; ++j)
        EXPECT_EQ((*colors[j])[2], 255);

    // Single-user follows the plug-in file name. The lowercase name of connection 3 does not
    // count, while connection 4's file does.
    EXPECT_EQ(g_ConnectionSingleUser, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(g_ConnectionPlugins[1], wxString(PluginFolder) + "Farstore.so");
    // The texts a stored connection lacks read as the first run writes them.
    EXPECT_EQ(g_ConnectionNames[3], "Default");
    EXPECT_EQ(g_ConnectionDatabases[3], "VelmoraDefault");
    EXPECT_EQ(g_ConnectionPlugins[3], wxString(PluginFolder) + "LodestoreTest.so");
}

TEST_F(ConfigurationTest, FileTypesAreReadInStoredOrderAndWrittenBack)
{
    // MIMETYPE2 lies beyond the stored count of 2, so it must not be read.
    WriteWholeFile(UserFile(),
                   "NB_CONNECTIONS=0\nNB_MIMETYPES=2\nMIMETYPE0=pdf\n"
                   "MIMEAPPLICATION0=/usr/bin/evince\nMIMETYPE1=doc\n"
                   "MIMEAPPLICATION1=/usr/bin/lowriter\nMIMETYPE2=stale\n");
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_MimeTypes, (std::vector<wxString>{"pdf", "doc"}));
    EXPECT_EQ(g_MimeApplications, (std::vector<wxString>{"/usr/bin/evince", "/usr/bin/lowriter"}));

    // SaveFileTypes is called with g_Config released, and the next Start rereads what it wrote.
    g_Config.reset();
    g_MimeTypes = {"odt", "png", "txt"};
    g_MimeApplications = {"/usr/bin/lowriter", "/usr/bin/eog", "/usr/bin/gedit"};
    SaveFileTypes();
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_MimeTypes, (std::vector<wxString>{"odt", "png", "txt"}));
    EXPECT_EQ(g_MimeApplications[1], "/usr/bin/eog");
    // The count is rewritten from 2 to 3 along with the entries.
    EXPECT_EQ(EntriesOf(UserFile())["NB_MIMETYPES"], "3");
}

TEST_F(ConfigurationTest, SortingKeepsEveryValueWithItsConnection)
{
    // Names are stored out of order and two of them differ only in letter case.
    WriteWholeFile(UserFile(),
                   "NB_CONNECTIONS=3\n" + ConnectionLines(1, "beta", "Farstore.so", 1) +
                       ConnectionLines(2, "Alpha", "Lodestore.so", 2) +
                       ConnectionLines(3, "alpha", "Other.so", 3));
    ASSERT_TRUE(Start());
    SortConnections();
    ExpectParallel(3);
    EXPECT_EQ(g_ConnectionNames, (std::vector<wxString>{"Alpha", "alpha", "beta"}));
    // The tag of the connection expected at each sorted position: beta, stored first, ends up
    // last.
    const int tags[] = {2, 3, 1};
    auto colors = ConnectionColorLists();
    auto bitmaps = ConnectionBitmapLists();
    for (int at = 0; at < 3; ++at) {
        const int tag = tags[at];
        const std::string number = std::to_string(tag);
        EXPECT_EQ(g_ConnectionServers[at], "server" + number);
        EXPECT_EQ(g_ConnectionDatabases[at], "db" + number);
        EXPECT_EQ(g_ConnectionLastLogins[at], "user" + number);
        // Only tag 2 uses the plug-in file that reads as single-user.
        EXPECT_EQ(g_ConnectionSingleUser[at], tag == 2);
        EXPECT_EQ(g_ConnectionCustomColors[at], tag % 2 == 1);
        EXPECT_EQ(g_ConnectionColorBitmap[at], tag % 2 == 0);
        for (int j = 0; j < ColorKeyCount; ++j)
            EXPECT_EQ((*colors[j])[at], tag * 30 + j)
                << "connection " << tag << ' ' << g_ColorKeyNames[j];
        for (int j = 0; j < BitmapKeyCount; ++j)
            EXPECT_EQ((*bitmaps[j])[at], number + "-" + std::to_string(j) + ".png");
    }
    // beta's plug-in path moves with it to index 2.
    EXPECT_EQ(g_ConnectionPlugins[2], wxString(PluginFolder) + "Farstore.so");
}

TEST_F(ConfigurationTest, MachineWideValuesAreReadButNeverWrittenBack)
{
    const std::string machine = "NB_CONNECTIONS=1\n" +
        ConnectionLines(1, "Company", "Lodestore.so") +
        "TmpFilesCleanupType=1\nTmpFilesCleanupLimit=250\n";
    WriteWholeFile(MachineFile(), machine);
    // The user file overrides a single key of the machine-wide connection.
    WriteWholeFile(UserFile(), "CON1_NAME=Mine\n");
    ASSERT_TRUE(Start());
    // The count comes from the machine-wide file, so start-up treats this as an existing store.
    ASSERT_EQ(g_ConnectionCount, 1) << "not a first run";
    EXPECT_EQ(g_ConnectionNames[0], "Mine") << "the user's own value comes first";
    EXPECT_EQ(g_ConnectionDatabases[0], "db1");
    EXPECT_EQ(g_TmpFilesCleanupType, 1);
    EXPECT_EQ(g_TmpFilesCleanupLimits[1], 250);

    // Written straight through the store and flushed, then the store is released before
    // SaveFileTypes writes.
    g_Config->Write("LAST_CONNECTION", "1");
    g_Config->Flush();
    g_Config.reset();
    g_MimeTypes = {"pdf"};
    g_MimeApplications = {"/usr/bin/evince"};
    SaveFileTypes();

    // The machine-wide file is byte-for-byte unchanged after both writes.
    EXPECT_EQ(ReadWholeFile(MachineFile()), machine);
    Entries user = EntriesOf(UserFile());
    EXPECT_EQ(user["CON1_NAME"], "Mine");
    EXPECT_EQ(user["LAST_CONNECTION"], "1");
    EXPECT_EQ(user["MIMETYPE0"], "pdf");
    // Values read from the machine-wide file must not appear in the user file after either write.
    for (const char* key : {"NB_CONNECTIONS", "CON1_DBNAME", "TmpFilesCleanupType"})
        EXPECT_EQ(user.count(key), 0u) << key << " was copied from the machine-wide file";

    ASSERT_TRUE(Start());
    // The user file's LAST_CONNECTION=1 gives index 0, while the database still comes from the
    // machine-wide file.
    EXPECT_EQ(g_LastConnection, 0);
    EXPECT_EQ(g_ConnectionDatabases[0], "db1");
}

TEST_F(ConfigurationTest, TwoProfilesStayApart)
{
    // Each profile reads and writes its own file, named after the profile.
    g_ProfileName = "Work";
    ASSERT_TRUE(Start());
    g_Config->Write("CON1_NAME", "Office");
    g_Config->Flush();

    g_ProfileName = "Home";
    ASSERT_TRUE(Start());
    // Home is a first run of its own and does not see Work's "Office".
    EXPECT_EQ(g_ConnectionNames[0], "Default");
    g_Config->Write("CON1_NAME", "Family");
    g_Config->Flush();

    g_ProfileName = "Work";
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_ConnectionNames[0], "Office");
    EXPECT_EQ(EntriesOf(UserFile("Home"))["CON1_NAME"], "Family");
}

TEST_F(ConfigurationTest, ProfileNamesThatLeaveTheirFolderAreRefused)
{
    // Names with a slash, or ".." anywhere (even inside "x..y"), are refused. Start returns false
    // and leaves no store open.
    for (const char* name : {"a/b", "..", "../evil", "x..y", "/etc/passwd"}) {
        g_ProfileName = name;
        EXPECT_FALSE(Start()) << name;
        EXPECT_FALSE(g_Config) << name;
    }
    // A refused name creates nothing in the user folder or in its parent.
    EXPECT_TRUE(std::filesystem::is_empty(m_user.path()));
    EXPECT_FALSE(std::filesystem::exists(m_user.path().parent_path() / "evil.conf"));

    // Dots on their own and spaces are accepted, and each such name gets its own file.
    for (const char* name : {"VELMORA", "my.profile", "Work 2"}) {
        g_ProfileName = name;
        EXPECT_TRUE(Start()) << name;
        EXPECT_TRUE(std::filesystem::exists(UserFile(name))) << name;
    }
}

}  // namespace
