// A full disk is an error, not a wait: every write answers its failure
// value within a second, the plug-in says the disk was full, and writes
// work again once space returns; a deletion is done all the same; a disk
// that fills while a write runs never ends the program. The home folder is
// a small tmpfs, which only root can mount.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "small_disk.h"
#include "store_fixture.h"

using namespace testsupport;

namespace {

// Every write answers within a second; the sanitizers slow everything down
// several times, so their build allows five.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kAnswerMs = 5000;
#else
constexpr long kAnswerMs = 1000;
#endif

class FullDiskTest : public StoreTest {
protected:
    // With newDataFolder the data folder on the small disk starts empty.
    explicit FullDiskTest(bool newDataFolder = false)
        : StoreTest(newDataFolder), m_newDataFolder(newDataFolder)
    {
    }

    void SetUp() override
    {
        StoreTest::SetUp();
        m_mounted = MountSmallDisk(Home(), "size=256m,mode=0700");
        if (!m_mounted)
            return;
        // The copy of a made data folder is under the new disk now.
        std::filesystem::create_directories(DataFolder());
        if (!m_newDataFolder)
            std::filesystem::copy(DATA_FOLDER_TEMPLATE, DataFolder(),
                                  std::filesystem::copy_options::recursive);
    }
    void TearDown() override
    {
        StoreTest::TearDown();
        if (m_mounted)
            umount2(Home().c_str(), MNT_DETACH);
    }

    std::string DataFolder() const { return Home() + "/velmora.docs/datafiles"; }
    std::string Filler() const { return Home() + "/filler"; }
    // Writes until the file system refuses.
    void FillDisk()
    {
        const int file = open(Filler().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ASSERT_GE(file, 0);
        const std::string block(1 << 16, 'f');
        while (write(file, block.data(), block.size()) > 0) {
        }
        close(file);
    }

    // TestConnection's result and its further text, for the test account
    // with test_only, else for the single-user account.
    std::pair<int, std::string> Connect(const char* database, bool test_only, bool create)
    {
        std::string version = kSchemaVersion, further, prefix;
        const std::string user = test_only ? "quandrilpox" : kSingleUserAccount;
        const int result = STORE(TestConnection)(database, "", user.c_str(), user.c_str(),
                                                 &version, &further, test_only, &prefix, "/",
                                                 Home(), create, PluginDir());
        return {result, further};
    }
    // Frees exactly the room a result 6 asked for, from the filler.
    void FreeRoomAskedFor(const std::string& further)
    {
        const uint64_t to_free = std::stoull(further);
        EXPECT_LE(to_free, uint64_t{64} << 20) << "more than the disk holds";
        const auto filled = std::filesystem::file_size(Filler());
        ASSERT_GE(filled, to_free);
        std::filesystem::resize_file(Filler(), filled - to_free);
    }

    // Waits until a write waits at its row for a lock this test holds;
    // false when it ended (done) first.
    bool WaitUntilHeld(const std::atomic<bool>& done)
    {
        while (!done) {
            if (Count("select count(*) from information_schema.processlist where "
                      "state = 'User lock'") > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // The call's time, which must stay under kAnswerMs.
    static std::chrono::milliseconds Timed(const std::function<void()>& call)
    {
        const auto start = std::chrono::steady_clock::now();
        call();
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
    }

private:
    bool m_newDataFolder;
    bool m_mounted = false;
};

TEST_F(FullDiskTest, WritesFailAtOnceAndWorkAgainWhenSpaceReturns)
{
    OpenRepository();
    const std::string mebibyte(1 << 20, 'm');
    int64_t orphan = 0;
    ASSERT_EQ(UploadToRoot("orphan.txt", "left alone", &orphan), 0);
    ASSERT_EQ(STORE(UnlinkDoc)(NodeIdRoot, orphan), 0);
    FillDisk();

    // Writes are refused before the server meets the full disk: it could
    // not take a half-done write back without room, and would end the
    // program.
    std::vector<std::string> names;
    std::vector<int64_t> ids;
    int refused = 0;
    for (int i = 0; i < 40; ++i) {
        int status = -1;
        const auto took =
            Timed([&] { status = UploadToRoot("big " + std::to_string(i) + ".txt", mebibyte); });
        EXPECT_LT(took.count(), kAnswerMs) << "upload " << i;
        refused += status != 0;
    }
    EXPECT_EQ(refused, 40) << "a full disk took a mebibyte";
    EXPECT_EQ(STORE(WasDiskFull)(), 1);
    EXPECT_EQ(STORE(WasDiskFull)(), 0) << "said once";
    // A deletion gives room back: it is done.
    EXPECT_EQ(STORE(UnlinkDoc)(NodeIdOrphans, orphan), 0);
    EXPECT_EQ(Count("select count(*) from documents where id = " + std::to_string(orphan)), 0);
    EXPECT_EQ(STORE(WasDiskFull)(), 0) << "a deletion";

    int64_t note = -1;
    EXPECT_LT(Timed([&] {
                  STORE(NewNode)(1, 1, "wr-", "on a full disk", 0, TopicRecord{}, true, 0,
                                         0, {}, &ids, &names, "(1) ", false, &ids, &names, &ids,
                                         &names, FixedNow);
              }).count(),
              kAnswerMs);
    EXPECT_LT(Timed([&] {
                  note = STORE(SaveNote)(1, 1, NodeIdRoot, {}, mebibyte.c_str(), "plain", false,
                                         FixedNow);
              }).count(),
              kAnswerMs);
    EXPECT_EQ(note, 0);
    const std::string value(60000, 'v');
    std::vector<PropertyCategory> categories{{"category", {"name"}, {value}, {false}, {}, {}}};
    EXPECT_LT(Timed([&] { STORE(SaveProps)(NodeIdRoot, &categories); }).count(), kAnswerMs);

    EXPECT_GT(Count("select count(*) from node"), 0) << "reads go on while the disk is full";

    std::filesystem::remove(Filler());
    EXPECT_EQ(UploadToRoot("after.txt", mebibyte), 0);
    EXPECT_GT(STORE(SaveNote)(1, 1, NodeIdRoot, {}, mebibyte.c_str(), "plain", false, FixedNow), 0);
    EXPECT_EQ(STORE(SaveProps)(NodeIdRoot, &categories), 0);
    EXPECT_EQ(Count("select count(*) from documents where title = 'after.txt' and length(data) = " +
                    std::to_string(mebibyte.size())),
              1);
}

// A disk too full for the server to start: the start is not tried, the
// call says how much to free, and once that much is freed the same process
// starts the server and writes. A repository that cannot be made for lack
// of room says the same, not that the store cannot be reached.
TEST_F(FullDiskTest, AStartWithoutRoomSaysHowMuchToFreeAndStartsOnceItIsFreed)
{
    FillDisk();
    const auto [refused, room] = Connect(kDatabase, true, false);
    ASSERT_EQ(refused, 6) << room;
    FreeRoomAskedFor(room);
    EXPECT_EQ(Connect(kDatabase, true, false).first, 0);
    EXPECT_EQ(Connect(kDatabase, false, false).first, 0);
    EXPECT_GT(STORE(SaveNote)(1, 1, NodeIdRoot, {}, "written again", "plain", false, FixedNow), 0);
    EXPECT_EQ(STORE(WasDiskFull)(), 0);

    FillDisk();
    const auto [unmade, more_room] = Connect("velmora_new", true, true);
    EXPECT_EQ(unmade, 6);
    EXPECT_GT(std::stoull(more_room), 0u);
}

// The server calls a table full when its file cannot grow: on a disk that
// filled while the write waited at its row, that is a full disk, told as
// one, for an upload and a note alike.
TEST_F(FullDiskTest, ATableFullOnADiskThatFilledDuringTheWriteIsAFullDisk)
{
    OpenRepository();
    Exec("create trigger table_full before insert on documents for each row begin "
         "set @held = get_lock('velmora_fill', 60) + release_lock('velmora_fill'); "
         "signal sqlstate 'HY000' set mysql_errno = 1114, "
         "message_text = 'The table ''documents'' is full'; end");
    const std::pair<const char*, std::function<bool()>> writes[] = {
        {"upload", [this] { return UploadToRoot("refused.bin", std::string(2 << 20, 'u')) == 0; }},
        {"note", [] {
             return STORE(SaveNote)(1, 1, NodeIdRoot, {}, "a note", "plain", false, FixedNow) > 0;
         }},
    };
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        Exec("select get_lock('velmora_fill', 0)");
        std::atomic<bool> done{false};
        bool stored = true;
        std::thread writer([&, &write = write] {
            stored = write();
            done = true;
        });
        const bool held = WaitUntilHeld(done);
        FillDisk();
        Exec("select release_lock('velmora_fill')");
        writer.join();
        EXPECT_TRUE(held) << "the write ended before its row";
        EXPECT_FALSE(stored);
        EXPECT_EQ(STORE(WasDiskFull)(), 1);
        std::filesystem::remove(Filler());
    }
    EXPECT_EQ(Count("select count(*) from documents"), 0);
}

// A creation cut short leaves a database that holds nothing of the user's.
// On a full disk the next "Create" still drops it, since a drop gives room
// back; the creation itself waits for room, and is made once it is freed.
TEST_F(FullDiskTest, AHalfMadeRepositoryIsDroppedOnAFullDiskAndMadeOnceRoomIsFreed)
{
    ASSERT_EQ(Connect(kDatabase, true, false).first, 0);
    Exec("create database velmora_half character set utf8mb4 collate utf8mb4_uca1400_ai_ci");
    // The creation script's first table, as a creation cut short leaves it.
    std::ifstream script(PluginDir() + "/initMysqldb.sql");
    std::string first;
    while (std::getline(script, first) && (first.empty() || first.starts_with("--"))) {
    }
    Db("velmora_half");
    Exec(first);
    const std::string listed =
        "select count(*) from information_schema.schemata where schema_name = 'velmora_half'";
    FillDisk();
    const auto [refused, room] = Connect("velmora_half", true, true);
    EXPECT_EQ(refused, 6);
    EXPECT_EQ(Count(listed), 0) << "the half-made database was kept";
    FreeRoomAskedFor(room);
    EXPECT_EQ(Connect("velmora_half", true, true).first, 0);
    EXPECT_EQ(Count("select count(*) from velmora_half.version"), 1);
}

// A new repository in a new data folder on a disk without the room to make
// it: the server is not started, the call says how much to free, and once
// exactly that much is freed the same process makes the repository and
// logs in. With 16 or 24 MiB free the server's own start would fail and
// could not be tried again; with 50 MiB it would start, and the creation's
// writes would be refused half-way.
class NewRepositoryOnAFullDiskTest : public FullDiskTest,
                                     public ::testing::WithParamInterface<int> {
protected:
    NewRepositoryOnAFullDiskTest() : FullDiskTest(true) {}
};

TEST_P(NewRepositoryOnAFullDiskTest, SaysHowMuchToFreeAndIsMadeOnceItIsFreed)
{
    ASSERT_TRUE(LeaveRoom(Filler(), uint64_t(GetParam()) << 20));
    const auto [refused, room] = Connect(kDatabase, true, false);
    ASSERT_EQ(refused, 6) << room;
    EXPECT_FALSE(std::filesystem::exists(DataFolder() + "/ibdata1")) << "the start was tried";
    FreeRoomAskedFor(room);
    EXPECT_EQ(Connect(kDatabase, true, false).first, 2);
    EXPECT_EQ(Connect(kDatabase, true, true).first, 0);
    EXPECT_EQ(Connect(kDatabase, false, false).first, 0);
    EXPECT_GT(STORE(SaveNote)(1, 1, NodeIdRoot, {}, "in a new repository", "plain", false,
                              FixedNow),
              0);
    EXPECT_EQ(STORE(WasDiskFull)(), 0);
}

INSTANTIATE_TEST_SUITE_P(MiBFree, NewRepositoryOnAFullDiskTest, ::testing::Values(16, 24, 50));

// Another program fills the disk while a large body is being stored: each
// write is held at a chosen point after the plug-in has let it start, the
// disk is filled whole, and the write goes on. Uploads of 48 and 20 MiB and
// an 8 MiB note are held before their body reaches the table, where the
// file must grow for the body, and an upload before its link, where the
// body is in and must be taken back. Each write is stored whole or refused
// at once. The rounds run in a child, which a server that cannot take a
// write back would end; the test then opens the repository.
TEST_F(FullDiskTest, ADiskThatFillsDuringALargeWriteNeverEndsTheProgram)
{
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_ends[0]);
        const int out = pipe_ends[1];
        auto say = [out](const std::string& fault) {
            const std::string line = fault + "\n";
            if (write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                _exit(3);
        };
        std::string version = kSchemaVersion;
        if (Test(kDatabase, true, false, &version) != 0 ||
            Test(kDatabase, false, false, &version) != 0) {
            say("the repository did not open");
            _exit(1);
        }
        MYSQL* db = Db();
        auto run = [&](const std::string& sql) {
            if (!db || mysql_query(db, sql.c_str()) != 0) {
                say(sql + ": " + (db ? mysql_error(db) : "no connection"));
                return false;
            }
            if (MYSQL_RES* result = mysql_store_result(db))
                mysql_free_result(result);
            return true;
        };
        const std::string note(8 << 20, 'n');
        // Stores a body of the size given (a note when 0); a stored upload
        // of a round is taken away again.
        auto store = [&](size_t upload, const std::string& title, bool keep) {
            if (upload == 0)
                return STORE(SaveNote)(1, 1, NodeIdRoot, {}, note.c_str(), "plain", false,
                                       FixedNow) > 0;
            int64_t id = 0;
            if (UploadToRoot(title, std::string(upload, 'u'), &id) != 0)
                return false;
            if (!keep && !run("delete from documents where id = " + std::to_string(id)))
                say(title + " was not taken away");
            return true;
        };
        // The time each write takes with room. The bodies stay: one taken
        // away frees its room inside the file only when the server gets to
        // it, and the rounds must find the same file every time.
        constexpr size_t kLarge = 48 << 20, kMiddle = 20 << 20;
        bool roomy[2] = {};
        const std::chrono::milliseconds whole[] = {
            Timed([&] { roomy[0] = store(kLarge, "roomy.txt", true); }),
            Timed([&] { roomy[1] = store(0, "", true); })};
        if (!roomy[0] || !roomy[1])
            say("a large write failed on a disk with room");
        // A few megabytes free inside the file, as a file in use has: the
        // server starts a body there without growing the file, and grows it
        // in the middle of the body.
        if (!store(4 << 20, "spacer.txt", false) || !run("set global innodb_max_purge_lag_wait = 0"))
            say("no room was made inside the file");

        // A trigger holds the write at its row until this connection lets
        // go of a lock it holds meanwhile.
        const std::string hold =
            " for each row set @held = get_lock('velmora_fill', 60) + release_lock('velmora_fill')";
        struct Round {
            const char* label;
            size_t upload;  // 0 for a note
            std::vector<std::string> triggers;
        };
        const Round rounds[] = {
            {"a 48 MiB upload held before its body", kLarge, {"before insert on documents"}},
            {"a 20 MiB upload held before its body", kMiddle, {"before insert on documents"}},
            {"a note held before its body", 0,
             {"before insert on documents", "before update on documents"}},
            {"a 20 MiB upload held before its link", kMiddle, {"before insert on node_doc"}},
        };
        int stored = 0, n = 0;
        for (const Round& round : rounds) {
            const std::string label = round.label;
            std::filesystem::remove(Filler());
            int t = 0;
            for (const std::string& when : round.triggers)
                run("create trigger held_" + std::to_string(t++) + " " + when + hold);
            run("select get_lock('velmora_fill', 0)");
            bool ok = false;
            std::atomic<bool> done{false};
            std::thread writer([&] {
                ok = store(round.upload, "race " + std::to_string(n++) + ".txt", false);
                done = true;
            });
            if (!WaitUntilHeld(done))
                say(label + " ended before its row");
            FillDisk();
            const auto took = Timed([&] {
                run("select release_lock('velmora_fill')");
                writer.join();
            });
            for (int i = 0; i < t; ++i)
                run("drop trigger held_" + std::to_string(i));
            stored += ok;
            // A refusal waits for nothing: it takes less than the write
            // would, give or take the usual time to answer.
            const auto bound = whole[round.upload == 0].count() + kAnswerMs;
            if (!ok && took.count() >= bound)
                say(label + " was refused after " + std::to_string(took.count()) + " ms");
        }
        std::fprintf(stderr, "%d of 4 large writes stored on a disk filled during them\n", stored);
        mysql_close(Db());
        STORE(ShutdownEmbeddedServer)();
        _exit(0);
    }
    close(pipe_ends[1]);
    std::string faults;
    char buffer[512];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        faults.append(buffer, static_cast<size_t>(n));
    close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the rounds ended with " << (WIFSIGNALED(status) ? "signal " : "exit code ")
        << (WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
    EXPECT_EQ(faults, "");

    std::filesystem::remove(Filler());
    OpenRepository();
    EXPECT_EQ(Count("select count(*) from documents where length(data) <> size"), 0)
        << "a body stored in part";
}

}  // namespace

// A delete takes no room of the disk, but the server grows its system file
// for what it keeps to take the delete back. On a full disk a large one
// fails once the room kept past the file's end is spent, under a code of
// the server's own (14, "Can't change size of file"); it is taken back
// whole and told as a full disk, once. Four links of 50,000 members each
// make a delete as large as topics with 150,000 links do, quicker.
TEST_F(FullDiskTest, ALargeDeleteRefusedForRoomIsAFullDisk)
{
    OpenRepository();
    Exec("insert into node (name, group_id, user_id, rights) values ('Hub', 1, 1, 'wr-'), "
         "('Spoke', 1, 1, 'wr-')");
    const std::string hub = std::to_string(Count("select node_id from node where name = 'Hub'"));
    const std::string spoke =
        std::to_string(Count("select node_id from node where name = 'Spoke'"));
    // The numbers 0 to 99,999, one row each.
    const std::string digits = "(select 0 n union all select 1 union all select 2 union all "
                               "select 3 union all select 4 union all select 5 union all select 6 "
                               "union all select 7 union all select 8 union all select 9) ";
    const std::string numbers = " from " + digits + "a, " + digits + "b, " + digits + "c, " +
                                digits + "d, " + digits + "e";
    const std::string number = "a.n + 10 * b.n + 100 * c.n + 1000 * d.n + 10000 * e.n";
    for (int i = 0; i < 4; ++i) {
        Exec("insert into association (assoc_type) values (8)");
        const std::string assoc = std::to_string(Count("select max(assoc_id) from association"));
        Exec("insert into assoc_member (assoc_id, member_id, role_id) values (" + assoc + ", " +
             hub + ", 12)");
        Exec("insert into assoc_member (assoc_id, member_id, role_id) select " + assoc + ", " +
             spoke + ", 12" + numbers + " where " + number + " < 50000");
    }
    const std::string members = "select count(*) from assoc_member where assoc_id in (select "
                                "assoc_id from assoc_member where member_id = " + hub + ")";
    const int64_t linked = Count(members);
    ASSERT_EQ(linked, 4 * 50001);
    FillDisk();

    EXPECT_EQ(STORE(NukeNode)(0, std::stoll(hub)), 1);
    EXPECT_EQ(STORE(WasDiskFull)(), 1);
    EXPECT_EQ(STORE(WasDiskFull)(), 0) << "said once";
    EXPECT_EQ(Count(members), linked) << "taken back whole";
    EXPECT_EQ(Count("select count(*) from node where node_id = " + hub), 1);
}

// A read that fails on a full disk names its own fault, also when the
// plug-in sends it prepared: neither its prepare nor, once it is prepared,
// its execute tells the user the disk is full.
TEST_F(FullDiskTest, APreparedReadThatFailsOnAFullDiskIsNoFullDisk)
{
    OpenRepository();
    auto read = [](const char* step) {
        TopicRecord head;
        std::string note;
        std::vector<int64_t> roleIds;
        std::vector<std::string> roleNames;
        // Root's link to Orphans makes the read ask for the scopes of its
        // links (under a filter), prepared.
        const int result = STORE(GetNode)(NodeIdRoot, &head, 1, &note, &roleIds, &roleNames, 1,
                                          "(1) ", false, NodeIdMetadataScope);
        if (result != TopicRead) {
            EXPECT_EQ(head.first_link, nullptr) << step;
        }
        for (TopicRecord* link = head.first_link; link;) {
            TopicRecord* next = link->next_link;
            delete link;
            link = next;
        }
        return result;
    };
    Exec("rename table assoc_scope to assoc_scope_gone");
    FillDisk();
    EXPECT_EQ(read("prepare"), TopicReadFailed);
    EXPECT_EQ(STORE(WasDiskFull)(), 0) << "a failed prepare";

    std::filesystem::remove(Filler());
    Exec("rename table assoc_scope_gone to assoc_scope");
    ASSERT_EQ(read("prepared"), TopicRead);
    Exec("rename table assoc_scope to assoc_scope_gone");
    FillDisk();
    EXPECT_EQ(read("execute"), TopicReadFailed);
    EXPECT_EQ(STORE(WasDiskFull)(), 0) << "a failed execute";
}
