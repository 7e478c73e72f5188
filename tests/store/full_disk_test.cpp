// A full disk is an error, not a wait: every write answers its failure
// value within a second, the plug-in says the disk was full, and writes
// work again once space returns. The home folder is a small tmpfs, which
// only root can mount.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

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
    void SetUp() override
    {
        StoreTest::SetUp();
        m_mounted = MountSmallDisk(Home(), "size=48m,mode=0700");
        if (!m_mounted)
            return;
        std::filesystem::create_directories(std::filesystem::path(Home()) / "velmora.docs" /
                                            "datafiles");
    }
    void TearDown() override
    {
        StoreTest::TearDown();
        if (m_mounted)
            umount2(Home().c_str(), MNT_DETACH);
    }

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

    int Upload(const std::string& title, const std::string& body)
    {
        std::string rights, date;
        int status = -1;
        int64_t id = 0, group = 0, size = 0, limit = 0;
        STORE(Threaded_Upload)(kDatabase, "", kSingleUserAccount, "", "", "/", Home(), 1, 1, "wr-",
                               64 << 20, NodeIdRoot, body.c_str(),
                               static_cast<int64_t>(body.size()), "txt", title,
                               static_cast<int64_t>(body.size()), &status, false, 0, TopicRecord{},
                               FixedNow, "(1) ", false, &rights, &id, &group, &size, &date, &limit);
        return status;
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
    bool m_mounted = false;
};

TEST_F(FullDiskTest, WritesFailAtOnceAndWorkAgainWhenSpaceReturns)
{
    OpenRepository();
    const std::string mebibyte(1 << 20, 'm');
    FillDisk();

    // Writes are refused before the server meets the full disk: it could
    // not take a half-done write back without room, and would end the
    // program.
    std::vector<std::string> names;
    std::vector<int64_t> ids;
    int refused = 0;
    for (int i = 0; i < 40; ++i) {
        int status = -1;
        const auto took = Timed([&] { status = Upload("big " + std::to_string(i) + ".txt", mebibyte); });
        EXPECT_LT(took.count(), kAnswerMs) << "upload " << i;
        refused += status != 0;
    }
    EXPECT_EQ(refused, 40) << "a full disk took a mebibyte";
    EXPECT_EQ(STORE(WasDiskFull)(), 1);
    EXPECT_EQ(STORE(WasDiskFull)(), 0) << "said once";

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
    EXPECT_EQ(Upload("after.txt", mebibyte), 0);
    EXPECT_GT(STORE(SaveNote)(1, 1, NodeIdRoot, {}, mebibyte.c_str(), "plain", false, FixedNow), 0);
    EXPECT_EQ(STORE(SaveProps)(NodeIdRoot, &categories), 0);
    EXPECT_EQ(Count("select count(*) from documents where title = 'after.txt' and length(data) = " +
                    std::to_string(mebibyte.size())),
              1);
}

}  // namespace
