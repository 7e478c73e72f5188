// The backgrounds of the main window's panes: the settings of the
// connection chosen at login (g_ConnectionIndex). GUI thread.
#pragma once

#include <wx/colour.h>
#include <wx/string.h>

#include <optional>
#include <vector>

// Where a background panel reads one family of the connection's settings
// (its image and colour) at every paint: the connection's entries of the
// family's lists, or, when the lists hold none for it, stand-ins that read
// as no image and white (such a connection has no custom colours, so they
// are never painted). The lists must not grow while a panel reads them.
struct ConnectionFamily {
    wxString* image;
    int* red;
    int* green;
    int* blue;
};
ConnectionFamily ConnectionBackground(std::vector<wxString>& images, std::vector<int>& red,
                                    std::vector<int>& green, std::vector<int>& blue);

// The connection's colour of a family (the low byte of each component,
// opaque), or none when the lists hold no entry for the connection.
std::optional<wxColour> ConnectionColour(const std::vector<int>& red, const std::vector<int>& green,
                                         const std::vector<int>& blue);
