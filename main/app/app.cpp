/*
 * Application start-up and shutdown. OnInit builds, in order, the locale, the image handlers, the
 * rich-text style sheet and printing object, the folders and translations, then configuration and
 * login, then the user's language, caches and history, and last the main window, ready-made events
 * and background threads. It only sets m_started once all of that succeeded. The destructor then
 * saves the history only for such a run, and always shuts the store down when the database plugin
 * is loaded.
 */
#include "app/app.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/richtext/richtextprint.h>
#include <wx/richtext/richtextstyles.h>
#include <wx/settings.h>
#include <wx/splash.h>
#include <wx/thread.h>

#include <cstdio>

#include "browse/command_ids.h"
#include "browse/main_window_start.h"
#include "shell/background_threads.h"
#include "shell/configuration.h"
#include "shell/globals.h"
#include "shell/layout_corrections.h"
#include "shell/login_dialog.h"
#include "shell/login_state.h"
#include "shell/lookup_caches.h"
#include "shell/main_window_seam.h"
#include "shell/platform/folders.h"
#include "shell/plugin_binding.h"
#include "shell/preferences.h"
#include "shell/program_images.h"
#include "shell/rich_text_services.h"
#include "shell/store_notices.h"
#include "shell/store_shutdown.h"

namespace {

// Six seconds before the splash screen closes itself.
constexpr int SplashMilliseconds = 6000;

void AddImageHandlers()
{
    // Each once, in this order; a handler already there (a second start-up
    // in one process) is kept.
    wxImageHandler* handlers[] = {
        new wxPNGHandler, new wxJPEGHandler, new wxGIFHandler, new wxPCXHandler,
        new wxPNMHandler, new wxTIFFHandler, new wxTGAHandler, new wxXPMHandler,
        new wxICOHandler, new wxCURHandler,  new wxANIHandler,
    };
    for (wxImageHandler* handler : handlers) {
        // Handlers are matched by name. A duplicate is deleted here, since only a handler passed
        // to AddHandler is owned by wxImage.
        if (wxImage::FindHandler(handler->GetName()))
            delete handler;
        else
            wxImage::AddHandler(handler);
    }
}

void ShowSplashScreen()
{
    const wxImage image = LoadProgramImage("splash.png");
    // A missing splash image just means no splash screen.
    if (!image.IsOk())
        return;
    // With wxSPLASH_TIMEOUT the splash window destroys itself, so the pointer is not kept.
    new wxSplashScreen(wxBitmap(image), wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT,
                       SplashMilliseconds, nullptr, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxSIMPLE_BORDER | wxSTAY_ON_TOP);
    // Lets the splash paint now, before the long main window set-up blocks the event loop.
    wxYield();
}

void BuildReadyMadeEvents()
{
    // These events are made once and kept in globals so they can be posted later, copied, as in
    // OnInit's wxPostEvent.
    g_RefreshTopicEvent = new wxCommandEvent(wxEVT_MENU, IdRefreshTopic);
    g_LanguageChangedEvent = new wxCommandEvent(wxEVT_MENU, IdLanguageChanged);
    g_UploadsFinishedEvent = new wxCommandEvent(g_EventTypeUploadsFinished, EventUploadsFinished);
    g_RefreshPropertiesEvent =
        new wxCommandEvent(g_EventTypeRefreshProperties, EventRefreshProperties);
    g_RestoreWindowsEvent = new wxCommandEvent(g_EventTypeRestoreWindows, EventRestoreWindows);
}

}  // namespace

MyApp::~MyApp()
{
    // Without the database plugin there is no store to save to or shut down.
    if (!IsDatabasePluginLoaded())
        return;
    // No window is left to tell: the standard error says it.
    if (m_started && store::SaveHistory(g_HistoryTopicIds, g_HistoryScopeIds, g_HistoryPosition,
                                        g_CurrentUserId) != 0)
        std::fputs("Velmora: the history could not be saved\n", stderr);
    ShutdownStore();
}

void MyApp::ReplaceLocale(const std::string& language)
{
    // The language comes from its name, as it is in the user's settings.
    const int wanted = LanguageNamed(wxString::FromUTF8(language));
    // An unknown language keeps the system's.
    if (wanted == wxLANGUAGE_UNKNOWN)
        return;
    // The old locale is deleted before the new one is made.
    delete m_locale;
    m_locale = NewLocale(wanted);
}

bool MyApp::OnInit()
{
    g_MimeTypes.clear();
    g_MimeApplications.clear();
    // The system language serves until the login tells the user's own.
    m_locale = NewLocale(wxLANGUAGE_DEFAULT);
    g_LastBitmapFolder.clear();
    g_DefaultCharHeight = wxButton::GetDefaultSize().GetHeight();
    AddImageHandlers();
    m_styleSheet = new wxRichTextStyleSheet;
    // The style sheet must exist before BuildStyleSheet fills it.
    BuildStyleSheet();
    m_printing = new wxRichTextPrinting(_("Velmora Topic"), nullptr);
    m_printing->SetFooterText("Velmora " + wxString::FromUTF8(g_ClientVersion),
                              wxRICHTEXT_PAGE_ALL, wxRICHTEXT_PAGE_CENTRE);
    // The printing object expands the @...@ placeholders, giving footers such as "3/12" on the
    // right and the date and time on the left.
    m_printing->SetFooterText("@PAGENUM@/@PAGESCNT@", wxRICHTEXT_PAGE_ALL, wxRICHTEXT_PAGE_RIGHT);
    m_printing->SetFooterText("@DATE@ @TIME@", wxRICHTEXT_PAGE_ALL, wxRICHTEXT_PAGE_LEFT);
    SetRichTextServices({m_styleSheet, m_printing});
    g_PluginExtension = "so";
    // Folders are computed before anything uses them: the docs folder and the translation lookup
    // path, which must be registered before AddCatalog.
    ComputeFolders();
    MakePrivateFolder(g_DocsFolder);
    wxLocale::AddCatalogLookupPathPrefix(g_LocaleFolder);
    m_locale->AddCatalog("velmora");
    // The first argument names the configuration profile; others are ignored.
    g_ProfileName = argc > 1 ? argv[1] : wxString("VELMORA");
    // Nobody has administrator rights until the login has said who is working.
    SetAdministratorMode(false);
    if (!InitConfiguration() || !RunLoginDialog())
        return false;

    // Done after the login, which supplies g_UserLanguage.
    ReplaceLocale(g_UserLanguage);
    g_AppLocale = &m_locale;
    FillLookupCaches();
    LoadHistory();
    ShowSplashScreen();

    g_SearchWindows.clear();
    const int screenWidth = wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
    const int screenHeight = wxSystemSettings::GetMetric(wxSYS_SCREEN_Y);
    // Saved layouts are corrected to the current screen before any window is placed from them.
    CorrectWindowLayouts(g_WindowLayouts, screenWidth, screenHeight);
    const WindowLayout main = g_WindowLayouts[LayoutMainFrame];
    wxFrame* frame = OpenProgramMainWindow(main);
    g_UploadPaths.clear();
    g_UploadNames.clear();
    g_UploadTopicIds.clear();

    // Cleared before the main window is sized, so code that checks the flag treats what follows as
    // normal running.
    g_StartingUp = false;
    SizeProgramMainWindow(frame, main);
    BuildReadyMadeEvents();
    PlaceUnplacedWindows(g_WindowLayouts);
    // Shown once, at the frame's full size: the link panes wrap their
    // labels to their width when they are filled.
    MainWindow()->ShowTopic(g_CurrentTopicId);
    frame->Raise();
    frame->SetFocus();
    SetTopWindow(frame);
    SetExitOnFrameDelete(true);
    // Posted, so that restoring the other windows happens in the event loop, after OnInit has
    // returned.
    wxPostEvent(frame, *g_RestoreWindowsEvent);
    // After whatever failed has said so itself.
    Bind(wxEVT_IDLE, [](wxIdleEvent& event) {
        // Runs on every idle event, so a full-disk notice comes after whatever failure caused it
        // has been shown.
        SayIfDiskFull(wxTheApp->GetTopWindow());
        event.Skip();
    });
    // The keep-alive thread only runs for a multi-user connection.
    if (!g_SingleUser)
        StartKeepAliveThread();
    StartTmpFilesCleanupThread();
    m_started = true;
    return true;
}

void SetPrintingTitle(wxString title)
{
    wxRichTextPrinting* printing = wxGetApp().m_printing;
    // Nothing is done until OnInit has made the printing object.
    if (printing)
        SetPrintingTitleOf(*printing, title);
}
