// The "Colors" page: what it shows of the connection, its two switches, the
// choosers its buttons open, and what Apply stores.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>

#include "dialog_expectations.h"
#include "shell/colors_panel.h"
#include "shell/configuration.h"
#include "shell/globals.h"
#include "shell/platform/config_store.h"
#include "test_files.h"
#include "window_support.h"

namespace {

// Family indices in the order of the page's seven buttons; Default is the last, 6.
constexpr int Labels = 0, Header = 1, Classes = 2, Instances = 3, Default = 6;

// Button ids are consecutive from ColorsFamilyFirstId, e.g. Default is ColorsFamilyFirstId + 6.
int ButtonId(int family) { return ColorsFamilyFirstId + family; }

class ColorsPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The page is expected to show connection index 1: the tests read the second connection's
        // values and CON2_ keys.
        UseTwoConnections();
        // The file chooser proposes only folders that exist.
        m_images = m_config.path() / "images";
        m_pictures = m_config.path() / "pictures";
        // Empty files are enough; the chooser tests use only their paths and the folders they
        // create.
        WriteWholeFile(m_images / "instances.png", "");
        WriteWholeFile(m_pictures / "sea.png", "");
        WriteWholeFile(m_pictures / "a&b" / "header.png", "");
        // Gives the Instances family of the shown connection an image, so its chooser opens in
        // m_images.
        g_InstancesBitmaps[1] = PathText(m_images / "instances.png");
        // Cleared so that the folder proposed for a family with no image comes only from a choice
        // made during the test.
        g_LastBitmapFolder.clear();
        // User and system configuration go to the temporary folder, so Apply writes nothing
        // outside it.
        OverrideConfigFolders(PathText(m_config.path() / "user"), PathText(m_config.path() / "etc"));
        m_frame = new wxFrame(nullptr, wxID_ANY, "Colors");
        m_page = new ColorsPanel(m_frame);
        m_frame->SetClientSize(m_page->GetBestSize());
        m_frame->Show();
    }
    void TearDown() override
    {
        delete m_frame;
        OverrideConfigFolders("", "");
    }

    wxWindow* Button(int family) { return m_page->FindWindow(ButtonId(family)); }

    // Applies the page to a fresh store of the profile; the stored entries.
    std::map<std::string, std::string> ApplyAndRead()
    {
        // Opens the store anew after Apply has written it, reads back every entry of its current
        // group as text and returns them by key.
        std::unique_ptr<wxConfigBase> config = OpenConfigStore("Colors");
        ApplyConnectionColours(m_page->Choice(), config.get());
        config->Flush();
        std::map<std::string, std::string> entries;
        wxString key;
        long cookie = 0;
        for (bool more = config->GetFirstEntry(key, cookie); more;
             more = config->GetNextEntry(key, cookie))
            entries[key.ToStdString()] = config->Read(key, "").ToStdString();
        return entries;
    }

    TempDir m_config;
    std::filesystem::path m_images, m_pictures;
    wxFrame* m_frame = nullptr;
    ColorsPanel* m_page = nullptr;
};

TEST_F(ColorsPanelTest, ShowsTheSettingsOfTheConnectionChosenAtLogin)
{
    // Selection 1 of the customize switch means own settings; selection 0 of the other switch
    // means colour mode.
    EXPECT_EQ(m_page->m_customizeRadio->GetSelection(), 1);
    EXPECT_EQ(m_page->m_colorBitmapRadio->GetSelection(), 0);
    EXPECT_EQ(m_page->m_customizeRadio->GetId(), ColorsCustomizeRadioId);
    EXPECT_EQ(m_page->m_colorBitmapRadio->GetId(), ColorsColorBitmapRadioId);
    ASSERT_EQ(m_page->m_swatches.size(), 7u);
    ASSERT_EQ(m_page->m_bitmapLabels.size(), 7u);
    // The Labels and Header families share one image label, which is why the hidden-label check
    // below starts after Labels.
    EXPECT_EQ(m_page->m_bitmapLabels[Labels], m_page->m_bitmapLabels[Header]);
    const char* buttonLabels[] = {"Labels Color", "Header",  "Classes",
                                  "Instances",    "Associations", "Notes",
                                  "Default (Other Windows)"};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(Button(k)->GetLabel(), buttonLabels[k]);
        EXPECT_TRUE(Button(k)->IsEnabled()) << k;
        EXPECT_EQ(m_page->m_swatches[k]->GetBackgroundColour(), SecondConnectionColour(k)) << k;
        EXPECT_TRUE(m_page->m_swatches[k]->IsShown()) << "colour mode shows every swatch " << k;
        if (k > Labels) {
            EXPECT_FALSE(m_page->m_bitmapLabels[k]->IsShown()) << k;
        }
    }
    // Header shows the translated None, Classes no image, Instances the path set in SetUp.
    EXPECT_EQ(m_page->m_bitmapLabels[Header]->GetLabelText(), _("None"));
    EXPECT_EQ(m_page->m_bitmapLabels[Classes]->GetLabelText(), "");
    EXPECT_EQ(m_page->m_bitmapLabels[Instances]->GetLabelText(), g_InstancesBitmaps[1]);
    // The page paints itself with the Default family.
    wxBitmap painted(8, 8, 24);
    {
        wxMemoryDC dc(painted);
        m_page->DrawBackground(dc, wxSize(8, 8));
    }
    const wxImage image = painted.ConvertToImage();
    EXPECT_EQ(wxColour(image.GetRed(4, 4), image.GetGreen(4, 4), image.GetBlue(4, 4)),
              SecondConnectionColour(Default));
    SaveScreenshot(m_frame, "colors_page_colour_mode");
}

TEST_F(ColorsPanelTest, SystemDefaultsDisableTheChoicesButStillStoreTheValues)
{
    // Choosing system defaults greys out the colour/image switch and all seven buttons.
    Choose(m_page, ColorsCustomizeRadioId, 0);
    EXPECT_FALSE(m_page->m_colorBitmapRadio->IsEnabled());
    for (int k = 0; k < 7; ++k)
        EXPECT_FALSE(Button(k)->IsEnabled()) << k;

    // Apply still writes every colour and image of the connection along with the switches.
    auto stored = ApplyAndRead();
    EXPECT_EQ(stored["CON2_DEFAULTSYSTEMCOLORS_CUSTOMIZE"], "0");
    EXPECT_EQ(stored["CON2_COLOR_BITMAP"], "0");
    EXPECT_EQ(stored["CON2_HEADERCOLOR_GREEN"], std::to_string(SecondConnectionColour(Header).Green()));
    EXPECT_EQ(stored["CON2_DEFAULTBITMAP"], SecondConnectionImage(Default).ToStdString());
    EXPECT_EQ(stored["CON2_HEADERBITMAP"], "None") << "the translated word is stored as None";
    EXPECT_EQ(stored.count("CON1_HEADERCOLOR_GREEN"), 0u) << "only the current connection";
    // Apply also updates the in-memory setting of the shown connection.
    EXPECT_FALSE(g_ConnectionCustomColors[1]);

    Choose(m_page, ColorsCustomizeRadioId, 1);
    EXPECT_TRUE(m_page->m_colorBitmapRadio->IsEnabled());
    EXPECT_TRUE(Button(Default)->IsEnabled());
}

TEST_F(ColorsPanelTest, BitmapModeShowsImagesAndKeepsTheLabelsColour)
{
    // Image mode hides every swatch but the Labels one and shows the image labels of the other
    // families.
    Choose(m_page, ColorsColorBitmapRadioId, 1);
    EXPECT_TRUE(m_page->m_swatches[Labels]->IsShown());
    for (int k = Header; k <= Default; ++k) {
        EXPECT_FALSE(m_page->m_swatches[k]->IsShown()) << k;
        EXPECT_TRUE(m_page->m_bitmapLabels[k]->IsShown()) << k;
    }
    m_frame->SetClientSize(m_page->GetBestSize());
    SaveScreenshot(m_frame, "colors_page_bitmap_mode");

    // The labels family still chooses a colour.
    wxColour initial;
    wxString title;
    // The Labels button still opens the colour chooser, starting from the family's colour; the
    // chooser answers (1, 2, 3) and the swatch takes it.
    wxTEST_DIALOG(Click(m_page, ButtonId(Labels)),
                  ExpectColour(wxColour(1, 2, 3), &initial, &title));
    EXPECT_EQ(initial, SecondConnectionColour(Labels));
    EXPECT_EQ(title, "Choose the background colour");
    EXPECT_EQ(m_page->m_swatches[Labels]->GetBackgroundColour(), wxColour(1, 2, 3));
}

TEST_F(ColorsPanelTest, TheImageChooserProposesTheFolderOfTheImageOrTheLastOne)
{
    Choose(m_page, ColorsColorBitmapRadioId, 1);
    const wxString sea = PathText(m_pictures / "sea.png");
    const wxString header = PathText(m_pictures / "a&b" / "header.png");
    // The folder of the image chosen for the family.
    wxTEST_DIALOG(Click(m_page, ButtonId(Instances)), ExpectFile(PathText(m_images), sea));
    EXPECT_EQ(m_page->m_bitmapLabels[Instances]->GetLabelText(), sea);
    EXPECT_EQ(g_LastBitmapFolder, PathText(m_pictures));

    // No image ("None", or none set): the folder of the last one chosen.
    wxTEST_DIALOG(Click(m_page, ButtonId(Header)), ExpectFile(PathText(m_pictures), header));
    EXPECT_EQ(m_page->m_bitmapLabels[Header]->GetLabelText(), header);
    EXPECT_EQ(g_LastBitmapFolder, PathText(m_pictures / "a&b"));

    // A cancelled chooser changes nothing.
    wxTEST_DIALOG(Click(m_page, ButtonId(Classes)), ExpectFile(PathText(m_pictures / "a&b"), ""));
    EXPECT_EQ(m_page->m_bitmapLabels[Classes]->GetLabelText(), "");

    auto stored = ApplyAndRead();
    // Apply stores the chosen paths, a cancelled family's empty one, and image mode as 1; it also
    // copies them into the globals of connection 1 only.
    EXPECT_EQ(stored["CON2_INSTANCESBITMAP"], sea.ToStdString());
    EXPECT_EQ(stored["CON2_HEADERBITMAP"], header.ToStdString());
    EXPECT_EQ(stored["CON2_CLASSESBITMAP"], "");
    EXPECT_EQ(stored["CON2_COLOR_BITMAP"], "1");
    EXPECT_EQ(g_InstancesBitmaps[1], sea);
    EXPECT_EQ(g_HeaderBitmaps[1], header);
    EXPECT_TRUE(g_ConnectionColorBitmap[1]);
    EXPECT_EQ(g_InstancesBitmaps[0], "") << "the other connection keeps its own";
}

TEST_F(ColorsPanelTest, ColoursAreChosenFromTheSwatchAndStoredAsThreeComponents)
{
    wxColour initial;
    // The chooser opens on the family's current colour; the answer goes to the swatch.
    wxTEST_DIALOG(Click(m_page, ButtonId(Classes)), ExpectColour(wxColour(200, 100, 0), &initial));
    EXPECT_EQ(initial, SecondConnectionColour(Classes));
    EXPECT_EQ(m_page->m_swatches[Classes]->GetBackgroundColour(), wxColour(200, 100, 0));
    // Cancelled: the swatch keeps its colour.
    wxTEST_DIALOG(Click(m_page, ButtonId(Header)), ExpectColour(wxColour()));
    EXPECT_EQ(m_page->m_swatches[Header]->GetBackgroundColour(), SecondConnectionColour(Header));
    // Choosing changes only the page; the global colour moves only on Apply.
    EXPECT_EQ(g_ClassesColorRed[1], SecondConnectionColour(Classes).Red()) << "not before Apply";

    auto stored = ApplyAndRead();
    // Each colour is stored as three entries, one per component.
    EXPECT_EQ(stored["CON2_CLASSESCOLOR_RED"], "200");
    EXPECT_EQ(stored["CON2_CLASSESCOLOR_GREEN"], "100");
    EXPECT_EQ(stored["CON2_CLASSESCOLOR_BLUE"], "0");
    EXPECT_EQ(stored["CON2_DEFAULTSYSTEMCOLORS_CUSTOMIZE"], "1");
    EXPECT_EQ(g_ClassesColorRed[1], 200);
    EXPECT_EQ(g_ClassesColorGreen[1], 100);
    EXPECT_EQ(g_ClassesColorBlue[1], 0);
    // Connection 0's red stays 255 after Apply.
    EXPECT_EQ(g_ClassesColorRed[0], 255) << "the other connection keeps its own";
    // Header's image was never chosen in this test, so after Apply it is still None.
    EXPECT_EQ(g_HeaderBitmaps[1], "None");
}

}  // namespace
