/*
 * Tests how the database plug-in's exports are bound to the store:: function pointers and which
 * plug-in files may be opened at all. Open sets g_PluginFolder before calling OpenPluginLibrary,
 * because opening checks each path against that folder. BindStoreExports fills every pointer
 * listed in LODESTORE_BOUND_EXPORTS and returns the names it could not find. LoadDatabasePlugin
 * and UnloadDatabasePlugin do the same through g_PluginFolder and g_PluginPath. The fixture clears
 * the pointers before and after each test, so a binding made in one test never makes a lookup in
 * the next look successful.
 */
#include <gtest/gtest.h>
#include <wx/dynlib.h>

#include <string>
#include <vector>

#include "shell/globals.h"
#include "shell/plugin_binding.h"
#include "test_files.h"

namespace {

// The trailing slash lets a bare file name be appended directly, as Open and the path cases below
// do.
const wxString FakeFolder = wxString(FAKE_PLUGIN_DIR) + "/";
const wxString LodestoreFolder = wxString(LODESTORE_PLUGIN_DIR) + "/";

// The text a stand-in plug-in's symbol holds: its own name.
const char* SymbolText(const void* pointer) { return static_cast<const char*>(pointer); }

class PluginBindingTest : public ::testing::Test {
protected:
    // Starting from null pointers means any non-null pointer a test sees was set by that test's
    // own binding.
    void SetUp() override { ClearStoreExports(); }
    void TearDown() override
    {
        // Unloading comes before clearing, so both the loaded state and every pointer end empty
        // for the next test.
        UnloadDatabasePlugin();
        ClearStoreExports();
    }

    // The library of the plug-in folder with that file name.
    static void* Open(const wxString& folder, const wxString& file)
    {
        // OpenPluginLibrary refuses paths outside g_PluginFolder, so the folder must be set before
        // the open.
        g_PluginFolder = folder;
        wxString error;
        void* library = OpenPluginLibrary(folder + file, &error);
        // EXPECT is used rather than ASSERT because fatal assertions need a void function; callers
        // repeat the check with ASSERT.
        EXPECT_NE(library, nullptr) << error;
        return library;
    }
};

TEST_F(PluginBindingTest, EveryPointerIsBoundToTheExportOfItsName)
{
    void* library = Open(FakeFolder, "FakeComplete.so");
    ASSERT_NE(library, nullptr);
    // An empty list means every bound export was found in the library.
    EXPECT_EQ(BindStoreExports(library), std::vector<std::string>{});
    int bound = 0;
// Each export of FakeComplete.so holds its own name as text, so reading through the pointer shows
// which symbol it was bound to.
#define EXPECT_BOUND(name)                                                                         \
    EXPECT_STREQ(SymbolText(reinterpret_cast<const void*>(store::name)), #name);                   \
    ++bound;
    // The list macro expands the check once per bound export, and bound counts the expansions.
    LODESTORE_BOUND_EXPORTS(EXPECT_BOUND)
#undef EXPECT_BOUND
    EXPECT_EQ(bound, 69);
    // BoundExportNames follows the lookup order of the list, from TestConnection first to
    // UpgradeDb last.
    EXPECT_EQ(BoundExportNames().size(), 69u);
    EXPECT_EQ(BoundExportNames().front(), "TestConnection");
    EXPECT_EQ(BoundExportNames().back(), "UpgradeDb");
}

TEST_F(PluginBindingTest, MissingExportsAreNamedInLookupOrder)
{
    void* library = Open(FakeFolder, "FakePartial.so");
    ASSERT_NE(library, nullptr);
    // Missing names come back in lookup order, and lock_document falls between GetNode and
    // UpgradeDb.
    EXPECT_EQ(BindStoreExports(library),
              (std::vector<std::string>{"GetNode", "lock_document", "UpgradeDb"}));
    // Binding keeps going past a missing export: missing pointers stay null while the found ones
    // below are set.
    EXPECT_EQ(store::GetNode, nullptr);
    EXPECT_EQ(store::UpgradeDb, nullptr);
    // The stand-in has no optional export, and that is no fault.
    EXPECT_EQ(store::WasDiskFull, nullptr);
    EXPECT_STREQ(SymbolText(reinterpret_cast<const void*>(store::Login)), "Login");
    EXPECT_STREQ(SymbolText(reinterpret_cast<const void*>(store::Mysql_Real_Escape)),
                 "Mysql_Real_Escape");
}

// Lodestore.so must export every name the program binds.
TEST_F(PluginBindingTest, TheRealPluginExportsEveryBoundName)
{
    void* library = Open(LodestoreFolder, "Lodestore.so");
    ASSERT_NE(library, nullptr);
    // Runs the binding against the real library and collects any names it lacks.
    std::vector<std::string> missing = BindStoreExports(library);
    std::string names;
    for (const std::string& name : missing)
        names += " " + name;
    // Joining the names with leading spaces lets the failure message list every missing export.
    EXPECT_TRUE(missing.empty()) << missing.size() << " exports missing:" << names;
// Optional exports are checked too, so the real plug-in must carry them even though their absence
// is no binding failure.
#define EXPECT_SET(name) EXPECT_NE(store::name, nullptr) << #name;
    LODESTORE_BOUND_EXPORTS(EXPECT_SET)
    LODESTORE_OPTIONAL_EXPORTS(EXPECT_SET)
#undef EXPECT_SET
}

TEST_F(PluginBindingTest, LoadingBindsAndUnloadingKeepsTheCodeMapped)
{
    // LoadDatabasePlugin reads both the folder and the full path from these globals.
    g_PluginFolder = FakeFolder;
    g_PluginPath = FakeFolder + "FakeComplete.so";
    LoadDatabasePlugin();
    ASSERT_TRUE(IsDatabasePluginLoaded());
    ASSERT_NE(store::KeepAlive, nullptr);

    // The loaded flag and g_PluginLibrary are cleared, yet KeepAlive is read afterwards, which
    // works only because the library stays mapped.
    UnloadDatabasePlugin();
    EXPECT_FALSE(IsDatabasePluginLoaded());
    EXPECT_FALSE(g_PluginLibrary);
    // Never really unloaded: what a pointer reaches is still there.
    EXPECT_STREQ(SymbolText(reinterpret_cast<const void*>(store::KeepAlive)), "KeepAlive");

    // A further attempt binds again.
    LoadDatabasePlugin();
    EXPECT_TRUE(IsDatabasePluginLoaded());
    EXPECT_STREQ(SymbolText(reinterpret_cast<const void*>(store::UpgradeDb)), "UpgradeDb");
}

TEST_F(PluginBindingTest, OnlyBareFileNamesOfThePluginFolder)
{
    // An absolute folder ending in a slash, as PluginFileName expects.
    const wxString folder = "/opt/velmora/lib/database/";
    // Only a name with no slash directly inside the folder is returned, with or without an
    // extension; subfolders, "..", ".", an empty name, other folders and a merely similar prefix
    // all give "".
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/velmora/lib/database/Lodestore.so", "Lodestore.so"},
        {"/opt/velmora/lib/database/Farstore", "Farstore"},
        {"/opt/velmora/lib/database/sub/Lodestore.so", ""},
        {"/opt/velmora/lib/database/../Lodestore.so", ""},
        {"/opt/velmora/lib/database/..", ""},
        {"/opt/velmora/lib/database/.", ""},
        {"/opt/velmora/lib/database/", ""},
        {"/usr/lib/Lodestore.so", ""},
        {"Lodestore.so", ""},
        {"/opt/velmora/lib/databaseX/Lodestore.so", ""},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(PluginFileName(path, folder), expected) << path;
    // Even a matching path is refused when the folder is relative.
    EXPECT_EQ(PluginFileName("lib/database/Lodestore.so", "lib/database/"), "")
        << "a relative folder would follow the working directory";
    // An empty folder accepts nothing.
    EXPECT_EQ(PluginFileName("/Lodestore.so", ""), "");
}

TEST_F(PluginBindingTest, OpeningRefusesWhatIsNoPluginOfTheFolder)
{
    TempDir folder;
    // A text file with a library's extension, so the open itself has to fail.
    WriteWholeFile(folder.path() / "NotALibrary.so", "just text\n");
    g_PluginFolder = PathText(folder.path()) + "/";
    const wxString outside = FakeFolder + "FakeComplete.so";
    // Covers a file that is no library, a missing file, a real library in another folder, and a
    // "../" path leaving the folder; each must give null and an error text.
    for (const wxString& path : {g_PluginFolder + "NotALibrary.so", g_PluginFolder + "Missing.so",
                                 outside, g_PluginFolder + "../" + outside.AfterLast('/')}) {
        wxString error;
        EXPECT_EQ(OpenPluginLibrary(path, &error), nullptr) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
}

}  // namespace
