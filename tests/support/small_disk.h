// A small tmpfs for the tests of a full disk.
#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace testsupport
