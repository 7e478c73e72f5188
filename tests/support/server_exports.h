// The plug-in's server exports for the helper programs of the tests, which
// load it with dlopen as the program does.
#pragma once

#include <dlfcn.h>

#include <string>

#include "lodestore.h"

namespace testsupport {

struct ServerExports {
    TestConnectionFn* test = nullptr;
    ShutdownEmbeddedServerFn* shutdown = nullptr;
    std::string error;  // when the file could not be loaded
};

// Both exports, or nulls.
inline ServerExports LoadServerExports(const char* pluginFile)
{
    ServerExports exports;
    void* plugin = dlopen(pluginFile, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!plugin) {
        exports.error = dlerror();
        return exports;
    }
    exports.test = reinterpret_cast<TestConnectionFn*>(dlsym(plugin, "TestConnection"));
    exports.shutdown =
        reinterpret_cast<ShutdownEmbeddedServerFn*>(dlsym(plugin, "ShutdownEmbeddedServer"));
    return exports;
}

}  // namespace testsupport
