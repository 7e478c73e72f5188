// The server's system file on a disk with room: large uploads that grow it
// far are stored whole, and the server's own lock on its files holds while
// the plug-in keeps room for writes past the file's end.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "store_fixture.h"

using namespace testsupport;

namespace {

class SystemFileTest : public StoreTest {
protected:
    std::string DataFile(const char* name) const
    {
        return Home() + "/velmora.docs/datafiles/" + name;
    }

    // Whether the stored body of the document is body, by length and check sum.
    bool StoredBodyIs(int64_t id, const std::string& body)
    {
        const uLong sum = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(body.data()),
                                static_cast<uInt>(body.size()));
        return Count("select count(*) from documents where id = " + std::to_string(id) +
                     " and length(data) = " + std::to_string(body.size()) +
                     " and crc32(data) = " + std::to_string(sum)) == 1;
    }

    // Who holds a lock on the file that keeps another process from writing
    // it, as another process sees it: 0 for nobody, -1 when it cannot tell.
    pid_t WriteLockHolder(const std::string& path)
    {
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0)
            return -1;
        const pid_t child = fork();
        if (child == 0) {
            // Record locks belong to a process: only another one sees this
            // process's lock as a conflict.
            close(pipe_ends[0]);
            pid_t holder = -1;
            const int file = open(path.c_str(), O_RDWR | O_CLOEXEC);
            struct flock probe{};
            probe.l_type = F_WRLCK;
            probe.l_whence = SEEK_SET;
            if (file >= 0 && fcntl(file, F_GETLK, &probe) == 0)
                holder = probe.l_type == F_UNLCK ? 0 : probe.l_pid;
            _exit(write(pipe_ends[1], &holder, sizeof holder) == sizeof holder ? 0 : 1);
        }
        close(pipe_ends[1]);
        pid_t holder = -1;
        if (child < 0 || read(pipe_ends[0], &holder, sizeof holder) != sizeof holder)
            holder = -1;
        close(pipe_ends[0]);
        if (child > 0)
            waitpid(child, nullptr, 0);
        return holder;
    }

    // This process's descriptors of the file, and whether each is open for
    // writing.
    std::vector<bool> DescriptorsOf(const std::string& path)
    {
        const auto file = std::filesystem::canonical(path);
        std::vector<bool> writable;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code failed;
            if (std::filesystem::read_symlink(entry.path(), failed) != file)
                continue;
            const int flags = fcntl(std::stoi(entry.path().filename()), F_GETFL);
            writable.push_back(flags >= 0 && (flags & O_ACCMODE) != O_RDONLY);
        }
        return writable;
    }

    // The descriptors of the file that a program this process starts holds,
    // as the program itself lists them.
    int InheritedDescriptorsOf(const std::string& path)
    {
        const std::string file = std::filesystem::canonical(path).string();
        FILE* listing = popen("ls -l /proc/self/fd/", "r");
        if (!listing)
            return -1;
        int found = 0;
        char line[4096];
        while (std::fgets(line, sizeof line, listing))
            found += std::string_view(line).find(" -> " + file + "\n") != std::string_view::npos;
        return pclose(listing) == 0 ? found : -1;
    }
};

// The body of the upload numbered n: bytes that differ from one upload and
// one megabyte to the next, with nothing the program would escape.
std::string Body(size_t bytes, int n)
{
    static const std::string block = [] {
        std::string letters(1 << 20, 'a');
        uint32_t x = 2463534242u;
        for (char& c : letters) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = static_cast<char>('a' + x % 26);
        }
        return letters;
    }();
    std::string body;
    body.reserve(bytes);
    for (size_t i = 0; body.size() < bytes; ++i) {
        const size_t turn = (static_cast<size_t>(n) * 7919 + i * 104729) % block.size();
        body.append(block, turn);
        body.append(block, 0, turn);
    }
    body.resize(bytes);
    return body;
}

}  // namespace

// The system file grows from a megabyte past 256 MiB and then past 512 MiB,
// where the server's first pages of each new stretch of the file lie: every
// upload of the kind a user makes is stored whole, and none is told as a
// full disk on this roomy one.
TEST_F(SystemFileTest, UploadsThatGrowTheFileFarAreStoredWhole)
{
    OpenRepository();
    const size_t mib = 1 << 20;
    const size_t sizes[] = {50 * mib, 50 * mib, 50 * mib, 50 * mib, 50 * mib,
                            100 * mib, 100 * mib, 100 * mib};
    int n = 0;
    for (size_t size : sizes) {
        SCOPED_TRACE("upload " + std::to_string(n) + " of " + std::to_string(size / mib) + " MiB");
        const std::string body = Body(size, n);
        int64_t id = 0;
        EXPECT_EQ(UploadToRoot("large " + std::to_string(n) + ".bin", body, &id), 0);
        EXPECT_TRUE(id > 0 && StoredBodyIs(id, body));
        EXPECT_EQ(STORE(WasDiskFull)(), 0);
        ++n;
    }
    EXPECT_GT(std::filesystem::file_size(DataFile("ibdata1")), 512 * mib);
}

// The server calls a table full for reasons other than the disk: on a disk
// with room that fails the write, and the program is not told the disk is
// full, for an upload or a note alike.
TEST_F(SystemFileTest, ATableFullOnADiskWithRoomIsNoFullDisk)
{
    OpenRepository();
    Exec("create trigger table_full before insert on documents for each row signal sqlstate "
         "'HY000' set mysql_errno = 1114, message_text = 'The table ''documents'' is full'");
    int64_t id = 0;
    EXPECT_EQ(UploadToRoot("refused.bin", Body(2 << 20, 0), &id), 2);
    EXPECT_EQ(STORE(WasDiskFull)(), 0) << "upload";
    EXPECT_EQ(STORE(SaveNote)(1, 1, NodeIdRoot, {}, "a note", "plain", false, FixedNow), 0);
    EXPECT_EQ(STORE(WasDiskFull)(), 0) << "note";
    EXPECT_EQ(Count("select count(*) from documents"), 0);
}

// Only the running server has its files locked against a second server:
// this process, after the login and after writes that need room kept. The
// descriptor the plug-in keeps of the system file for those writes is not
// handed to the programs the user opens documents with.
TEST_F(SystemFileTest, TheServersLockOnItsFilesHoldsAfterWrites)
{
    OpenRepository();
    EXPECT_EQ(WriteLockHolder(DataFile("ibdata1")), getpid()) << "after the login";
    int64_t id = 0;
    ASSERT_EQ(UploadToRoot("small.txt", "a small body", &id), 0);
    ASSERT_EQ(UploadToRoot("large.bin", Body(2 << 20, 0), &id), 0);
    EXPECT_GT(STORE(SaveNote)(1, 1, NodeIdRoot, {}, "a note", "plain", false, FixedNow), 0);
    EXPECT_EQ(WriteLockHolder(DataFile("ibdata1")), getpid()) << "after writes";
    const std::vector<bool> writable = DescriptorsOf(DataFile("ibdata1"));
    EXPECT_GE(std::count(writable.begin(), writable.end(), true), 2)
        << "the server's and the plug-in's";
    EXPECT_EQ(InheritedDescriptorsOf(DataFile("ibdata1")), 0);
}
