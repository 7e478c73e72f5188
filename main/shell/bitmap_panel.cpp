/*
 * Paints window backgrounds from settings held elsewhere. A ScaledImage keeps a decoded picture
 * plus a copy scaled to the last painted size. The two panel classes decide at each paint whether
 * to draw that picture, a flat colour or nothing. BitmapPanel reads the current connection's two
 * switches at every paint and reloads its image when the path it points to has changed, while
 * BitmapPanelLogin loads only at construction. RefreshBackgroundPanels walks all open windows so
 * that changed settings reach the next paint.
 */
#include "shell/bitmap_panel.h"

#include <wx/dcclient.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include "shell/globals.h"
#include "shell/platform/files.h"

namespace {

// Windows on a background panel: keyboard navigation between their
// controls, and a whole repaint when the size changes, since the image is
// scaled to the panel.
constexpr long PanelStyle = wxTAB_TRAVERSAL | wxNO_BORDER | wxFULL_REPAINT_ON_RESIZE;

// A switch of the current connection; off when the index is outside the list.
bool ConnectionSwitch(const std::vector<bool>& list)
{
    // The sign is checked before the cast, so -1 (no connection) cannot turn into a huge size_t
    // that would pass the bound.
    return g_ConnectionIndex >= 0 && static_cast<size_t>(g_ConnectionIndex) < list.size() &&
        list[g_ConnectionIndex];
}

void RefreshTree(wxWindow* window)
{
    window->Refresh();
    for (wxWindow* child : window->GetChildren())
        RefreshTree(child);
}

}  // namespace

bool IsUsableImagePath(const wxString& path)
{
    return !path.empty() && path != "None" && IsReadableFile(path) == 1;
}

wxImage DecodeImage(const wxString& path)
{
    // A picture that cannot be read simply is not shown.
    wxLogNull quiet;
    wxImage image;
    // wxBITMAP_TYPE_ANY lets the loader pick the format from the file itself, and the wxLogNull
    // above keeps a failed load from showing the library's error message.
    if (!image.LoadFile(path, wxBITMAP_TYPE_ANY))
        return wxImage();
    return image;
}

void ScaledImage::SetImage(const wxImage& image)
{
    m_image = image;
    m_scaled = wxBitmap();
}

void ScaledImage::Draw(wxDC& dc, const wxSize& size)
{
    if (!m_image.IsOk() || size.x <= 0 || size.y <= 0)
        return;
    // The scaled copy is rebuilt only when the size differs from its own. For example, a resize
    // from 400x300 to 500x300 rescales once, and later paints at 500x300 reuse that copy.
    if (!m_scaled.IsOk() || m_scaled.GetSize() != size)
        m_scaled = wxBitmap(m_image.Scale(size.x, size.y, wxIMAGE_QUALITY_NORMAL));
    dc.DrawBitmap(m_scaled, 0, 0, true);
}

// ---------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(BitmapPanel, wxPanel)
    EVT_PAINT(BitmapPanel::OnPaint)
wxEND_EVENT_TABLE()

wxPanel* NewDefaultBackgroundPanel(wxWindow* parent)
{
    const size_t connection = static_cast<size_t>(g_ConnectionIndex);
    // All four lists are checked, since the index may lie within one and outside another. With no
    // connection the result is a plain wxPanel showing system colours.
    if (g_ConnectionIndex >= 0 && connection < g_DefaultBitmaps.size() &&
        connection < g_DefaultColorRed.size() && connection < g_DefaultColorGreen.size() &&
        connection < g_DefaultColorBlue.size())
        return new BitmapPanel(parent, wxID_ANY, &g_DefaultBitmaps[connection],
                               &g_DefaultColorRed[connection], &g_DefaultColorGreen[connection],
                               &g_DefaultColorBlue[connection]);
    return new wxPanel(parent, wxID_ANY);
}

BitmapPanel::BitmapPanel(wxWindow* parent, int id, wxString* imagePath, int* red, int* green,
                         int* blue)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, PanelStyle, "panel")
    , m_imagePath(imagePath)
    , m_red(red)
    , m_green(green)
    , m_blue(blue)
    , m_loadedPath(*imagePath)
{
    // m_loadedPath was set to the path even when nothing loads here. ReloadImageIfChanged also
    // tests m_image.IsOk(), so the image is still loaded at a later paint once the switch is
    // turned on.
    if (ConnectionSwitch(g_ConnectionColorBitmap) && IsUsableImagePath(*m_imagePath))
        m_image.SetImage(DecodeImage(*m_imagePath));
}

BitmapPanel::~BitmapPanel() = default;

void BitmapPanel::ReloadImageIfChanged()
{
    if (!ConnectionSwitch(g_ConnectionColorBitmap))
        return;
    // Nothing is done when a decoded image exists for the same path. An image that failed to
    // decode is not Ok, so its path is decoded again on the next paint.
    if (m_image.IsOk() && *m_imagePath == m_loadedPath)
        return;
    if (!IsUsableImagePath(*m_imagePath))
        return;
    m_image.SetImage(DecodeImage(*m_imagePath));
    m_loadedPath = *m_imagePath;
}

void BitmapPanel::DrawBackground(wxDC& dc, const wxSize& size)
{
    // The reload depends only on the colour/bitmap switch, so the image is already loaded by the
    // time customizing is turned on.
    ReloadImageIfChanged();
    if (!ConnectionSwitch(g_ConnectionCustomColors))
        return;
    if (ConnectionSwitch(g_ConnectionColorBitmap)) {
        if (IsUsableImagePath(*m_imagePath))
            m_image.Draw(dc, size);
        return;
    }
    const wxColour colour(*m_red, *m_green, *m_blue, wxALPHA_OPAQUE);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(0, 0, size.x, size.y);
}

void BitmapPanel::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    DrawBackground(dc, GetClientSize());
}

// ---------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(BitmapPanelLogin, wxPanel)
    EVT_PAINT(BitmapPanelLogin::OnPaint)
wxEND_EVENT_TABLE()

BitmapPanelLogin::BitmapPanelLogin(wxWindow* parent, int id, wxString* imagePath)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, PanelStyle, "panel")
    , m_imagePath(imagePath)
{
    // The image is decoded only here, so a later change of *m_imagePath is not loaded. A path that
    // stops being usable still hides the image at the next paint, because DrawBackground checks it
    // again.
    if (IsUsableImagePath(*m_imagePath))
        m_image.SetImage(DecodeImage(*m_imagePath));
}

BitmapPanelLogin::~BitmapPanelLogin() = default;

void BitmapPanelLogin::DrawBackground(wxDC& dc, const wxSize& size)
{
    if (IsUsableImagePath(*m_imagePath))
        m_image.Draw(dc, size);
}

void BitmapPanelLogin::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    DrawBackground(dc, GetClientSize());
}

void RefreshBackgroundPanels()
{
    for (wxWindow* window : wxTopLevelWindows)
        RefreshTree(window);
}
