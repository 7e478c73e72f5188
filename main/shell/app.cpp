#include "shell/app.h"

#include <wx/config.h>

#include "shell/configuration.h"
#include "shell/globals.h"
#include "shell/platform/folders.h"

bool MyApp::OnInit()
{
    ComputeFolders();
    // The first argument names the configuration profile; others are ignored.
    g_ProfileName = argc > 1 ? argv[1] : wxString("VELMORA");
    g_IsAdmin = false;
    if (!InitConfiguration())
        return false;
    // The login and the main window come next; until they exist, start-up
    // ends with the configuration read and stored.
    g_Config.reset();
    return false;
}
