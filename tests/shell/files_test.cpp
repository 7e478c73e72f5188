#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "shell/platform/files.h"
#include "ordinary_user.h"
#include "small_disk.h"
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

std::vector<std::string> NamesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReplacingFile, TheEarlierFileStaysUntilCommitAndNoTemporaryOutlivesTheObject)
{
    TempDir folder;
    const std::string path = (folder.path() / "map.xtm").string();
    WriteWholeFile(path, "earlier");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    {
        ReplacingFile file;
        ASSERT_TRUE(file.Open(path, 0600, true));
        std::fputs("never committed", file.Stream());
        std::fflush(file.Stream());
        EXPECT_EQ(ReadWholeFile(path), "earlier");
        EXPECT_EQ(NamesIn(folder.path()).size(), 2u) << "the temporary file beside it";
    }
    EXPECT_EQ(ReadWholeFile(path), "earlier");
    EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"map.xtm"});

    ReplacingFile file;
    ASSERT_TRUE(file.Open(path, 0600, true));
    std::fputs("new", file.Stream());
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(file.Stream(), nullptr);
    EXPECT_EQ(ReadWholeFile(path), "new");
    EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"map.xtm"});
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the earlier file's permissions kept";

    // A folder at the name is never replaced; nothing is left beside it.
    std::filesystem::create_directory(folder.path() / "folder");
    ASSERT_TRUE(file.Open((folder.path() / "folder").string(), 0600, false));
    std::fputs("x", file.Stream());
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(NamesIn(folder.path()), (std::vector<std::string>{"folder", "map.xtm"}));

    errno = 0;
    EXPECT_FALSE(file.Open((folder.path() / "missing" / "map.xtm").string(), 0600, false));
    EXPECT_EQ(errno, ENOENT);
}

// In a folder of the user's own, the rename would replace any file there:
// one the user may not write is refused, whoever owns it, and keeps its
// bytes. Root, who owns the second, makes it before the steps run.
TEST(ReplacingFile, AFileTheUserMayNotWriteIsRefusedWhoeverOwnsIt)
{
    const TempDir place;
    const std::filesystem::path folder = testsupport::OrdinaryUserFolder(place.path());
    const std::string earlier = "earlier";
    const std::filesystem::path roots = folder / "root's.xtm";
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        WriteWholeFile(roots, earlier);
        ASSERT_EQ(chmod(roots.c_str(), 0644), 0);
    }
    testsupport::AsOrdinaryUser([&] {
        const std::filesystem::path own = folder / "read-only.xtm";
        WriteWholeFile(own, earlier);
        ASSERT_EQ(chmod(own.c_str(), 0444), 0);
        const struct {
            const char* label;
            std::filesystem::path path;
        } cases[] = {{"the user's own, read-only", own}, {"root's, writable by root alone", roots}};
        for (const auto& c : cases) {
            if (c.path == roots && !asRoot)
                continue;  // only root can make a file of another owner
            SCOPED_TRACE(c.label);
            ReplacingFile file;
            errno = 0;
            EXPECT_FALSE(file.Open(c.path.string(), 0600, false));
            EXPECT_EQ(errno, EACCES);
            EXPECT_EQ(ReadWholeFile(c.path), earlier);
        }
        EXPECT_EQ(NamesIn(folder).size(), asRoot ? 2u : 1u) << "no temporary file beside";
    });
}

// The new bytes may still wait in the stream when Commit is called: a disk
// that fills at their flush fails Commit, and the earlier file stays whole.
TEST(ReplacingFile, ACommitWhoseFlushFindsTheDiskFullKeepsTheEarlierFile)
{
    TempDir folder;
    const std::filesystem::path small = folder.path() / "small";
    std::filesystem::create_directory(small);
    if (!testsupport::MountSmallDisk(small, "size=64k"))
        return;
    const std::string path = (small / "map.xtm").string();
    const std::string earlier = "earlier";
    WriteWholeFile(path, earlier);

    // More than the one page that the earlier file would free if it were
    // replaced before the flush, and all of it still in the stream.
    std::vector<char> buffer(1 << 16);
    ReplacingFile file;
    ASSERT_TRUE(file.Open(path, 0600, true));
    ASSERT_EQ(std::setvbuf(file.Stream(), buffer.data(), _IOFBF, buffer.size()), 0);
    const std::string replacement(10000, 'n');
    ASSERT_EQ(std::fwrite(replacement.data(), 1, replacement.size(), file.Stream()),
              replacement.size());
    ASSERT_TRUE(testsupport::LeaveRoom(small / "filler", 0));
    errno = 0;
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(ReadWholeFile(path), earlier);
    EXPECT_EQ(NamesIn(small), (std::vector<std::string>{"filler", "map.xtm"}));
    umount2(small.c_str(), MNT_DETACH);
}

}  // namespace
