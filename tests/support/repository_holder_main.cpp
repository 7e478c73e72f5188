// A process of its own that opens a single-user repository through the
// plug-in and keeps it open until its standard input closes: the other
// window of the tests that need one.
//
// Arguments: the plug-in file, the home folder, the plug-in's base folder
// (my.ini, initMysqldb.sql) and the database, created when missing. Writes
// "held" once the repository is open, else "refused <result>".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "server_exports.h"

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    const testsupport::ServerExports plugin = testsupport::LoadServerExports(argv[1]);
    if (!plugin.error.empty()) {
        std::printf("refused %s\n", plugin.error.c_str());
        return 2;
    }
    auto* test = plugin.test;
    auto* shutdown = plugin.shutdown;
    if (!test || !shutdown)
        return 2;
    const std::string home = argv[2];
    std::error_code ignored;
    std::filesystem::create_directories(home + "/velmora.docs/datafiles", ignored);
    std::string version = kSchemaVersion;
    std::string further;
    const std::string prefix;
    const int result = test(argv[4], "", "quandrilpox", "quandrilpox", &version, &further, true,
                            &prefix, "/", home, true, argv[3]);
    std::printf(result == 0 ? "held\n" : "refused %d\n", result);
    std::fflush(stdout);
    if (result != 0)
        return 1;
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    shutdown();
    // The embedded server leaves allocations behind that a leak check
    // would report.
    std::_Exit(0);
}
