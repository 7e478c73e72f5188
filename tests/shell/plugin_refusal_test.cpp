// A plug-in that cannot serve ends the program with exit code 1 after a
// message box.
#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/msgdlg.h>

#include <cstdlib>
#include <optional>

#include "dialog_testing.h"
#include "shell/globals.h"
#include "shell/platform/config_store.h"
#include "shell/platform/process.h"
#include "shell/plugin_binding.h"
#include "test_files.h"

namespace {

struct ProcessEnded {
    int code;
};

[[noreturn]] void ThrowProcessEnded(int code) { throw ProcessEnded{code}; }

// The message box of a refused plug-in, answered with OK.
ExpectedMessage Refusal(const wxString& text)
{
    return {text, "Error while connecting to the database"};
}

class PluginRefusalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteWholeFile(m_folder.path() / "NotALibrary.so", "just text\n");
        g_PluginFolder = PathText(m_folder.path()) + "/";
        SetProcessEndHandler(ThrowProcessEnded);
    }
    void TearDown() override
    {
        SetProcessEndHandler(nullptr);
        UnloadDatabasePlugin();
        ClearStoreExports();
    }

    // The exit code LoadDatabasePlugin ended the process with, -1 if it
    // returned.
    static int EndCodeOfBinding()
    {
        try {
            LoadDatabasePlugin();
        } catch (const ProcessEnded& ended) {
            return ended.code;
        }
        return -1;
    }

    TempDir m_folder;
};

TEST_F(PluginRefusalTest, PluginsThatCannotBeLoadedEndTheProgram)
{
    const wxString paths[] = {
        g_PluginFolder + "NotALibrary.so", g_PluginFolder + "Missing.so",
        g_PluginFolder + "NotALibrary",  // the name is taken as it stands
        wxString(FAKE_PLUGIN_DIR) + "/FakeComplete.so",  // outside the plug-in folder
    };
    for (const wxString& path : paths) {
        g_PluginPath = path;
        int code = 0;
        WithMessages({Refusal("Database plug-in not found")}, [&] { code = EndCodeOfBinding(); });
        EXPECT_EQ(code, 1) << path;
        EXPECT_FALSE(IsDatabasePluginLoaded()) << path;
    }
}

TEST_F(PluginRefusalTest, APluginLackingExportsIsRefusedWithTheirNames)
{
    g_PluginFolder = wxString(FAKE_PLUGIN_DIR) + "/";
    g_PluginPath = g_PluginFolder + "FakePartial.so";
    int code = 0;
    WithMessages({Refusal("The database plug-in \"" + g_PluginPath +
                          "\" lacks these functions: GetNode, lock_document, UpgradeDb")},
                 [&] { code = EndCodeOfBinding(); });
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(IsDatabasePluginLoaded());
    EXPECT_EQ(store::Login, nullptr) << "nothing stays half bound";
}

TEST_F(PluginRefusalTest, TheProcessReallyEndsWithCodeOneAndTheSettingsAreKept)
{
    // The death test's child runs this test again from its start; it finds
    // the parent's configuration folder in the environment it inherits.
    constexpr const char* SharedFolder = "VELMORA_TEST_END_CONFIG";
    std::optional<TempDir> ownFolder;
    std::filesystem::path folder;
    if (const char* inherited = std::getenv(SharedFolder)) {
        folder = inherited;
    } else {
        ownFolder.emplace();
        folder = ownFolder->path();
        setenv(SharedFolder, folder.c_str(), 1);
    }
    OverrideConfigFolders(folder.c_str(), (folder / "machine").c_str());
    g_PluginPath = g_PluginFolder + "NotALibrary.so";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetProcessEndHandler(nullptr);
            g_Config = OpenConfigStore("Ending");
            g_Config->Write("LAST_CONNECTION", "1");
            WithMessages({Refusal("Database plug-in not found")}, [] { LoadDatabasePlugin(); });
        },
        ::testing::ExitedWithCode(1), "");
    unsetenv(SharedFolder);
    OverrideConfigFolders("", "");
    EXPECT_NE(ReadWholeFile(folder / "Ending.conf").find("LAST_CONNECTION=1"), std::string::npos)
        << "the settings written before the end were flushed";
}

}  // namespace
