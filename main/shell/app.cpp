#include "shell/app.h"

#include <wx/config.h>
#include <wx/image.h>

#include "shell/configuration.h"
#include "shell/globals.h"
#include "shell/login_dialog.h"
#include "shell/lookup_caches.h"
#include "shell/platform/folders.h"
#include "shell/plugin_binding.h"

namespace {

void AddImageHandlers()
{
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);
    wxImage::AddHandler(new wxPCXHandler);
    wxImage::AddHandler(new wxPNMHandler);
    wxImage::AddHandler(new wxTIFFHandler);
    wxImage::AddHandler(new wxTGAHandler);
    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxICOHandler);
    wxImage::AddHandler(new wxCURHandler);
    wxImage::AddHandler(new wxANIHandler);
}

}  // namespace

bool MyApp::OnInit()
{
    AddImageHandlers();
    ComputeFolders();
    // The first argument names the configuration profile; others are ignored.
    g_ProfileName = argc > 1 ? argv[1] : wxString("VELMORA");
    g_IsAdmin = false;
    if (!InitConfiguration())
        return false;
    // A cancelled login ends the program here.
    if (!RunLoginDialog())
        return false;
    FillLookupCaches();
    LoadHistory();
    // The main window and the background threads come next; until they
    // exist, start-up ends with the user logged in and the caches filled.
    store::ShutdownEmbeddedServer();
    return false;
}
