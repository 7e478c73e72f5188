// A small tmpfs for the tests of a full disk.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace testsupport {

// Mounts a tmpfs with the given options on folder. Only root may: as another
// user the test is skipped, while as root, as CI runs the tests, a mount that
// fails is a broken test and fails it (fatally, so that a fixture's test
// does not run).
inline bool MountSmallDisk(const std::filesystem::path& folder, const std::string& options)
{
    if (mount("velmora-small-disk", folder.c_str(), "tmpfs", 0, options.c_str()) == 0)
        return true;
    const std::string why =
        std::string("a small tmpfs cannot be mounted here (") + std::strerror(errno) + ")";
    if (geteuid() == 0)
        [&] { FAIL() << why << ", although the test runs as root"; }();
    else
        [&] { GTEST_SKIP() << why << "; the test needs root"; }();
    return false;
}

// The free room of the disk holding folder; 0 when it cannot be read.
inline uint64_t FreeRoomOf(const std::filesystem::path& folder)
{
    struct statvfs disk {};
    if (statvfs(folder.c_str(), &disk) != 0)
        return 0;
    return static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
}

// Appends to filler until the disk holding it has room bytes free; false
// when the disk cannot be read or had less, or the file cannot be written.
inline bool LeaveRoom(const std::filesystem::path& filler, uint64_t room)
{
    const uint64_t available = FreeRoomOf(filler.parent_path());
    if (available < room)
        return false;
    const int file = open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    const std::string block(1 << 16, 'f');
    uint64_t left = available - room;
    while (left > 0) {
        const ssize_t written = write(file, block.data(), std::min<uint64_t>(left, block.size()));
        if (written <= 0)
            break;
        left -= static_cast<uint64_t>(written);
    }
    close(file);
    return left == 0;
}

}  // namespace testsupport
