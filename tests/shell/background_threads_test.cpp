// The keep-alive loop and the clean-up thread.
#include <gtest/gtest.h>
#include <wx/thread.h>

#include <sys/stat.h>
#include <utime.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "shell/background_threads.h"
#include "shell/globals.h"
#include "shell/platform/folders.h"
#include "shell/plugin_binding.h"
#include "test_files.h"

namespace {

TEST(KeepAlive, WaitsNinetyPercentOfTheServersTimeOut)
{
    // Pairs of server timeout and expected wait in seconds: 28800 gives 25920 and 60 gives 54
    // (90%), 5 and 1 stay as they are, and 0 or a negative timeout gives 60.
    const std::pair<int64_t, int64_t> cases[] = {
        {28800, 25920}, {60, 54}, {5, 5}, {1, 1}, {0, 60}, {-3, 60},
    };
    for (auto [timeout, interval] : cases)
        EXPECT_EQ(KeepAliveInterval(timeout), interval) << timeout;
}

std::vector<int64_t> g_Timeouts;  // what the fake KeepAlive reports, in turn
// Fake plugin call: each call takes and removes the front of g_Timeouts, so the list must hold at
// least one entry per call; a timeout of 0 or less is reported as failure (1).
int KeepAliveReporting(int64_t* timeout)
{
    *timeout = g_Timeouts.front();
    g_Timeouts.erase(g_Timeouts.begin());
    return *timeout > 0 ? 0 : 1;
}

TEST(KeepAlive, CallsThePluginAndWaitsEachTime)
{
    // Three calls: 60 waits 54, 0 fails and waits the 60-second fallback, 28800 waits 25920, after
    // which the wait callback returns false and the loop ends.
    g_Timeouts = {60, 0, 28800};
    store::KeepAlive = KeepAliveReporting;
    std::vector<int64_t> waits;
    int64_t timeout = -1;
    // The callback stands in for the sleep; its result says whether the loop goes on, so the test
    // runs without real waiting.
    RunKeepAlive(&timeout, [&](int64_t seconds) {
        waits.push_back(seconds);
        return waits.size() < 3;
    });
    // Cleared right after the loop so later tests do not reach this fake.
    store::KeepAlive = nullptr;
    EXPECT_EQ(waits, (std::vector<int64_t>{54, 60, 25920})) << "never a busy loop";
    EXPECT_EQ(timeout, 28800);
}

// True when the condition holds within five seconds.
template <typename Condition>
bool Soon(Condition condition)
{
    // Polls every 10 ms at most 500 times, about five seconds, then checks once more so that a
    // late success still counts.
    for (int i = 0; i < 500 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

std::atomic<int> g_KeepAliveCalls{0};
std::atomic<bool> g_KeepAliveInside{false};
// A KeepAlive that takes its time, as a call to a slow server does.
int SlowKeepAlive(int64_t* timeout)
{
    // Raised for the 300 ms the call lasts, so the test can stop the thread while a call is known
    // to be under way.
    g_KeepAliveInside = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    *timeout = 28800;
    ++g_KeepAliveCalls;
    g_KeepAliveInside = false;
    return 0;
}

TEST(KeepAlive, StopsBeforeTheStoreDoesAndWaitsForACallUnderWay)
{
    store::KeepAlive = SlowKeepAlive;
    StartKeepAliveThread();
    EXPECT_TRUE(IsKeepAliveRunning());
    // Waits until the thread is inside the slow call before stopping it.
    ASSERT_TRUE(Soon([] { return g_KeepAliveInside.load(); }));
    const auto start = std::chrono::steady_clock::now();
    StopKeepAliveThread();
    // Stop waited for the running call to finish: exactly one call completed and none is under
    // way.
    EXPECT_EQ(g_KeepAliveCalls, 1) << "the call under way ended first";
    EXPECT_FALSE(g_KeepAliveInside);
    EXPECT_FALSE(IsKeepAliveRunning());
    // Stop does not sit out the 25920-second wait that the reported 28800 would give; it returns
    // within two seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2))
        << "not held up by the 7 hours the server allows";
    // After a pause there is still one call, so no call started after Stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(g_KeepAliveCalls, 1);
    StopKeepAliveThread();  // none running: returns at once
    // Reset only after the thread has stopped, so no running thread can still reach this pointer.
    store::KeepAlive = nullptr;
}

class CleanupThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points the home folder at a fresh temporary folder, so the temp files the thread creates
        // and removes stay inside it.
        OverrideHomeFolder(PathText(m_home.path()));
        SetRule(TmpFilesCleanupByAge, 0);
    }
    void TearDown() override
    {
        // Starting with the None rule ends a running thread, as the tests below show; the wait
        // makes sure no thread outlives the test.
        SetRule(TmpFilesCleanupNone, 0);
        StartTmpFilesCleanupThread();
        EXPECT_TRUE(Soon([] { return !IsTmpFilesCleanupRunning(); }));
        OverrideHomeFolder("");
    }

    // As the preferences change the settings.
    void SetRule(int rule, int limit)
    {
        CleanupSettingsLock lock;
        // Written under CleanupSettingsLock because the cleanup thread reads these settings.
        g_TmpFilesCleanupType = rule;
        g_TmpFilesCleanupLimits = {0, 0, 0};
        // Only rules 1 and 2 have a limit, stored at the rule's own index; e.g. SetRule(2, 5)
        // leaves limits {0, 0, 5}.
        if (rule > 0 && rule < 3)
            g_TmpFilesCleanupLimits[rule] = limit;
    }

    std::filesystem::path MakeFile(const std::string& name, int daysAgo)
    {
        const auto path = m_home.path() / "velmora.docs" / "tmp" / name;
        WriteWholeFile(path, "content");
        // Back-dates both access and modification time by whole days; 3 days is 259200 seconds.
        const std::time_t when = std::time(nullptr) - daysAgo * 86400;
        struct utimbuf times = {when, when};
        EXPECT_EQ(utime(path.c_str(), &times), 0);
        return path;
    }

    TempDir m_home;
};

TEST_F(CleanupThreadTest, OneThreadPassesAtOnceOnEveryChangeAndEndsOnRuleZero)
{
    const auto tmp = m_home.path() / "velmora.docs" / "tmp";
    // The first start creates the temp folder and its parent, each readable, writable and
    // enterable by the owner only.
    StartTmpFilesCleanupThread();
    EXPECT_TRUE(IsTmpFilesCleanupRunning());
    ASSERT_TRUE(Soon([&] { return std::filesystem::exists(tmp); }));
    EXPECT_EQ(std::filesystem::status(tmp).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(std::filesystem::status(tmp.parent_path()).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    const auto old = MakeFile("old.txt", 3);
    const auto today = MakeFile("today.txt", 0);
    // Starting again while a thread runs makes it pass at once: the three-day-old file goes and
    // today's stays.
    StartTmpFilesCleanupThread();
    EXPECT_TRUE(Soon([&] { return !std::filesystem::exists(old); }));
    EXPECT_TRUE(std::filesystem::exists(today));

    // Another rule: the running thread passes with it at once.
    const auto older = MakeFile("older.txt", 2);
    // A switch to the size rule with the thread still running also gets an immediate pass, which
    // removes the two-day-old file.
    SetRule(TmpFilesCleanupBySize, 0);
    StartTmpFilesCleanupThread();
    EXPECT_TRUE(Soon([&] { return !std::filesystem::exists(older); }));
    EXPECT_TRUE(std::filesystem::exists(today));

    SetRule(TmpFilesCleanupNone, 0);
    StartTmpFilesCleanupThread();
    EXPECT_TRUE(Soon([] { return !IsTmpFilesCleanupRunning(); }));
    const auto left = MakeFile("left.txt", 5);
    // A five-day-old file made after the None rule survives, so the thread ended and made no last
    // pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(std::filesystem::exists(left)) << "no pass after the thread ended";
}

TEST_F(CleanupThreadTest, NoThreadForRuleZero)
{
    SetRule(TmpFilesCleanupNone, 0);
    StartTmpFilesCleanupThread();
    EXPECT_FALSE(IsTmpFilesCleanupRunning());
    // With the None rule nothing runs and the temp folder is never created.
    EXPECT_FALSE(std::filesystem::exists(m_home.path() / "velmora.docs" / "tmp"));
}

}  // namespace
