// Makes the data folder that store tests copy instead of having the server
// make and flush one and the repository be created in it, seconds per test:
// the plug-in starts the server on a new folder, which it flushes, creates
// the repository, and the server shuts down cleanly.
//
// Arguments: the plug-in file, the plug-in's base folder (my.ini,
// initMysqldb.sql), the folder to make and the repository's name. The
// folder appears whole or not at all.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "server_exports.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    const testsupport::ServerExports plugin = testsupport::LoadServerExports(argv[1]);
    if (!plugin.error.empty())
        std::fprintf(stderr, "%s\n", plugin.error.c_str());
    auto* test = plugin.test;
    auto* shutdown = plugin.shutdown;
    if (!test || !shutdown)
        return 2;
    const fs::path target = argv[3];
    const fs::path home = target.string() + ".making." + std::to_string(getpid());
    const fs::path data = home / "velmora.docs" / "datafiles";
    fs::remove_all(home);
    fs::create_directories(data);

    std::string version = kSchemaVersion;
    std::string further;
    const std::string prefix;
    const int result = test(argv[4], "", "quandrilpox", "quandrilpox", &version, &further, true,
                            &prefix, "/", home.string(), true, argv[2]);
    shutdown();
    if (result != 0) {
        std::fprintf(stderr, "no repository could be made in %s (%d)\n", data.c_str(), result);
        fs::remove_all(home);
        std::_Exit(1);
    }
    // What belongs to one run of the server, not to the folder: its lock
    // and the list of pages it had cached.
    for (const char* name : {"lodestore.lock", "ib_buffer_pool"})
        fs::remove(data / name);
    // The old one is moved aside, not emptied in place, where a test may be
    // copying it.
    const fs::path old = home / "old";
    if (fs::exists(target))
        fs::rename(target, old);
    fs::rename(data, target);
    fs::remove_all(home);
    // The embedded server leaves allocations behind that a leak check
    // would report.
    std::_Exit(0);
}
