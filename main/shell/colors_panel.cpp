/*
 * Builds the preferences page that edits the current connection's background settings, and writes
 * an edited set back. The constructor reads the stored switches, the seven colours and the six
 * image paths into radio boxes, swatch panels and path labels. The handlers then change only those
 * controls, and Choice collects them into a ConnectionColours. ApplyConnectionColours copies that
 * set into the per-connection lists at g_ConnectionIndex and, when given a store, into it. The
 * page is itself a BitmapPanel, painted with the Default family through pointers into those same
 * lists.
 */
#include "shell/colors_panel.h"

#include <wx/button.h>
#include <wx/cmndata.h>
#include <wx/colordlg.h>
#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "shell/configuration.h"
#include "shell/globals.h"
#include "shell/platform/folders.h"

namespace {

// The button labels of the families, in family order.
const char* const FamilyLabels[ColorsFamilyCount] = {
    wxTRANSLATE("Labels Color"), wxTRANSLATE("Header"),       wxTRANSLATE("Classes"),
    wxTRANSLATE("Instances"),    wxTRANSLATE("Associations"), wxTRANSLATE("Notes"),
    wxTRANSLATE("Default (Other Windows)"),
};
// Family numbers index FamilyLabels, the button ids, and the swatch and label vectors alike.
constexpr int LabelsFamily = 0;
constexpr int DefaultFamily = 6;
// The families of the main window's grid.
constexpr int FirstGridFamily = 1;
constexpr int LastGridFamily = 5;

size_t Connection() { return static_cast<size_t>(g_ConnectionIndex); }

// A colour component (0 red, 1 green, 2 blue) of a family, for the
// connection chosen at login.
int& Component(int family, int component)
{
    // Each family has three components in ConnectionColorLists order. For example, family 6
    // (Default) with component 2 gives entry 20, the Default blue list.
    return (*ConnectionColorLists()[3 * family + component])[Connection()];
}

// The image path of a family of 1 to 6.
wxString& ImagePath(int family) { return (*ConnectionBitmapLists()[family - 1])[Connection()]; }

wxColour FamilyColour(int family)
{
    return wxColour(Component(family, 0), Component(family, 1), Component(family, 2),
                    wxALPHA_OPAQUE);
}

// "None" is stored for no image and shown in the user's language.
wxString ShownPath(const wxString& path) { return path == "None" ? _("None") : path; }
// Turns the translated "None" shown in a label back into the stored "None", so that word is never
// saved as a real path.
wxString StoredPath(const wxString& shown) { return shown == _("None") ? wxString("None") : shown; }

// Item 1 of both radio boxes is the active choice ("Customized", "Bitmap"), so any selection other
// than 0 counts as selected.
bool IsSelected(const wxRadioBox* radio) { return radio->GetSelection() != 0; }

}  // namespace

wxBEGIN_EVENT_TABLE(ColorsPanel, BitmapPanel)
    EVT_RADIOBOX(ColorsCustomizeRadioId, ColorsPanel::OnCustomizeChoice)
    EVT_RADIOBOX(ColorsColorBitmapRadioId, ColorsPanel::OnColorBitmapChoice)
    EVT_COMMAND_RANGE(ColorsFamilyFirstId, ColorsFamilyFirstId + ColorsFamilyCount - 1,
                      wxEVT_BUTTON, ColorsPanel::OnChooseBackground)
wxEND_EVENT_TABLE()

ColorsPanel::ColorsPanel(wxWindow* parent)
    : BitmapPanel(parent, wxID_ANY, &g_DefaultBitmaps[Connection()],
                  &g_DefaultColorRed[Connection()], &g_DefaultColorGreen[Connection()],
                  &g_DefaultColorBlue[Connection()])
    , m_colourData(new wxColourData)
{
    const wxString customizeItems[] = {_("System Defaults"), _("Customized")};
    m_customizeRadio = new wxRadioBox(this, ColorsCustomizeRadioId, wxEmptyString,
                                      wxDefaultPosition, wxDefaultSize, 2, customizeItems, 2,
                                      wxRA_SPECIFY_COLS);
    // Both radio boxes start from the connection's stored switches, with item 0 as the off state.
    m_customizeRadio->SetSelection(g_ConnectionCustomColors[Connection()] ? 1 : 0);
    const wxString colorBitmapItems[] = {_("Color"), _("Bitmap")};
    m_colorBitmapRadio = new wxRadioBox(this, ColorsColorBitmapRadioId, wxEmptyString,
                                        wxDefaultPosition, wxDefaultSize, 2, colorBitmapItems, 2,
                                        wxRA_SPECIFY_COLS);
    m_colorBitmapRadio->SetSelection(g_ConnectionColorBitmap[Connection()] ? 1 : 0);

    wxButton* buttons[ColorsFamilyCount];
    wxStaticText* labels[ColorsFamilyCount] = {};
    wxPanel* swatches[ColorsFamilyCount];
    for (int k = 0; k < ColorsFamilyCount; ++k) {
        buttons[k] = new wxButton(this, ColorsFamilyFirstId + k, wxGetTranslation(FamilyLabels[k]));
        // The Labels family has no image and so no path label; its entry stays null until it is
        // filled below.
        if (k != LabelsFamily) {
            labels[k] = new wxStaticText(this, wxID_ANY, wxEmptyString);
            labels[k]->SetLabelText(ShownPath(ImagePath(k)));
        }
        // Families 0, 1 and 6 get swatches 50 pixels wide as their initial size; the others take
        // the default size.
        const bool narrow = k == LabelsFamily || k == FirstGridFamily || k == DefaultFamily;
        swatches[k] = new wxPanel(this, wxID_ANY, wxDefaultPosition,
                                  narrow ? wxSize(50, -1) : wxDefaultSize,
                                  wxTAB_TRAVERSAL | wxNO_BORDER);
        // Each swatch holds its family's colour as its background colour, which Choice later reads
        // back.
        swatches[k]->SetBackgroundColour(FamilyColour(k));
    }

    auto* page = new wxBoxSizer(wxVERTICAL);
    auto* customizeRow = new wxBoxSizer(wxHORIZONTAL);
    customizeRow->Add(m_customizeRadio, wxSizerFlags(0));
    page->Add(customizeRow, wxSizerFlags(0).Expand());

    auto* labelsRow = new wxBoxSizer(wxHORIZONTAL);
    labelsRow->Add(buttons[LabelsFamily], wxSizerFlags(0));
    labelsRow->Add(swatches[LabelsFamily], wxSizerFlags(1).Expand());
    page->Add(labelsRow, wxSizerFlags(0).Expand().Border(wxALL, 5));

    auto* background = new wxStaticBoxSizer(wxVERTICAL, this, _("Background Color"));
    auto* colorBitmapRow = new wxBoxSizer(wxHORIZONTAL);
    colorBitmapRow->Add(m_colorBitmapRadio, wxSizerFlags(0));
    background->Add(colorBitmapRow, wxSizerFlags(0).Expand().Border(wxALL, 5));
    auto* mainWindowRow = new wxBoxSizer(wxHORIZONTAL);
    mainWindowRow->Add(new wxStaticText(this, wxID_ANY, _("Main Window")),
                       wxSizerFlags(0).Border(wxALL, 5));
    // The grid has three columns (button, path label, swatch) with 5-pixel gaps. The label and
    // swatch columns share spare width equally, and only one of the two is shown at a time.
    auto* grid = new wxFlexGridSizer(3, 5, 5);
    grid->AddGrowableCol(1, 1);
    grid->AddGrowableCol(2, 1);
    for (int k = FirstGridFamily; k <= LastGridFamily; ++k) {
        grid->Add(buttons[k], wxSizerFlags(1).Expand());
        grid->Add(labels[k], wxSizerFlags(1).Expand());
        grid->Add(swatches[k], wxSizerFlags(1).Expand());
    }
    mainWindowRow->Add(grid, wxSizerFlags(1).Expand().Border(wxALL, 5));
    background->Add(mainWindowRow, wxSizerFlags(1).Expand().Border(wxALL, 5));
    page->Add(background, wxSizerFlags(1).Expand().Border(wxALL, 5));

    auto* defaultRow = new wxBoxSizer(wxHORIZONTAL);
    defaultRow->Add(buttons[DefaultFamily], wxSizerFlags(0).Border(wxALL, 5));
    defaultRow->Add(labels[DefaultFamily], wxSizerFlags(1).Expand().Border(wxALL, 5));
    defaultRow->Add(swatches[DefaultFamily], wxSizerFlags(1).Expand().Border(wxALL, 5));
    page->Add(defaultRow, wxSizerFlags(0));

    // Entry 0 is filled with the Header label so that no entry of m_bitmapLabels is null. The
    // loops over labels start at 1 anyway.
    labels[LabelsFamily] = labels[FirstGridFamily];
    m_bitmapLabels.assign(labels, labels + ColorsFamilyCount);
    m_swatches.assign(swatches, swatches + ColorsFamilyCount);

    SetSizer(page);
    Layout();
    // Calling both handlers with an empty event makes the enabling and visibility of the controls
    // match the radio boxes' initial state.
    wxCommandEvent none;
    OnCustomizeChoice(none);
    OnColorBitmapChoice(none);
}

ColorsPanel::~ColorsPanel() { delete m_colourData; }

void ColorsPanel::OnCustomizeChoice(wxCommandEvent&)
{
    const bool enabled = IsSelected(m_customizeRadio);
    m_colorBitmapRadio->Enable(enabled);
    // Only the family buttons are looked up by id and switched; the path labels and swatches stay
    // enabled.
    for (int k = 0; k < ColorsFamilyCount; ++k)
        FindWindow(ColorsFamilyFirstId + k)->Enable(enabled);
}

void ColorsPanel::OnColorBitmapChoice(wxCommandEvent&)
{
    const bool bitmap = IsSelected(m_colorBitmapRadio);
    // The labels family has no image: its swatch always shows.
    for (int k = LabelsFamily + 1; k < ColorsFamilyCount; ++k) {
        // In bitmap mode each family from 1 to 6 shows its path label in place of its swatch.
        // Refresh and Layout follow because this changes which controls take space.
        m_swatches[k]->Show(!bitmap);
        m_bitmapLabels[k]->Show(bitmap);
    }
    Refresh();
    Layout();
}

void ColorsPanel::OnChooseBackground(wxCommandEvent& event)
{
    const int k = event.GetId() - ColorsFamilyFirstId;
    // The index is checked before it is used in the vectors.
    if (k < 0 || k >= ColorsFamilyCount)
        return;
    // The Labels family always takes a colour; the other families take an image only while Bitmap
    // is selected.
    if (k != LabelsFamily && IsSelected(m_colorBitmapRadio)) {
        wxStaticText* label = m_bitmapLabels[k];
        // The folder of the image shown, unless it is one of the program's own.
        const wxString folder = DialogStartFolder(
            wxFileName(label->GetLabelText()).GetPath(wxPATH_GET_VOLUME), g_LastBitmapFolder);
        wxFileDialog chooser(this, _("Choose a background bitmap"), folder, wxEmptyString,
                             "PNG files (*.png)|*.png|BMP files (*.bmp)|*.bmp|GIF files (*.gif)|*.gif",
                             wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        // The chosen path is only shown in the label and reaches the settings through Choice.
        // g_LastBitmapFolder, in contrast, is updated at once.
        if (chooser.ShowModal() == wxID_OK) {
            label->SetLabelText(chooser.GetPath());
            g_LastBitmapFolder = wxFileName(chooser.GetPath()).GetPath(wxPATH_GET_VOLUME);
        }
    } else {
        wxPanel* swatch = m_swatches[k];
        // The shared wxColourData keeps the dialog's custom colours from one choice to the next;
        // only its current colour is set from the swatch.
        m_colourData->SetColour(swatch->GetBackgroundColour());
        wxColourDialog chooser(this, m_colourData);
        chooser.SetTitle(_("Choose the background colour"));
        if (chooser.ShowModal() == wxID_OK) {
            *m_colourData = chooser.GetColourData();
            swatch->SetBackgroundColour(m_colourData->GetColour());
            swatch->Refresh();
        }
    }
    Layout();
}

ConnectionColours ColorsPanel::Choice() const
{
    ConnectionColours chosen;
    chosen.customize = IsSelected(m_customizeRadio);
    chosen.colorBitmap = IsSelected(m_colorBitmapRadio);
    for (int k = 0; k < ColorsFamilyCount; ++k)
        chosen.colours[k] = m_swatches[k]->GetBackgroundColour();
    // Entry 0 of images stays empty, since the Labels family has no image.
    for (int k = LabelsFamily + 1; k < ColorsFamilyCount; ++k)
        chosen.images[k] = StoredPath(m_bitmapLabels[k]->GetLabelText());
    return chosen;
}

void ApplyConnectionColours(const ConnectionColours& colours, wxConfigBase* config)
{
    const size_t i = Connection();
    // Writes go straight into the lists the background panels paint from, and open panels show
    // them only at their next paint.
    g_ConnectionCustomColors[i] = colours.customize;
    g_ConnectionColorBitmap[i] = colours.colorBitmap;
    for (int k = 0; k < ColorsFamilyCount; ++k) {
        Component(k, 0) = colours.colours[k].Red();
        Component(k, 1) = colours.colours[k].Green();
        Component(k, 2) = colours.colours[k].Blue();
    }
    for (int k = LabelsFamily + 1; k < ColorsFamilyCount; ++k)
        ImagePath(k) = colours.images[k];
    // A null config updates memory only. Otherwise only this connection's keys are written, under
    // its 1-based number.
    if (config)
        WriteConnectionColours(*config, i);
}
