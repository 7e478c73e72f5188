// The panel that carries a rich-text editor and its tool bar. It offers
// every command event first to the focused control inside it, so that the
// tool bar's clipboard and undo tools act on the editor, and passes on what
// that control does not handle, once. GUI thread.
#pragma once

#include <wx/panel.h>

class NotePanel : public wxPanel {
public:
    explicit NotePanel(wxWindow* parent);
    ~NotePanel() override;

    bool ProcessEvent(wxEvent& event) override;
};
