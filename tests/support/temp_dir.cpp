#include "temp_dir.h"

#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {
namespace {

std::filesystem::path MakeFolderIn(const std::filesystem::path& parent)
{
    std::string pattern = (parent / "velmora-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed in " + parent.string());
    return pattern;
}

// The folder that holds every temporary folder of this process. A death
// test's child runs the test again from its start and ends without running
// a destructor, so the folders it makes would stay behind: it inherits this
// folder through the environment and makes its own inside, and the process
// that made the folder removes it, with all in it, when it ends.
class ProcessFolder {
public:
    ProcessFolder()
    {
        const char* inherited = getenv(Variable);
        std::error_code error;
        if (inherited && std::filesystem::is_directory(inherited, error)) {
            m_path = inherited;
            return;
        }
        m_path = MakeFolderIn(std::filesystem::temp_directory_path());
        m_owner = getpid();
        setenv(Variable, m_path.c_str(), 1);
    }
    ~ProcessFolder()
    {
        // A forked child that exits normally leaves its parent's folder.
        if (m_owner != getpid())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ProcessFolder(const ProcessFolder&) = delete;
    ProcessFolder& operator=(const ProcessFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    static constexpr const char* Variable = "VELMORA_TEST_PROCESS_FOLDER";
    std::filesystem::path m_path;
    pid_t m_owner = -1;
};

const std::filesystem::path& ProcessFolderPath()
{
    static ProcessFolder folder;
    return folder.path();
}

}  // namespace

TempDir::TempDir()
    : m_path(MakeFolderIn(ProcessFolderPath()))
{
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace testsupport
