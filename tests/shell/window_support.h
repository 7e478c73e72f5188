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

#include "dialog_testing.h"

class wxControl;

// Two connections whose colours and images all differ (connection 0 is
// white with no images); the second is the current one
// (g_ConnectionIndex 1) and uses its own colours.
void UseTwoConnections();
// The colour of family k (0 labels to 6 default) and the image of family
// 1 to 6 that UseTwoConnections gives the second connection.
wxColour SecondConnectionColour(int family);
wxString SecondConnectionImage(int family);

// Sets a check box and sends what its click sends. Click and Choose come
// from dialog_testing.h.
void Check(wxWindow* window, int id, bool checked);
// The Escape key pressed in the window.
void PressEscape(wxWindow* window);

// Runs the dialog modally; action runs inside its loop, and a dialog still
// open afterwards is cancelled. The code the dialog ended with.
int RunModal(wxDialog* dialog, const std::function<void()>& action);

// Handles the pending events and deletes the windows closed meanwhile.
void HandlePendingEvents();

// The texts of the static texts below window, in creation order.
std::vector<wxString> StaticTexts(wxWindow* window);

