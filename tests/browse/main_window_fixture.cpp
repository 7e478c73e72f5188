/*
 * Sets up main-window tests on top of the store fixture. SetUp opens the repository, binds the
 * loaded plug-in through the program's path globals and registers the PNG handler. LogIn then
 * fills the login globals, lookup caches and history, and OpenMainWindow builds and shows the
 * frame; tests call them in that order. The other helpers reach the frame's three link panes by a
 * kind index (0 classes, 1 instances, 2 links), read associations straight from the database,
 * count redisplay events and build a small scoped map. TearDown deletes the frame and the builder
 * before the store fixture shuts down.
 */
#include "main_window_fixture.h"

#include "built_as_program.h"

#include "shell/login_road.h"
#include "shell/lookup_caches.h"

#include <wx/app.h>

#include <algorithm>
#include <wx/image.h>
#include <wx/button.h>
#include <wx/control.h>

#include "browse/command_ids.h"
#include "browse/link_panes.h"
#include "shell/configuration.h"
#include "shell/globals.h"
#include "shell/platform/config_store.h"
#include "shell/plugin_binding.h"
#include "shell/rights.h"
#include "shell/timestamp.h"

namespace testsupport {

void MainWindowTest::SetUp()
{
    StoreTest::SetUp();
    OpenRepository();
    // The builder writes through Db(), so it can only be made after OpenRepository.
    m_map = std::make_unique<MapBuilder>(Db());
    // The program binds the plug-in the store fixture has loaded: one
    // library, one server.
    g_PluginFolder = wxString::FromUTF8(PluginDir()) + "/";
    g_PluginPath = g_PluginFolder + "Lodestore.so";
    g_BitmapsFolder = VELMORA_BITMAPS_DIR;
    // The folder and path globals must be set before this call. The assertion checks that the
    // binding filled the store entry points.
    LoadDatabasePlugin();
    ASSERT_NE(store::GetNode, nullptr);
    // The toolbar's images, as start-up finds them.
    g_BitmapsFolder = VELMORA_SOURCE_DIR "/bitmaps/";
    // Checking first avoids registering a second PNG handler when several tests run in one
    // process.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

void MainWindowTest::TearDown()
{
    // The global is cleared only when it points at m_ownRefresh, so it never outlives this
    // fixture's member.
    if (m_ownsRefresh)
        g_RefreshTopicEvent = nullptr;
    // The frame is deleted while the store is still open, before StoreTest::TearDown runs.
    delete m_frame;
    m_frame = nullptr;
    m_map.reset();
    StoreTest::TearDown();
}

void MainWindowTest::LogIn(bool multiUser)
{
    g_SingleUser = !multiUser;
    g_UserName = "mhwarirw_vdkm";
    // Login must report 0 before the caches and history are filled from the logged-in state.
    ASSERT_EQ(LoginIntoGlobals(kSingleUserAccount), 0);
    FillLookupCaches();
    LoadHistory();
}

std::vector<std::string> MainWindowTest::LinksBetween(int64_t a, int64_t b)
{
    std::vector<std::string> links;
    // Joins each association with one member row for a and one for b. The LEFT JOIN keeps unscoped
    // links, and IFNULL turns their scope into 0. An association with several scopes gives one row
    // per scope.
    for (const auto& row : Select(
             "SELECT t.assoc_type, ma.role_id, mb.role_id, IFNULL(s.scope_id, 0) "
             "FROM association t JOIN assoc_member ma ON ma.assoc_id = t.assoc_id "
             "JOIN assoc_member mb ON mb.assoc_id = t.assoc_id "
             "LEFT JOIN assoc_scope s ON s.assoc_id = t.assoc_id WHERE ma.member_id = " +
             std::to_string(a) + " AND mb.member_id = " + std::to_string(b) +
             " ORDER BY t.assoc_id"))
        links.push_back(row[0] + " " + row[1] + " " + row[2] + " " + row[3]);
    return links;
}

std::string MainWindowTest::Link(int64_t type, int64_t roleA, int64_t roleB, int64_t scope)
{
    // Uses the same "type roleA roleB scope" layout as LinksBetween, so a test can compare the two
    // strings directly. For example, Link(5, 7, 7) gives "5 7 7 0".
    return std::to_string(type) + " " + std::to_string(roleA) + " " + std::to_string(roleB) + " " +
           std::to_string(scope);
}

void MainWindowTest::CountRefreshes()
{
    // A second call returns here, so the handler is bound once and each event counts once.
    if (m_counting)
        return;
    if (!g_RefreshTopicEvent) {
        g_RefreshTopicEvent = &m_ownRefresh;
        m_ownsRefresh = true;
    }
    Frame().Bind(
        wxEVT_MENU,
        [this](wxCommandEvent& event) {
            ++m_refreshes;
            // Skip lets the frame's own handler still run the redisplay after it is counted.
            event.Skip();
        },
        IdRefreshTopic);
    m_counting = true;
}

MainWindowTest::SeasonalMap MainWindowTest::BuildSeasonalMap()
{
    // A braced initializer runs left to right, so Summer is created before Winter. The hub is
    // filled in below.
    SeasonalMap map{Map().Topic("Summer"), Map().Topic("Winter"), 0};
    Map().ClassLink(NodeIdScopeClass, map.summer);
    Map().ClassLink(NodeIdScopeClass, map.winter);
    map.hub = Map().Topic("Hub");
    const int64_t always = Map().Topic("Always");
    const int64_t warm = Map().Topic("Warm");
    const int64_t cold = Map().Topic("Cold");
    // Always is linked to Hub without a scope, so it stays visible under either scope.
    Map().Assoc(NodeIdDefaultAssocType, {{map.hub, NodeIdDefaultRole}, {always, NodeIdDefaultRole}});
    // Assoc returns the new association's id, which AssocScope then ties to Summer. The Cold link
    // below is tied to Winter the same way.
    Map().AssocScope(Map().Assoc(NodeIdDefaultAssocType,
                                 {{map.hub, NodeIdDefaultRole}, {warm, NodeIdDefaultRole}}),
                     map.summer);
    Map().AssocScope(Map().Assoc(NodeIdDefaultAssocType,
                                 {{map.hub, NodeIdDefaultRole}, {cold, NodeIdDefaultRole}}),
                     map.winter);
    return map;
}

MyFrame& MainWindowTest::OpenMainWindow()
{
    // The flag stays set while the frame is built, shown and given its start-up handlers. It is
    // cleared before the first topic is shown.
    g_StartingUp = true;
    m_frame = new MyFrame("Velmora", wxPoint(0, 50), wxSize(1000, 700), wxDEFAULT_FRAME_STYLE);
    // Code that reaches the window through g_MainFrame sees this frame. TearDown deletes it
    // through m_frame.
    g_MainFrame = m_frame;
    m_frame->Show();
    m_frame->BindStartupHandlers();
    g_StartingUp = false;
    m_frame->ShowTopic(g_CurrentTopicId);
    return *m_frame;
}

void MainWindowTest::PrepareForPreferences()
{
    // Points both settings folders into the test's home folder, so the preferences read and write
    // only files the test created.
    OverrideConfigFolders(wxString::FromUTF8(Home() + "/config"),
                          wxString::FromUTF8(Home() + "/etc"));
    g_ConnectionIndex = 0;
    SetDefaultConnectionColours(255);
    g_ConnectionCustomColors = {false};
    g_ConnectionColorBitmap = {false};
}

void MainWindowTest::HandlePendingEvents()
{
    wxTheApp->ProcessPendingEvents();
}

WindowBouton& MainWindowTest::Pane(int kind)
{
    // kind indexes this array, so it must be 0, 1 or 2.
    WindowBouton* panes[] = {m_frame->m_classesPane, m_frame->m_instancesPane,
                             m_frame->m_linksPane};
    return *panes[kind];
}

std::vector<std::string> MainWindowTest::PaneLabels(int kind)
{
    std::vector<std::string> labels;
    for (const wxString& caption : Pane(kind).ButtonCaptions())
        labels.push_back(caption.utf8_string());
    return labels;
}

BoutonNode* MainWindowTest::PaneButton(int kind, const std::string& label)
{
    // Finds the first button with that label. With duplicate labels, later buttons are never
    // returned.
    const std::vector<std::string> labels = PaneLabels(kind);
    const auto found = std::find(labels.begin(), labels.end(), label);
    if (found == labels.end())
        return nullptr;
    BoutonNode* button =
        Pane(kind).ScrollToButton(static_cast<size_t>(found - labels.begin()));
    // Checks the label again on the button actually scrolled to, and returns null if it does not
    // match.
    return button && button->GetLabelText().utf8_string() == label ? button : nullptr;
}

wxButton* MainWindowTest::NewButton(int kind)
{
    // m_items holds other windows too, so dynamic_cast picks out the buttons. The New button ids
    // are consecutive by kind, so kind 1 looks for IdNewClassTopic + 1.
    for (wxWindow* item : Pane(kind).m_items)
        if (auto* button = dynamic_cast<wxButton*>(item);
            button && button->GetId() == IdNewClassTopic + kind)
            return button;
    return nullptr;
}

}  // namespace testsupport
