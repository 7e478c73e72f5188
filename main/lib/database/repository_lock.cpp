#include "repository_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace lodestore {

namespace {

// The lock held, and the folder it is for; guarded by the caller's mutex.
int g_LockFile = -1;
std::string g_LockedFolder;

}  // namespace

RepositoryLock LockRepository(const std::string& data_folder)
{
    if (g_LockFile >= 0) {
        if (g_LockedFolder == data_folder)
            return RepositoryLock::Held;
        close(g_LockFile);
        g_LockFile = -1;
    }
    // Close-on-exec: a program started to open a document must not inherit
    // the lock and keep it after this process has ended.
    const std::string path = data_folder + "/lodestore.lock";
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0)
        return RepositoryLock::Failed;
    int locked;
    do
        locked = flock(file, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool taken = errno == EWOULDBLOCK;
        close(file);
        return taken ? RepositoryLock::InUse : RepositoryLock::Failed;
    }
    g_LockFile = file;
    g_LockedFolder = data_folder;
    return RepositoryLock::Held;
}

}  // namespace lodestore
