// One process per repository. Two embedded servers on one data folder wait
// on each other's files and then fail, and the failed start leaves the
// second process unable to start its server at all; so the plug-in takes an
// advisory lock on a file in the data folder before its server starts, and
// holds it until the process ends, when the kernel releases it.
#pragma once

#include <string>

namespace lodestore {

enum class RepositoryLock {
    Held,  // this process has it
    InUse,  // another process has it
    Failed,  // the lock file cannot be opened or locked
};

// Takes the lock of the data folder, or finds it taken already by this
// process. The caller serialises calls (the server start holds its mutex).
RepositoryLock LockRepository(const std::string& data_folder);

}  // namespace lodestore
