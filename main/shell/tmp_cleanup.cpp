/*
 * Plans and runs the clean-up of a temporary folder. ListCleanupFiles gathers the regular files
 * with their local day number and size. PlanCleanup chooses which ones go, by age or by total
 * size, and RunCleanupPass deletes them and ignores errors. File days and today both go through
 * LocalDayNumber, so they compare on the same local calendar.
 */
#include "shell/tmp_cleanup.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "shell/globals.h"

int64_t LocalDayNumber(std::time_t time)
{
    std::tm local{};
    if (!localtime_r(&time, &local))
        return static_cast<int64_t>(time) / 86400;
    // tm_gmtoff shifts the UTC seconds to local wall time before they are divided into days.
    const int64_t seconds = static_cast<int64_t>(time) + local.tm_gmtoff;
    // Floor, so that times before 1970 fall on their own day.
    return seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
}

std::vector<CleanupFile> ListCleanupFiles(const std::filesystem::path& folder)
{
    std::vector<CleanupFile> files;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        return files;
    for (const auto& entry : entries) {
        const std::filesystem::path& path = entry.path();
        if (path.filename().string().starts_with("."))
            continue;
        struct stat info;
        // lstat: a link is never followed out of the folder.
        if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        files.push_back({path, LocalDayNumber(info.st_mtime), static_cast<uint64_t>(info.st_size)});
    }
    return files;
}

std::vector<std::filesystem::path> PlanCleanup(std::vector<CleanupFile> files, int rule, int limit,
                                               int64_t today)
{
    std::vector<std::filesystem::path> removed;
    if (rule == TmpFilesCleanupByAge) {
        // With today 100 and limit 3, the cutoff is 97: files of day 96 and earlier go, and day 97
        // stays.
        const int64_t cutoff = today - std::max(limit, 0);
        for (const CleanupFile& file : files)
            if (file.day < cutoff)
                removed.push_back(file.path);
        return removed;
    }
    if (rule != TmpFilesCleanupBySize)
        return removed;
    const uint64_t allowed = static_cast<uint64_t>(std::max(limit, 0)) * CleanupMegabyte;
    uint64_t total = 0;
    for (const CleanupFile& file : files)
        total += file.size;
    if (total <= allowed)
        return removed;
    // The sort is stable, so files of the same day keep their listing order.
    std::stable_sort(files.begin(), files.end(),
                     [](const CleanupFile& a, const CleanupFile& b) { return a.day < b.day; });
    for (const CleanupFile& file : files) {
        // Files are sorted oldest first, so from the first file of today on, every later file is
        // of today too.
        if (total <= allowed || file.day >= today)
            break;
        removed.push_back(file.path);
        total -= file.size;
    }
    return removed;
}

void RunCleanupPass(const std::filesystem::path& folder, int rule, int limit, std::time_t now)
{
    for (const auto& path : PlanCleanup(ListCleanupFiles(folder), rule, limit, LocalDayNumber(now))) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
}
