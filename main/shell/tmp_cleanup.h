// Keeping the temporary folder small: which files a clean-up pass removes,
// by their age or by the folder's total size. Days are counted in local
// time, for the files and for today alike, so a file of today is never
// taken for an older one. Any thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <vector>

inline constexpr uint64_t CleanupMegabyte = 1024 * 1024;

struct CleanupFile {
    std::filesystem::path path;
    int64_t day = 0;  // local day number of its last change
    uint64_t size = 0;  // bytes
};

// Days since 1 January 1970 in local time.
int64_t LocalDayNumber(std::time_t time);

// The files directly in the folder, hidden ones, links and sub-folders left
// out; empty when the folder cannot be listed.
std::vector<CleanupFile> ListCleanupFiles(const std::filesystem::path& folder);

// The files a pass removes, in removal order.
// - By age (TmpFilesCleanupByAge): every file older than limit days
//   (a negative limit counts as 0).
// - By size (TmpFilesCleanupBySize), only when the files hold more than
//   limit megabytes: the oldest first, until they hold no more; a file of
//   today never goes, even when the folder stays above the limit.
// - Any other rule: none.
std::vector<std::filesystem::path> PlanCleanup(std::vector<CleanupFile> files, int rule, int limit,
                                               int64_t today);

// Lists the folder, plans and removes. A file that cannot be removed stays
// and is listed again by the next pass.
void RunCleanupPass(const std::filesystem::path& folder, int rule, int limit, std::time_t now);
