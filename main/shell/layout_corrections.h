// Start-up's corrections of the user's window layouts (g_WindowLayouts)
// before any window takes its place from them.
#pragma once

#include <vector>

#include "lodestore.h"

// Brings every record onto a screen of that size: a negative x or y becomes
// 20 and a negative width or height 100; an x or y beyond the screen becomes
// 50 pixels short of its edge; a width or height beyond it becomes the
// screen's. A list of fewer than sixteen records is filled up with empty
// ones. Then a main window record that is all zero gets the screen's width,
// half its height, and the place (0, 50).
void CorrectWindowLayouts(std::vector<WindowLayout>& layouts, int screenWidth, int screenHeight);

// Default places of the windows that have never been placed (x, y, width
// and height all zero): the shortcuts window (50, 100, 150, 200), and the
// association window, the users and groups windows and the scope editors at
// (100, 100) with their sizes left 0.
void PlaceUnplacedWindows(std::vector<WindowLayout>& layouts);
