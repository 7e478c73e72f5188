// The "Colors" page of the preferences: how the windows of the connection
// chosen at login are painted, with the system's colours or its own, and
// then, for each of seven window families, with a colour or an image. The
// page works on copies in its controls; Apply, run by the dialog's OK,
// writes them to the per-connection lists and the configuration. GUI
// thread only.
#pragma once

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

class ColorsPanel : public BitmapPanel {
public:
    // Builds the page on the dialog's notebook, painted itself with the
    // Default family's settings.
    explicit ColorsPanel(wxWindow* parent);
    ~ColorsPanel() override;

    // Stores what the page shows for the connection g_ConnectionIndex: its
    // two switches, the seven colours and the six images, in the lists that
    // the background panels paint from and, when there is one, in config
    // (not flushed).
    void Apply(wxConfigBase* config);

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
