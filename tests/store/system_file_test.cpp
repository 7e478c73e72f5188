// The server's system file: the server's own lock on its files holds while
// the plug-in keeps room for writes past the file's end.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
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

    // 0 and the new id when stored, else the upload's status.
    int Upload(const std::string& title, const std::string& body, int64_t* id)
    {
        std::string rights, date;
        int status = -1;
        int64_t group = 0, size = 0, limit = 0;
        *id = 0;
        STORE(Threaded_Upload)(kDatabase, "", kSingleUserAccount, "", "", "/", Home(), 1, 1, "wr-",
                               256 << 20, NodeIdRoot, body.c_str(),
                               static_cast<int64_t>(body.size()), "bin", title,
                               static_cast<int64_t>(body.size()), &status, false, 0, TopicRecord{},
                               FixedNow, "(1) ", false, &rights, id, &group, &size, &date, &limit);
        return status;
    }

    // Whether the stored body of the document is body, byte for byte.
    bool StoredBodyIs(int64_t id, const std::string& body)
    {
        MYSQL* db = Db();
        const std::string sql = "select data from documents where id = " + std::to_string(id);
        if (!db || mysql_real_query(db, sql.data(), sql.size()) != 0)
            return false;
        MYSQL_RES* result = mysql_store_result(db);
        MYSQL_ROW row = result ? mysql_fetch_row(result) : nullptr;
        const unsigned long* length = row ? mysql_fetch_lengths(result) : nullptr;
        const bool same = length && row[0] && length[0] == body.size() &&
                          std::memcmp(row[0], body.data(), body.size()) == 0;
        if (result)
            mysql_free_result(result);
        return same;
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
};

// The body of the upload numbered n: bytes that differ from one upload and
// one place to the next, with nothing the program would escape.
std::string Body(size_t bytes, int n)
{
    std::string body(bytes, '\0');
    uint32_t x = 2463534242u + static_cast<uint32_t>(n);
    for (char& c : body) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>('a' + x % 26);
    }
    return body;
}

}  // namespace

// Only the running server has its files locked against a second server:
// this process, after the login and after writes that need room kept.
TEST_F(SystemFileTest, TheServersLockOnItsFilesHoldsAfterWrites)
{
    OpenRepository();
    EXPECT_EQ(WriteLockHolder(DataFile("ibdata1")), getpid()) << "after the login";
    int64_t id = 0;
    ASSERT_EQ(Upload("small.txt", "a small body", &id), 0);
    ASSERT_EQ(Upload("large.bin", Body(2 << 20, 0), &id), 0);
    EXPECT_GT(STORE(SaveNote)(1, 1, NodeIdRoot, {}, "a note", "plain", false, FixedNow), 0);
    EXPECT_EQ(WriteLockHolder(DataFile("ibdata1")), getpid()) << "after writes";
}
