/*
 * Opens the main frame for start-up a pixel short of its stored size and registers it as
 * g_MainFrame. SizeProgramMainWindow later gives it the full size, and only then binds the frame's
 * own size handler.
 */
#include "browse/main_window_start.h"

#include "browse/main_frame.h"
#include "shell/globals.h"

wxFrame* OpenProgramMainWindow(const WindowLayout& layout)
{
    auto* frame = new MyFrame(MainWindowTitle(), wxPoint(layout.x, layout.y),
                              wxSize(layout.width - 1, layout.height - 1), wxDEFAULT_FRAME_STYLE);
    g_MainFrame = frame;
    frame->Show();
    frame->m_documentPage = 0;
    frame->BindStartupHandlers();
    return frame;
}

void SizeProgramMainWindow(wxFrame* frame, const WindowLayout& layout)
{
    auto* mainFrame = static_cast<MyFrame*>(frame);
    mainFrame->SetSize(layout.width, layout.height);
    mainFrame->Bind(wxEVT_SIZE, &MyFrame::OnSize, mainFrame);
}
