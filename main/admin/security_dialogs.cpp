/*
 * Builds the Access Rights window and its OK flow. DlgSecurity lays out a grid of user, group and
 * three rights choices filled from the global user and group caches. DlgRightsChoice adds OK,
 * presets the choices from the opener's values and turns the selections back into a RightsChoice.
 * The derived dialogs differ only in the flags they pass on: whether the choices may change, the
 * keepReadable flag given to ChosenRights, whether a store runs and whether OK expands. Order
 * matters: the base constructor fills the lists, then the subclass adds OK, presets, enables and
 * only then fits the layout.
 */
#include "admin/security_dialogs.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "admin/rights_values.h"
#include "shell/bitmap_panel.h"
#include "shell/globals.h"
#include "shell/program_images.h"
#include "shell/user_names.h"

namespace {

// The index of the first entry equal to value, or wxNOT_FOUND.
int IndexOf(const std::vector<int64_t>& ids, int64_t value)
{
    // This is a linear scan, so with duplicate ids the earliest entry wins.
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == value)
            return static_cast<int>(i);
    return wxNOT_FOUND;
}

// Maps the selected entry of a choice back to the id at the same index. No selection, or an entry
// past the end of the id list, gives nothing, and callers fall back to the preset.
std::optional<int64_t> ChosenId(const wxChoice* choice, const std::vector<int64_t>& ids)
{
    const int entry = choice->GetSelection();
    if (entry == wxNOT_FOUND || static_cast<size_t>(entry) >= ids.size())
        return std::nullopt;
    return ids[static_cast<size_t>(entry)];
}

}  // namespace

DlgSecurity::DlgSecurity(wxWindow* parent, const wxPoint& pos)
    : wxDialog(parent, wxID_ANY, _("Access Rights"), pos, wxSize(400, 135),
               wxCAPTION | wxCLOSE_BOX, "dialog"),
      m_escapeKey(this, [this](wxKeyEvent& event) { OnHotKey(event); })
{
    SetIcon(ProgramIcon());
    m_topSizer = new wxBoxSizer(wxVERTICAL);
    m_panel = NewDefaultBackgroundPanel(this);
    m_topSizer->Add(m_panel, wxSizerFlags(1).Expand());

    m_panelSizer = new wxBoxSizer(wxVERTICAL);
    m_panel->SetSizer(m_panelSizer);
    m_buttonSizer = new wxBoxSizer(wxHORIZONTAL);
    // The grid is declared as four rows of three. The cells added below fill three rows and put a
    // single spacer in a fourth.
    m_gridSizer = new wxFlexGridSizer(4, 3, 5, 5);
    m_panelSizer->Add(m_gridSizer, wxSizerFlags(0).Border(wxALL, 0));
    m_panelSizer->Add(m_buttonSizer, wxSizerFlags(0).Border(wxALL, 0).Align(wxALIGN_CENTER));

    m_userLabel = new wxStaticText(m_panel, IdSecurityUserLabel, _("User"));
    m_groupLabel = new wxStaticText(m_panel, IdSecurityGroupLabel, _("Group"));
    m_othersLabel = new wxStaticText(m_panel, IdSecurityOthersLabel, _("Others"));
    m_userChoice = new wxChoice(m_panel, IdSecurityUserChoice);
    m_groupChoice = new wxChoice(m_panel, IdSecurityGroupChoice);
    m_ownerRightsChoice = new wxChoice(m_panel, IdSecurityRightsChoice);
    m_groupRightsChoice = new wxChoice(m_panel, IdSecurityRightsChoice);
    m_othersRightsChoice = new wxChoice(m_panel, IdSecurityRightsChoice);
    m_cancelButton = new wxButton(m_panel, wxID_CANCEL, _("Cancel"));
    // The key is taken at construction. Cancel, Finish and the destructor each call Unregister.
    m_escapeKey.Register();

    // Choices stretch to fill their cell. Labels and blanks get the same 3-pixel border so that
    // the columns line up.
    const wxSizerFlags cell = wxSizerFlags(1).Expand().Border(wxALL, 3);
    // A label stretched to its cell would sit at the top of its row.
    const wxSizerFlags label = wxSizerFlags(1).CentreVertical().Border(wxALL, 3);
    const wxSizerFlags blank = wxSizerFlags(1).Border(wxALL, 3);
    m_gridSizer->Add(m_userLabel, label);
    m_gridSizer->Add(m_userChoice, cell);
    m_gridSizer->Add(m_ownerRightsChoice, cell);
    m_gridSizer->Add(m_groupLabel, label);
    m_gridSizer->Add(m_groupChoice, cell);
    m_gridSizer->Add(m_groupRightsChoice, cell);
    m_gridSizer->Add(m_othersLabel, label);
    // Others have no name choice, so this blank keeps the middle column filled and puts the
    // others' rights choice in the third column.
    m_gridSizer->Add(new wxStaticText(m_panel, wxID_ANY, " "), blank);
    m_gridSizer->Add(m_othersRightsChoice, cell);
    m_gridSizer->Add(new wxStaticText(m_panel, wxID_ANY, " "), blank);
    m_buttonSizer->Add(m_cancelButton, wxSizerFlags(1).Border(wxALL, 10));

    // The caches are filled first so that the loops below read complete lists.
    EnsureGroupCache();
    EnsureUserCache();
    // Only indexes present in both parallel globals are listed, so a shorter names or ids vector
    // shortens the list. Entry i of the choice keeps its id at m_userIds[i].
    const size_t users = std::min(g_UserIds.size(), g_UserNames.size());
    for (size_t i = 0; i < users; ++i) {
        m_userChoice->Append(wxString::FromUTF8(g_UserNames[i]));
        m_userIds.push_back(g_UserIds[i]);
    }
    const size_t groups = std::min(g_GroupIds.size(), g_GroupNames.size());
    for (size_t i = 0; i < groups; ++i) {
        m_groupChoice->Append(wxString::FromUTF8(g_GroupNames[i]));
        m_groupIds.push_back(g_GroupIds[i]);
    }
    // Appending in this order makes entries 0, 1 and 2 the positions that Preset selects and
    // ChosenRightsPositions reports.
    for (wxChoice* choice : {m_ownerRightsChoice, m_groupRightsChoice, m_othersRightsChoice}) {
        choice->Append(_("Not Allowed"));
        choice->Append(_("Allowed to Read"));
        choice->Append(_("Allowed to Modify"));
    }
    Bind(wxEVT_BUTTON, &DlgSecurity::OnCancel, this, wxID_CANCEL);
}

DlgSecurity::~DlgSecurity() { m_escapeKey.Unregister(); }

void DlgSecurity::OnHotKey(wxKeyEvent& event) { m_escapeKey.PassOn(event); }

// Skip lets the dialog's default wxID_CANCEL handling end it once the Escape key has been given
// back.
void DlgSecurity::OnCancel(wxCommandEvent& event)
{
    m_escapeKey.Unregister();
    // The dialog's own handling ends the modal run.
    event.Skip();
}

// Reached only through AddOkButton, after the constructor has put Cancel in the button row, so OK
// lands to the right of Cancel.
void DlgSecurity::CreateOkButton(bool expand)
{
    m_okButton = new wxButton(m_panel, IdSecurityOk, _("OK"));
    wxSizerFlags flags = wxSizerFlags(1).Border(wxALL, 10);
    if (expand)
        flags.Expand();
    m_buttonSizer->Add(m_okButton, flags);
}

void DlgSecurity::Preset(int64_t owner, int64_t group, const std::string& rights)
{
    // IndexOf gives wxNOT_FOUND for an owner or group that is not cached, and that clears the
    // selection.
    m_userChoice->SetSelection(IndexOf(m_userIds, owner));
    m_groupChoice->SetSelection(IndexOf(m_groupIds, group));
    wxChoice* choices[] = {m_ownerRightsChoice, m_groupRightsChoice, m_othersRightsChoice};
    for (size_t i = 0; i < 3; ++i) {
        // Characters 0, 1 and 2 of rights are owner, group and others. A string shorter than three
        // gives the missing ones RightsPositionUnset; for example "wr" presets the owner and group
        // and leaves others at RightsPositionUnset.
        const int position = i < rights.size() ? RightsPosition(rights[i]) : RightsPositionUnset;
        choices[i]->SetSelection(position);
    }
}

void DlgSecurity::EnableChoices(bool enable)
{
    for (wxChoice* choice : {m_userChoice, m_groupChoice, m_ownerRightsChoice,
                             m_groupRightsChoice, m_othersRightsChoice})
        choice->Enable(enable);
}

// The state is read from the user choice alone, because EnableChoices always switches all five
// choices together.
bool DlgSecurity::ChoicesEnabled() const { return m_userChoice->IsEnabled(); }

void DlgSecurity::FitToControls()
{
    // The top sizer is attached only here, after the subclass has added OK, so Fit measures the
    // finished button row.
    SetSizer(m_topSizer);
    m_topSizer->Fit(this);
}

std::optional<int64_t> DlgSecurity::ChosenOwner() const { return ChosenId(m_userChoice, m_userIds); }

std::optional<int64_t> DlgSecurity::ChosenGroup() const
{
    return ChosenId(m_groupChoice, m_groupIds);
}

std::array<int, 3> DlgSecurity::ChosenRightsPositions() const
{
    return {m_ownerRightsChoice->GetSelection(), m_groupRightsChoice->GetSelection(),
            m_othersRightsChoice->GetSelection()};
}

// Covers both a modal run and a dialog that was merely shown; the latter is only hidden.
void DlgSecurity::Finish(int code)
{
    m_escapeKey.Unregister();
    // Any code given here is what ShowModal returns to the opener.
    if (IsModal())
        EndModal(code);
    else
        Hide();
}

// ---------------------------------------------------------------------------

DlgRightsChoice::DlgRightsChoice(wxWindow* parent, const wxPoint& pos, const RightsChoice& preset,
                                 bool mayChange, bool keepReadable, Store store, bool expandOk)
    : DlgSecurity(parent, pos),
      m_preset(preset),
      m_keepReadable(keepReadable),
      m_store(std::move(store))
{
    // OK must exist before FitToControls runs, or the layout would leave no room for it.
    AddOkButton(&DlgRightsChoice::OnOK, expandOk);
    Preset(preset.owner, preset.group, preset.rights);
    // With mayChange false every choice stays disabled, and OnOK then closes without choosing
    // anything.
    EnableChoices(mayChange);
    FitToControls();
}

DlgRightsChoice::~DlgRightsChoice() = default;

void DlgRightsChoice::OnOK(wxCommandEvent&)
{
    // Choices the user could not change choose nothing.
    if (!ChoicesEnabled()) {
        Finish(0);
        return;
    }
    RightsChoice choice;
    // An empty user or group selection keeps the preset id, so an owner missing from the cache
    // survives OK unchanged.
    choice.owner = ChosenOwner().value_or(m_preset.owner);
    choice.group = ChosenGroup().value_or(m_preset.group);
    // ChosenRights combines the three positions, the preset rights string and keepReadable into
    // the stored rights.
    choice.rights = ChosenRights(ChosenRightsPositions(), m_preset.rights, m_keepReadable);
    // Without a store (new topic, import) the choice is taken as it is. A refusing store leaves
    // the dialog open with m_choice empty, so the user can change the choice and press OK again.
    if (m_store && !m_store(choice, this))
        return;
    // Set only after the store took it, so Choice stays empty after Cancel or a refusal.
    m_choice = std::move(choice);
    Finish(0);
}

// For a topic, the opener supplies keepReadable and the store, and OK keeps its natural width.
DlgTopicSecurity::DlgTopicSecurity(wxWindow* parent, const wxPoint& pos,
                                   const RightsChoice& preset, bool mayChange, bool keepReadable,
                                   Store store)
    : DlgRightsChoice(parent, pos, preset, mayChange, keepReadable, std::move(store), false)
{
}

DlgTopicSecurity::~DlgTopicSecurity() = default;

// For a document, keepReadable is always false and OK expands.
DlgOccurrenceSecurity::DlgOccurrenceSecurity(wxWindow* parent, const wxPoint& pos,
                                             const RightsChoice& preset, bool mayChange,
                                             Store store)
    : DlgRightsChoice(parent, pos, preset, mayChange, false, std::move(store), true)
{
}

DlgOccurrenceSecurity::~DlgOccurrenceSecurity() = default;

// Always editable and without a store: OK only records the choice, which the opener reads through
// Choice.
DlgNewTopicSecurity::DlgNewTopicSecurity(wxWindow* parent, const wxPoint& pos,
                                         const RightsChoice& preset)
    : DlgRightsChoice(parent, pos, preset, true, false, nullptr, true)
{
}

DlgNewTopicSecurity::~DlgNewTopicSecurity() = default;

// Built the same way as DlgNewTopicSecurity: editable, no store, OK expanded.
DlgImportSecurity::DlgImportSecurity(wxWindow* parent, const wxPoint& pos,
                                     const RightsChoice& preset)
    : DlgRightsChoice(parent, pos, preset, true, false, nullptr, true)
{
}

DlgImportSecurity::~DlgImportSecurity() = default;

void SayRightsNotStored(wxWindow* dialog)
{
    wxMessageBox(_("The access rights could not be saved !"), _("Error"), wxOK | wxICON_ERROR,
                 dialog);
}

// Adapts a plain store to the dialog's signature. The dialog pointer is used only to parent the
// error box on a refusal, and the result passes through unchanged.
DlgRightsChoice::Store TellingRefusal(std::function<bool(const RightsChoice&)> store)
{
    return [store = std::move(store)](const RightsChoice& choice, wxWindow* dialog) {
        if (store(choice))
            return true;
        SayRightsNotStored(dialog);
        return false;
    };
}
