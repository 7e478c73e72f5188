// Steps run as an ordinary user, who may not write every file as root may.
// As root (CI runs the tests as root) they run in a death test's child that
// becomes nobody first: a check that fails there ends the child with code 3
// and fails the test. As any other user they run in this process, as that
// user.
#pragma once

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

inline constexpr uid_t kNobody = 65534;

// A folder inside base that the ordinary user owns and can reach. Made
// before the steps run, by the test's process and again by its child.
inline std::filesystem::path OrdinaryUserFolder(const std::filesystem::path& base)
{
    const std::filesystem::path folder = base / "ordinary user";
    std::filesystem::create_directories(folder);
    if (geteuid() == 0) {
        // The test's folders above it are root's (0700), and so may be the
        // temporary folder itself (the test command's scratch folder): nobody
        // must pass them.
        const std::filesystem::path temporary = std::filesystem::temp_directory_path();
        for (std::filesystem::path above = base; above.has_relative_path();
             above = above.parent_path()) {
            struct stat info {};
            if (stat(above.c_str(), &info) == 0)
                chmod(above.c_str(), (info.st_mode & 07777) | 0011);
            if (above == temporary)
                break;
        }
        EXPECT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
    }
    return folder;
}

// Runs the steps as an ordinary user; the steps check what they must.
inline void AsOrdinaryUser(const std::function<void()>& steps)
{
    if (geteuid() != 0) {
        steps();
        return;
    }
    EXPECT_EXIT(
        {
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0 ||
                geteuid() != kNobody) {
                std::fprintf(stderr, "cannot become nobody\n");
                std::_Exit(4);
            }
            // Changing the user makes the process undumpable, which hides
            // /proc/self from it and from the sanitizers.
            prctl(PR_SET_DUMPABLE, 1);
            steps();
            std::fprintf(stderr, "as an ordinary user: done\n");
            std::fflush(stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "as an ordinary user: done");
}

}  // namespace testsupport
