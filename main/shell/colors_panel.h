// The "Colors" page of the preferences: how the windows of the connection
// chosen at login are painted, with the system's colours or its own, and
// then, for each of seven window families, with a colour or an image. The
// page works on copies in its controls and hands them back as a
// ConnectionColours, which the dialog's opener applies. GUI thread only.
#pragma once

#include <wx/colour.h>
#include <wx/string.h>

#include <array>
#include <vector>

#include "shell/bitmap_panel.h"

class wxColourData;
class wxConfigBase;
class wxRadioBox;
class wxStaticText;

// Ids of the page's controls: the family buttons are
// ColorsFamilyFirstId + k for the families k = 0 (labels) to 6 (default).
inline constexpr int ColorsFamilyFirstId = 14000;
inline constexpr int ColorsFamilyCount = 7;
inline constexpr int ColorsCustomizeRadioId = 14009;
inline constexpr int ColorsColorBitmapRadioId = 14020;

// What the page shows: its two switches, the seven colours and the images
// of the families 1 to 6 as stored ("None" for none; entry 0 unused).
struct ConnectionColours {
    bool customize = false;
    bool colorBitmap = false;
    std::array<wxColour, ColorsFamilyCount> colours;
    std::array<wxString, ColorsFamilyCount> images;
};

// Stores them for the connection g_ConnectionIndex, in the lists that the
// background panels paint from and, when there is one, in config (not
// flushed).
void ApplyConnectionColours(const ConnectionColours& colours, wxConfigBase* config);

class ColorsPanel : public BitmapPanel {
public:
    // Builds the page on the dialog's notebook, painted itself with the
    // Default family's settings.
    explicit ColorsPanel(wxWindow* parent);
    ~ColorsPanel() override;

    ConnectionColours Choice() const;

    void OnCustomizeChoice(wxCommandEvent& event);
    void OnColorBitmapChoice(wxCommandEvent& event);
    void OnChooseBackground(wxCommandEvent& event);

    // Indexed by family; entry 0 of the labels is the Header label again
    // (the labels family has no image), so that 1 to 6 match the buttons.
    std::vector<wxStaticText*> m_bitmapLabels;
    std::vector<wxPanel*> m_swatches;
    wxRadioBox* m_customizeRadio = nullptr;
    wxRadioBox* m_colorBitmapRadio = nullptr;
    wxColourData* m_colourData = nullptr;

private:
    wxDECLARE_EVENT_TABLE();
};
