/*
 * Checks how the program places itself and its folders: the installation root is the parent of the
 * folder holding the executable, and ComputeFolders derives the plug-in, bitmap, locale and docs
 * folders from that root and the home folder. The fixture's overrides stand in for the executable
 * path and the home folder, and TearDown hands both an empty path after each fixture test. The
 * kernel test reads the real program's path with no override set. Further tests cover where a
 * folder chooser opens and how private folders are made.
 */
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
    // From /opt/velmora/bin/velmora the root is two levels up, /opt/velmora/, and it ends with a
    // slash.
    OverrideExecutablePath("/opt/velmora/bin/velmora");
    OverrideHomeFolder("/home/ada");
    EXPECT_EQ(InstallationRoot(), "/opt/velmora/");
    ComputeFolders();
    EXPECT_EQ(g_RootFolder, "/opt/velmora/");
    EXPECT_EQ(g_PluginFolder, "/opt/velmora/lib/database/");
    EXPECT_EQ(g_BitmapsFolder, "/opt/velmora/bitmaps/");
    // The locale folder sits beside the executable, in bin, and unlike the other folders it has no
    // trailing slash.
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
    // The build's path is made canonical above so that links in it do not break the comparison
    // with the path the kernel reports.
    ASSERT_EQ(self.filename(), "shell_test");
    EXPECT_EQ(ExecutablePath(), self.string());
    EXPECT_EQ(InstallationRoot(), self.parent_path().parent_path().string() + "/");
}

}  // namespace

namespace {

std::filesystem::perms PermissionsOf(const std::filesystem::path& folder)
{
    // Masking with perms::all keeps the nine rwx bits and drops the set-user-ID, set-group-ID and
    // sticky bits.
    return std::filesystem::status(folder).permissions() & std::filesystem::perms::all;
}

// A chooser opens where the user last chose, else on the folder given for
// the first time, else at home; never in the program's own folders.
TEST_F(FoldersTest, AChooserStartsOutsideTheInstallation)
{
    TempDir place;
    const auto root = place.path() / "velmora";
    const auto chosen = place.path() / "papers";
    const auto first = place.path() / "first";
    for (const auto& folder : {root / "bin", root / "bitmaps", chosen, first})
        std::filesystem::create_directories(folder);
    OverrideExecutablePath(PathText(root / "bin" / "velmora"));
    OverrideHomeFolder("/home/ada");
    const wxString none;
    const struct {
        wxString last, first, start;
    } cases[] = {
        {PathText(chosen), PathText(first), PathText(chosen)},
        {none, PathText(first), PathText(first)},
        {none, none, "/home/ada"},
        {".", none, "/home/ada"},
        {"papers", PathText(first), PathText(first)},
        {PathText(place.path() / "gone"), none, "/home/ada"},
        {PathText(root / "bin"), none, "/home/ada"},
        {PathText(root / "bitmaps"), PathText(first), PathText(first)},
        {PathText(root), none, "/home/ada"},
        {PathText(root / "bin" / ".." / ".." / "papers"), none,
         PathText(root / "bin" / ".." / ".." / "papers")},
        {PathText(root / "bitmaps" / ".."), none, "/home/ada"},
    };
    // Traced through the cases: "." and "papers" are relative, so they fall back to first or home.
    // root, root/bin and root/bitmaps/.. (which is root) lie in the installation and are refused.
    // root/bin/../../papers ends outside the installation and comes back as given, not normalised.
    for (const auto& c : cases)
        EXPECT_EQ(DialogStartFolder(c.last, c.first), c.start) << c.last << " | " << c.first;
}

TEST(PrivateFolders, AreMadeForTheUserAlone)
{
    TempDir home;
    const auto docs = home.path() / "velmora.docs";
    // One call makes both missing levels, each owner-only (0700).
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
    // A path below a regular file cannot be made, so the call gives false.
    EXPECT_FALSE(MakePrivateFolder(PathText(home.path() / "file" / "below")));
}

}  // namespace
