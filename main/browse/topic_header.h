// The "Header" pane of the main window: the topic on display, rebuilt by
// each FillTopicHeader from the main window's m_currentTopic.
#pragma once

#include <wx/scrolwin.h>

class wxTextCtrl;

class WindowBandeau : public wxScrolledWindow {
public:
    explicit WindowBandeau(wxWindow* parent);

    // Rebuilds the header from the topic on display; every fill makes new
    // windows.
    void FillTopicHeader();

    // Takes a title that was typed in the title field but not yet confirmed
    // as the name of the topic on display, and marks it for storing.
    void CommitEditedTitle();

    // The title field of the last fill, or null before the first.
    wxTextCtrl* m_title = nullptr;
};
