// One TestConnection call of the plug-in interface, with the arguments that
// every connection test of the program shares: the password prefix, the
// installation root (in the system's code page), the home folder and the
// plug-in folder holding the server's files (both UTF-8).
#pragma once

#include <string>

#include "lodestore.h"

struct ConnectionTestRequest {
    std::string database;
    std::string server;
    std::string user;
    std::string password;
    bool testOnly = true;
    bool createIfMissing = false;
};

// The plug-in's result; version is in (expected) and out (found on a
// mismatch), further receives the plug-in's own description of a failure.
int TestStoreConnection(TestConnectionFn* testConnection, const ConnectionTestRequest& request,
                        std::string* version, std::string* further);
