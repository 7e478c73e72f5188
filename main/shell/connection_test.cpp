/*
 * Forwards one connection test to a plug-in's TestConnection, adding the arguments that every test
 * shares, and returns the plug-in's result unchanged.
 */
#include "shell/connection_test.h"

#include <wx/strconv.h>

#include "shell/globals.h"
#include "shell/platform/folders.h"

int TestStoreConnection(TestConnectionFn* testConnection, const ConnectionTestRequest& request,
                        std::string* version, std::string* further)
{
    // The buffer stays alive through the call; a root that cannot be converted passes as an empty
    // text.
    const wxCharBuffer root = g_RootFolder.mb_str(wxConvLibc);
    return testConnection(request.database.c_str(), request.server.c_str(), request.user.c_str(),
                          request.password.c_str(), version, further, request.testOnly,
                          &g_PasswordPrefix, root.data() ? root.data() : "",
                          HomeFolder().utf8_string(), request.createIfMissing,
                          g_PluginFolder.utf8_string());
}
