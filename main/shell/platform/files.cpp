#include "shell/platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>

int IsReadableFile(const wxString& path)
{
    const wxCharBuffer name = path.fn_str();
    if (path.empty() || !name.data())
        return 0;
    struct stat info;
    if (stat(name.data(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    // Opening is the only true answer: permissions, ACLs and read-only
    // mounts all take part.
    int fd = open(name.data(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return 0;
    close(fd);
    return 1;
}

namespace {

std::string RandomSuffix()
{
    static std::minstd_rand generator(static_cast<unsigned>(
        std::random_device()() ^ static_cast<unsigned>(getpid()) ^
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())));
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(".");
    for (int i = 0; i < 6; ++i)
        suffix += kLetters[generator() % (sizeof kLetters - 1)];
    return suffix;
}

// Makes a rename that already happened survive a crash; a file system that
// cannot sync a folder loses nothing the rename did not already risk.
void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

}  // namespace

bool ReplacingFile::Open(const std::string& path, mode_t mode, bool keepExistingMode)
{
    Discard();
    const size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // Room for the suffix within a file name's 255 bytes.
    const std::string name = path.substr(folder.size()).substr(0, 200);
    // The folder would let the rename replace a file the user may not
    // write; such a file is not theirs to replace. Root may write any file.
    struct stat current;
    if (lstat(path.c_str(), &current) == 0 && S_ISREG(current.st_mode) &&
        faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    struct stat existing;
    const bool keep =
        keepExistingMode && stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        m_temporary = folder + "." + name + RandomSuffix();
        fd = open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        m_temporary.clear();
        return false;
    }
    m_path = path;
    if ((keep && fchmod(fd, existing.st_mode & 07777) != 0) || !(m_stream = fdopen(fd, "wb"))) {
        const int error = errno;
        close(fd);
        unlink(m_temporary.c_str());
        m_temporary.clear();
        errno = error;
        return false;
    }
    return true;
}

bool ReplacingFile::Commit()
{
    if (!m_stream) {
        errno = EBADF;
        return false;
    }
    bool written = std::fflush(m_stream) == 0 && fsync(fileno(m_stream)) == 0;
    int error = errno;
    // fclose closes the descriptor whatever it answers.
    if (std::fclose(m_stream) != 0 && written) {
        written = false;
        error = errno;
    }
    m_stream = nullptr;
    if (written && rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        Discard();
        errno = error;
        return false;
    }
    m_temporary.clear();
    const size_t slash = m_path.rfind('/');
    SyncFolder(slash == std::string::npos ? std::string(".") : m_path.substr(0, slash + 1));
    return true;
}

void ReplacingFile::Discard()
{
    if (m_stream) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    if (!m_temporary.empty()) {
        unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}
