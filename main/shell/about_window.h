// The About box: the release, a contact line, the repository and the
// logged-in user with the main group, and counts of the repository's
// contents, read once when it opens. Modeless; it shows itself and may be
// open several times at once. GUI thread only.
#pragma once

#include <wx/dialog.h>

#include <array>
#include <cstdint>
#include <string>

#include "shell/platform/escape_key.h"

class BitmapPanel;

// What the About box shows of the store. Every count starts at 0, so a
// count whose statement failed reads 0; a name the store does not know
// reads "Unknown".
struct AboutFacts {
    // Users, memberships of users in groups, administrators, topics,
    // documents that are not notes, associations, scopes, roles,
    // association types, class-role memberships.
    std::array<int64_t, 10> counts = {};
    std::string userName;
    std::string groupName;
};
AboutFacts ReadAboutFacts();

class AboutWindow : public wxDialog {
public:
    AboutWindow(wxWindow* parent, wxString title);
    ~AboutWindow() override;

    void OnEscapeHotKey(wxKeyEvent& event);

    BitmapPanel* m_background = nullptr;

private:
    void OnClose(wxCloseEvent& event);

    EscapeKey m_escapeKey;
};
