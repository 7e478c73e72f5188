// Main-window tests: a real repository in a fresh home folder, opened
// through the program's own binding of the plug-in, the login state filled
// as a login would (without its dialog), and a real MyFrame under Xvfb.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

#include "browse/command_ids.h"
#include "browse/link_panes.h"
#include "browse/main_frame.h"
#include "map_builder.h"
#include "store_fixture.h"
#include "dialog_testing.h"

class wxButton;

namespace testsupport {

class MainWindowTest : public StoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs the built-in account in (as a login does) and fills the caches
    // and the history as start-up does. multiUser makes the connection count
    // as multi-user, so that the rights filter and its fallbacks apply.
    void LogIn(bool multiUser = false);
    // Builds the main window as start-up does and shows the topic at the
    // history cursor.
    MyFrame& OpenMainWindow();
    // Settings files in the home folder and the connection's plain colours,
    // which the preferences read and paint.
    void PrepareForPreferences();
    // Handles the events waiting in the queue.
    void HandlePendingEvents();

    // Scopes Summer and Winter; Hub linked to Always (no scope), Warm
    // (Summer) and Cold (Winter).
    struct SeasonalMap {
        int64_t summer, winter, hub;
    };
    SeasonalMap BuildSeasonalMap();

    MapBuilder& Map() { return *m_map; }
    MyFrame& Frame() { return *m_frame; }

    // The link pane of that kind.
    WindowBouton& Pane(int kind);
    // The labels of the topic buttons of a link pane, in order, in view or
    // not.
    std::vector<std::string> PaneLabels(int kind);
    // The topic button of a link pane with that label, scrolled into view,
    // or null.
    BoutonNode* PaneButton(int kind, const std::string& label);
    // The "New" button of a link pane, or null.
    wxButton* NewButton(int kind);

    // Every association between a and b as "type roleA roleB scope" (scope
    // 0 for none), in the order of the associations.
    std::vector<std::string> LinksBetween(int64_t a, int64_t b);
    // One entry of LinksBetween.
    static std::string Link(int64_t type, int64_t roleA, int64_t roleB, int64_t scope = 0);

    // From the first call on, counts in m_refreshes the redisplays posted to
    // the main window; the frame still handles them. Makes the redisplay
    // request, as start-up does, when the test has none.
    void CountRefreshes();

    std::unique_ptr<MapBuilder> m_map;
    MyFrame* m_frame = nullptr;
    int m_refreshes = 0;

private:
    bool m_counting = false;
    wxCommandEvent m_ownRefresh{wxEVT_MENU, IdRefreshTopic};
    bool m_ownsRefresh = false;
};

}  // namespace testsupport

