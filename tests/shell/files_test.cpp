#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/platform/files.h"
#include "test_files.h"

namespace {

TEST(IsReadableFile, OnlyExistingReadableRegularFiles)
{
    TempDir folder;
    WriteWholeFile(folder.path() / "image.png", "not really an image");
    std::filesystem::create_directory(folder.path() / "folder.png");
    ASSERT_EQ(mkfifo((folder.path() / "pipe.png").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder.path() / "image.png", folder.path() / "link.png");

    EXPECT_EQ(IsReadableFile(PathText(folder.path() / "image.png")), 1);
    EXPECT_EQ(IsReadableFile(PathText(folder.path() / "link.png")), 1);
    EXPECT_EQ(IsReadableFile(PathText(folder.path() / "folder.png")), 0);
    EXPECT_EQ(IsReadableFile(PathText(folder.path() / "pipe.png")), 0)
        << "opening it would wait for a writer";
    EXPECT_EQ(IsReadableFile(PathText(folder.path() / "missing.png")), 0);
    EXPECT_EQ(IsReadableFile(""), 0);

    if (geteuid() != 0) {  // root reads everything
        chmod((folder.path() / "image.png").c_str(), 0);
        EXPECT_EQ(IsReadableFile(PathText(folder.path() / "image.png")), 0);
    }
}

}  // namespace
