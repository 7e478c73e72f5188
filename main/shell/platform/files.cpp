#include "shell/platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
