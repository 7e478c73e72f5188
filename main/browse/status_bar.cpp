/*
 * Sets up the main window's status bar with one field, keeping default resize handling.
 */
#include "browse/status_bar.h"

wxBEGIN_EVENT_TABLE(StatusBar, wxStatusBar)
    EVT_SIZE(StatusBar::OnSize)
wxEND_EVENT_TABLE()

StatusBar::StatusBar(wxWindow* parent)
    : wxStatusBar(parent, wxID_ANY)
{
    SetFieldsCount(1);
}

void StatusBar::OnSize(wxSizeEvent& event) { event.Skip(); }
