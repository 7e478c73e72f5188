#include <gtest/gtest.h>

#include <filesystem>

#include "shell/globals.h"
#include "shell/platform/folders.h"
#include "test_files.h"

namespace {

class FoldersTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        OverrideExecutablePath("");
        OverrideHomeFolder("");
    }
};

TEST_F(FoldersTest, TheRootIsTheParentOfTheProgramsFolder)
{
    OverrideExecutablePath("/opt/velmora/bin/velmora");
    OverrideHomeFolder("/home/ada");
    EXPECT_EQ(InstallationRoot(), "/opt/velmora/");
    ComputeFolders();
    EXPECT_EQ(g_RootFolder, "/opt/velmora/");
    EXPECT_EQ(g_PluginFolder, "/opt/velmora/lib/database/");
    EXPECT_EQ(g_BitmapsFolder, "/opt/velmora/bitmaps/");
    EXPECT_EQ(g_LocaleFolder, "/opt/velmora/bin/locale");
    EXPECT_EQ(g_DocsFolder, "/home/ada/velmora.docs");
}

TEST_F(FoldersTest, NoRootWithoutTheProgramsOwnPlace)
{
    // A relative place would make the working directory choose the plug-in.
    OverrideExecutablePath("bin/velmora");
    EXPECT_EQ(InstallationRoot(), "");
}

TEST_F(FoldersTest, TheRealProgramIsFoundThroughTheKernel)
{
    // This test program, where the build put it.
    const std::filesystem::path self = std::filesystem::canonical(VELMORA_SHELL_TEST_PROGRAM);
    ASSERT_EQ(self.filename(), "shell_test");
    EXPECT_EQ(ExecutablePath(), self.string());
    EXPECT_EQ(InstallationRoot(), self.parent_path().parent_path().string() + "/");
}

}  // namespace

namespace {

std::filesystem::perms PermissionsOf(const std::filesystem::path& folder)
{
    return std::filesystem::status(folder).permissions() & std::filesystem::perms::all;
}

TEST(PrivateFolders, AreMadeForTheUserAlone)
{
    TempDir home;
    const auto docs = home.path() / "velmora.docs";
    ASSERT_TRUE(MakePrivateFolder(PathText(docs / "datafiles")));
    EXPECT_EQ(PermissionsOf(docs), std::filesystem::perms::owner_all);
    EXPECT_EQ(PermissionsOf(docs / "datafiles"), std::filesystem::perms::owner_all);

    // A folder that exists keeps its permissions.
    std::filesystem::permissions(docs, std::filesystem::perms::owner_all |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
    EXPECT_TRUE(MakePrivateFolder(PathText(docs)));
    EXPECT_NE(PermissionsOf(docs), std::filesystem::perms::owner_all);

    WriteWholeFile(home.path() / "file", "x");
    EXPECT_FALSE(MakePrivateFolder(PathText(home.path() / "file" / "below")));
}

}  // namespace
