// A temporary folder removed with everything in it. It lies in a folder of
// the test process's own, which the process removes when it ends, together
// with what its death tests' children left there.
#pragma once

#include <filesystem>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace testsupport
