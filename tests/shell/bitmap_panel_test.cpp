// Background panels: what they paint for each setting of the connection,
// read through their pointers at every paint, and that they do not keep
// repainting.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <chrono>
#include <memory>
#include <thread>

#include "shell/bitmap_panel.h"
#include "shell/globals.h"
#include "test_files.h"

namespace {

// A colour no panel paints, so reading it back means the panel drew nothing there.
const wxColour Canvas(1, 2, 3);  // what the area held before the panel painted
const wxColour Red(255, 0, 0);
const wxColour Blue(0, 0, 255);

// Writes an image of one colour, or of two halves (left, right), in the
// given format; the file name need not match the format.
wxString WriteImage(const std::filesystem::path& file, const wxColour& left, const wxColour& right,
                    wxBitmapType type = wxBITMAP_TYPE_PNG)
{
    // 8 by 4 pixels; columns 0 to 3 take the left colour, 4 to 7 the right.
    wxImage image(8, 4);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 4; ++y) {
            const wxColour& c = x < 4 ? left : right;
            image.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
        }
    EXPECT_TRUE(image.SaveFile(PathText(file), type));
    return PathText(file);
}

wxColour PixelAt(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// What the panel paints over an area of that size.
template <typename Panel>
wxImage Render(Panel* panel, const wxSize& size = wxSize(40, 20))
{
    wxBitmap bitmap(size, 24);
    {
        // The inner scope destroys the memory DC, which deselects the bitmap before it is
        // converted to an image.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(Canvas));
        dc.Clear();
        panel->DrawBackground(dc, size);
    }
    return bitmap.ConvertToImage();
}

class BitmapPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "panels");
        g_ConnectionIndex = 0;
        // One entry per list for connection 0: custom colours on and image mode off, so a new
        // panel paints m_red, m_green and m_blue.
        g_ConnectionCustomColors = {true};
        g_ConnectionColorBitmap = {false};
        m_imagePath = WriteImage(m_folder.path() / "red.png", Red, Red);
    }
    void TearDown() override
    {
        // Deleting the frame also destroys any panels still parented to it.
        delete m_frame;
        g_ConnectionCustomColors.clear();
        g_ConnectionColorBitmap.clear();
    }

    BitmapPanel* MakePanel()
    {
        // The panel gets pointers to the fixture's members, so changes to them show at the next
        // paint without making a new panel.
        return new BitmapPanel(m_frame, wxID_ANY, &m_imagePath, &m_red, &m_green, &m_blue);
    }

    TempDir m_folder;
    wxFrame* m_frame = nullptr;
    wxString m_imagePath;
    // The custom colour expected as (10, 20, 30) whenever the panel paints its own colour.
    int m_red = 10, m_green = 20, m_blue = 30;
};

TEST_F(BitmapPanelTest, PaintsWhatTheConnectionAsksFor)
{
    // A folder whose name looks like an image, for the "a folder" case.
    std::filesystem::create_directory(m_folder.path() / "folder.png");
    struct Case {
        const char* what;
        bool custom;
        bool image;
        wxString path;
        wxColour expected;
    };
    const wxString red = m_imagePath;
    // With system colours, or when the image cannot be used (None, empty, missing, a folder, not a
    // picture), the panel leaves the canvas untouched; only the own colour and a loadable image
    // paint.
    const Case cases[] = {
        {"system colours", false, false, red, Canvas},
        {"system colours, image mode", false, true, red, Canvas},
        {"own colour", true, false, red, wxColour(10, 20, 30)},
        {"own image", true, true, red, Red},
        {"image None", true, true, "None", Canvas},
        {"no image", true, true, "", Canvas},
        {"missing image", true, true, PathText(m_folder.path() / "missing.png"), Canvas},
        {"a folder", true, true, PathText(m_folder.path() / "folder.png"), Canvas},
        {"not a picture", true, true, PathText(m_folder.path() / "text.png"), Canvas},
    };
    // Written before the loop reads it; the case table holds only its path.
    WriteWholeFile(m_folder.path() / "text.png", "not a picture");
    for (const Case& c : cases) {
        g_ConnectionCustomColors = {c.custom};
        g_ConnectionColorBitmap = {c.image};
        m_imagePath = c.path;
        BitmapPanel* panel = MakePanel();
        // (20, 10) is the middle of the default 40 by 20 area.
        EXPECT_EQ(PixelAt(Render(panel), 20, 10), c.expected) << c.what;
        panel->Destroy();
    }
}

TEST_F(BitmapPanelTest, AConnectionOutsideTheListsShowsTheSystemColours)
{
    // Index 3 lies past the one-entry lists, and the panel then paints nothing.
    g_ConnectionIndex = 3;
    BitmapPanel* panel = MakePanel();
    EXPECT_EQ(PixelAt(Render(panel), 0, 0), Canvas);
}

TEST_F(BitmapPanelTest, DecodesAnyImageTypeWhateverItsName)
{
    g_ConnectionColorBitmap = {true};
    // BMP data under a .png name: the panel must not pick the decoder by file extension.
    m_imagePath = WriteImage(m_folder.path() / "really-a-bitmap.png", Blue, Blue, wxBITMAP_TYPE_BMP);
    BitmapPanel* panel = MakePanel();
    EXPECT_EQ(PixelAt(Render(panel), 5, 5), Blue);
}

TEST_F(BitmapPanelTest, ReadsTheSettingsAtEveryPaint)
{
    BitmapPanel* panel = MakePanel();
    EXPECT_EQ(PixelAt(Render(panel), 0, 0), wxColour(10, 20, 30));
    // Changing the pointed-to red is enough for the next paint to use it.
    m_red = 200;
    EXPECT_EQ(PixelAt(Render(panel), 0, 0), wxColour(200, 20, 30)) << "recoloured in place";

    g_ConnectionColorBitmap = {true};
    EXPECT_EQ(PixelAt(Render(panel), 0, 0), Red) << "image switched on";
    m_imagePath = WriteImage(m_folder.path() / "blue.png", Blue, Blue);
    EXPECT_EQ(PixelAt(Render(panel), 0, 0), Blue) << "new path loaded at the next paint";

    // Decoded once per path: a new picture under the same name shows only
    // when the path changes.
    WriteImage(m_folder.path() / "blue.png", Red, Red);
    // Same path, so the image decoded earlier is still shown although the file now holds red.
    EXPECT_EQ(PixelAt(Render(panel), 0, 0), Blue);

    g_ConnectionCustomColors = {false};
    EXPECT_EQ(PixelAt(Render(panel), 0, 0), Canvas) << "system colours again";
}

TEST_F(BitmapPanelTest, ScalesACopyAndKeepsTheOriginal)
{
    g_ConnectionColorBitmap = {true};
    m_imagePath = WriteImage(m_folder.path() / "halves.png", Red, Blue);
    BitmapPanel* panel = MakePanel();
    // Painting at 1 by 1 scales the image down; the following large paint still shows both halves,
    // so the scaled result was a copy and the original image stayed whole.
    Render(panel, wxSize(1, 1));  // one pixel mixes both halves
    wxImage large = Render(panel, wxSize(80, 20));
    // In an 80-pixel-wide area x = 10 falls in the left (red) half and x = 70 in the right (blue)
    // half.
    EXPECT_EQ(PixelAt(large, 10, 10), Red);
    EXPECT_EQ(PixelAt(large, 70, 10), Blue);
}

TEST_F(BitmapPanelTest, TheLoginPanelShowsItsImageWhateverTheConnection)
{
    g_ConnectionCustomColors = {false};
    // The login panel takes only an image path and paints it even though custom colours are off.
    BitmapPanelLogin* panel = new BitmapPanelLogin(m_frame, wxID_ANY, &m_imagePath);
    EXPECT_EQ(PixelAt(Render(panel), 20, 10), Red);

    wxString missing = PathText(m_folder.path() / "missing.png");
    BitmapPanelLogin* empty = new BitmapPanelLogin(m_frame, wxID_ANY, &missing);
    EXPECT_EQ(PixelAt(Render(empty), 20, 10), Canvas);
}

TEST_F(BitmapPanelTest, ShownPanelsPaintOnlyWhenAsked)
{
    g_ConnectionColorBitmap = {true};
    BitmapPanel* panel = MakePanel();
    int paints = 0;
    // Counts paints; Skip lets the panel's own paint handler run as well.
    panel->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    m_frame->SetClientSize(200, 100);
    m_frame->Show();
    // Lets the display deliver its paints: until none came for a while, or
    // three seconds passed.
    auto settle = [&paints] {
        int quiet = 0;
        for (int i = 0; i < 300 && (paints == 0 || quiet < 20); ++i) {
            const int before = paints;
            wxYield();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            quiet = paints == before ? quiet + 1 : 0;
        }
    };
    settle();
    const int afterShow = paints;
    EXPECT_GT(afterShow, 0);
    // A second settle with nothing asked of the panel must bring no further paint.
    settle();
    EXPECT_EQ(paints, afterShow) << "the panel kept repainting by itself";

    // RefreshBackgroundPanels must bring at least one new paint of the shown panel.
    RefreshBackgroundPanels();
    settle();
    EXPECT_GT(paints, afterShow) << "a refresh of every window repaints the panel";
}

}  // namespace
