// Clean-up of the temporary folder: the plan by age and by size, the files
// it sees, and passes on a real folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/globals.h"
#include "shell/tmp_cleanup.h"
#include "test_files.h"

namespace {

// An arbitrary day number standing for today; file days below count back from it.
constexpr int64_t Today = 20000;
// PlanCleanup's size limit counts in this unit, so 6 * 1024 below stands for six gigabytes.
constexpr uint64_t MB = CleanupMegabyte;

// Joins file names with single spaces, so an empty plan gives an empty string.
std::string Names(const std::vector<std::filesystem::path>& paths)
{
    std::string names;
    for (const auto& path : paths)
        names += (names.empty() ? "" : " ") + path.filename().string();
    return names;
}

TEST(PlanCleanup, ByAgeAndBySize)
{
    // Listed in this order; d and e share a day.
    const std::vector<CleanupFile> files = {
        {"a", Today - 31, 1 * MB}, {"b", Today - 30, 1 * MB}, {"c", Today, 1 * MB},
        {"e", Today - 40, 1 * MB}, {"d", Today - 40, 1 * MB},
    };
    struct Case {
        int rule;
        int limit;
        const char* removed;
    };
    // By age a file goes only when older than the limit: a, 31 days old, goes at limit 30 but b,
    // exactly 30, stays. By size the five 1 MB files total 5 MB, so limit 4 removes one file and
    // limit 2 removes three.
    const Case cases[] = {
        {TmpFilesCleanupByAge, 30, "a e d"},
        {TmpFilesCleanupByAge, 0, "a b e d"},
        {TmpFilesCleanupByAge, -5, "a b e d"},  // never today's files
        {TmpFilesCleanupByAge, 100, ""},
        {TmpFilesCleanupBySize, 5, ""},  // at the limit
        {TmpFilesCleanupBySize, 4, "e"},  // oldest first, equal days in listed order
        {TmpFilesCleanupBySize, 2, "e d a"},
        {TmpFilesCleanupBySize, 0, "e d a b"},  // today's file stays above the limit
        {TmpFilesCleanupNone, 0, ""},
        {7, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Names(PlanCleanup(files, c.rule, c.limit, Today)), c.removed)
            << "rule " << c.rule << ", limit " << c.limit;
}

TEST(PlanCleanup, CountsSizesBeyondTwoGigabytes)
{
    // MB is uint64_t, so GB and its multiples are computed without 32-bit overflow.
    const uint64_t GB = 1024 * MB;
    const std::vector<CleanupFile> files = {
        {"big", Today - 2, 3 * GB}, {"huge", Today - 1, 5 * GB}, {"small", Today - 3, 1 * MB},
    };
    // The total is 8 GB plus 1 MB. Removing small (day -3) leaves 8 GB, still above 6 GB. Removing
    // big (day -2) leaves 5 GB, which fits. At 9 GB nothing needs to go.
    EXPECT_EQ(Names(PlanCleanup(files, TmpFilesCleanupBySize, 6 * 1024, Today)), "small big");
    EXPECT_EQ(Names(PlanCleanup(files, TmpFilesCleanupBySize, 9 * 1024, Today)), "");
}

TEST(LocalDays, ChangeAtLocalMidnight)
{
    // Local midnight starting 14 June 2025 (tm_mon counts from 0); tm_isdst of -1 lets mktime
    // decide whether daylight saving applies.
    std::tm midnight{};
    midnight.tm_year = 2025 - 1900;
    midnight.tm_mon = 5;
    midnight.tm_mday = 14;
    midnight.tm_isdst = -1;
    const std::time_t t = std::mktime(&midnight);
    // One second before midnight is the previous day, and 23 hours after it is still the same day.
    EXPECT_EQ(LocalDayNumber(t) - LocalDayNumber(t - 1), 1);
    EXPECT_EQ(LocalDayNumber(t + 23 * 3600), LocalDayNumber(t));
}

class CleanupFolderTest : public ::testing::Test {
protected:
    // A file of that size, last changed daysAgo local days before now.
    std::filesystem::path MakeFile(const std::string& name, int daysAgo, uint64_t size = 10)
    {
        const auto path = m_folder.path() / name;
        WriteWholeFile(path, "");
        std::filesystem::resize_file(path, size);
        // Counting whole days of seconds back from noon stays within the intended local day even
        // across a one-hour daylight-saving shift.
        const std::time_t when = m_now - daysAgo * 86400;
        struct utimbuf times = {when, when};
        EXPECT_EQ(utime(path.c_str(), &times), 0);
        return path;
    }

    TempDir m_folder;
    // Noon, so that whole days back never cross into another day.
    std::time_t m_now = [] {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        local.tm_hour = 12;
        local.tm_min = local.tm_sec = 0;
        return std::mktime(&local);
    }();
};

TEST_F(CleanupFolderTest, ListsPlainVisibleFilesWithTheirDaysAndSizes)
{
    MakeFile("old.pdf", 3, 5ull << 30);  // sparse: 5 GiB
    MakeFile(".hidden", 3);
    std::filesystem::create_directory(m_folder.path() / "folder");
    MakeFile("folder/inside", 3);
    std::filesystem::create_symlink(m_folder.path() / "old.pdf", m_folder.path() / "link");
    // Only old.pdf is expected: the hidden file, the folder, the file inside it and the symbolic
    // link are all left out.
    std::vector<CleanupFile> files = ListCleanupFiles(m_folder.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path.filename(), "old.pdf");
    EXPECT_EQ(files[0].size, 5ull << 30);
    EXPECT_EQ(files[0].day, LocalDayNumber(m_now) - 3);

    // A folder that does not exist yields an empty list.
    EXPECT_TRUE(ListCleanupFiles(m_folder.path() / "missing").empty());
}

TEST_F(CleanupFolderTest, APassRemovesWhatThePlanSays)
{
    const auto old = MakeFile("old.txt", 31);
    const auto recent = MakeFile("recent.txt", 30);
    const auto today = MakeFile("today.txt", 0);
    // Passing m_now makes the pass count days from the same noon the files were dated against.
    RunCleanupPass(m_folder.path(), TmpFilesCleanupByAge, 30, m_now);
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_TRUE(std::filesystem::exists(recent));
    EXPECT_TRUE(std::filesystem::exists(today));

    // Limit 0 asks for everything to go, yet the file dated today survives, as in the plan cases.
    RunCleanupPass(m_folder.path(), TmpFilesCleanupBySize, 0, m_now);
    EXPECT_FALSE(std::filesystem::exists(recent));
    EXPECT_TRUE(std::filesystem::exists(today)) << "a file of today is never removed";
}

}  // namespace
