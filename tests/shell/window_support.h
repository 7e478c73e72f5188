// Helpers for tests of the shell's windows: connection settings to paint
// with, the clicks and keys a user would send, running a dialog modally,
// and pictures of windows for a human to look at.
#pragma once

#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/string.h>

#include <functional>
#include <string>
#include <vector>

class wxControl;

// Two connections whose colours and images all differ (connection 0 is
// white with no images); the second is the current one
// (g_ConnectionIndex 1) and uses its own colours.
void UseTwoConnections();
// The colour of family k (0 labels to 6 default) and the image of family
// 1 to 6 that UseTwoConnections gives the second connection.
wxColour SecondConnectionColour(int family);
wxString SecondConnectionImage(int family);

// Sends what a click on the control of that id sends. For check boxes,
// choices and radio boxes, sets the new state first.
void Click(wxWindow* window, int id);
void Check(wxWindow* window, int id, bool checked);
void Choose(wxWindow* window, int id, int selection);
// The Escape key pressed in the window.
void PressEscape(wxWindow* window);

// Runs the dialog modally; action runs inside its loop, and a dialog still
// open afterwards is cancelled. The code the dialog ended with.
int RunModal(wxDialog* dialog, const std::function<void()>& action);

// Handles the pending events and deletes the windows closed meanwhile.
void HandlePendingEvents();

// The texts of the static texts below window, in creation order.
std::vector<wxString> StaticTexts(wxWindow* window);

// Saves what the window shows on the screen as <name>.png in the build's
// test output folder.
void SaveScreenshot(wxWindow* window, const std::string& name);
