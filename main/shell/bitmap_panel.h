// Background panels: the panel that almost every window lays its controls
// on, painted with the current connection's background (an image scaled to
// the panel, a plain colour, or the system's colours), and the simpler
// panel of the login dialog, which always shows its one image.
//
// The panels keep pointers, never copies, to the settings they paint with:
// the values must outlive the panel and must not move while it exists. The
// connection's two switches are read at every paint from the
// per-connection lists at g_ConnectionIndex; an index outside them reads as
// the system's colours. A change of the settings shows at the panel's next
// paint; RefreshBackgroundPanels asks every open window for one. GUI thread.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/string.h>

class wxDC;

// Whether an image path names a picture to show: not empty, not "None",
// and a file (not a folder) that can be opened for reading.
bool IsUsableImagePath(const wxString& path);

// The image in the file, whatever its type; an empty image, with no message,
// when it cannot be decoded.
wxImage DecodeImage(const wxString& path);

// A copy of the image scaled to the size, drawn from an original that
// stays as it was loaded, with the last copy kept for the next paint of the
// same size.
class ScaledImage {
public:
    void SetImage(const wxImage& image);
    bool IsOk() const { return m_image.IsOk(); }
    // Draws the copy for the size at (0, 0), with its mask.
    void Draw(wxDC& dc, const wxSize& size);

private:
    wxImage m_image;
    wxBitmap m_scaled;
};

class BitmapPanel : public wxPanel {
public:
    BitmapPanel(wxWindow* parent, int id, wxString* imagePath, int* red, int* green, int* blue);
    ~BitmapPanel() override;

    // Paints the background the settings ask for onto dc, over an area of
    // the given size: nothing (system colours, or an image that cannot be
    // shown), the colour, or the image. Loads the image first when the path
    // changed since the last load. OnPaint draws through it.
    void DrawBackground(wxDC& dc, const wxSize& size);

protected:
    void OnPaint(wxPaintEvent& event);

private:
    void ReloadImageIfChanged();

    wxString* m_imagePath;
    ScaledImage m_image;
    int* m_red;
    int* m_green;
    int* m_blue;
    wxString m_loadedPath;

    wxDECLARE_EVENT_TABLE();
};

// A panel painted with the Default family of the current connection; a
// plain panel when there is no connection (g_ConnectionIndex outside the
// lists).
wxPanel* NewDefaultBackgroundPanel(wxWindow* parent);

class BitmapPanelLogin : public wxPanel {
public:
    BitmapPanelLogin(wxWindow* parent, int id, wxString* imagePath);
    ~BitmapPanelLogin() override;

    // Paints the image scaled to the area, or nothing when it could not be
    // loaded at construction.
    void DrawBackground(wxDC& dc, const wxSize& size);

protected:
    void OnPaint(wxPaintEvent& event);

private:
    wxString* m_imagePath;
    ScaledImage m_image;

    wxDECLARE_EVENT_TABLE();
};

// Repaints every open top-level window and everything in it, so that the
// background panels show settings just changed.
void RefreshBackgroundPanels();
