#include "admin/security_dialogs.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "admin/rights_values.h"
#include "browse/main_frame.h"
#include "shell/bitmap_panel.h"
#include "shell/globals.h"
#include "shell/plugin_binding.h"
#include "shell/program_images.h"
#include "shell/user_names.h"

namespace {

// The index of the first entry equal to value, or wxNOT_FOUND.
int IndexOf(const std::vector<int64_t>& ids, int64_t value)
{
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == value)
            return static_cast<int>(i);
    return wxNOT_FOUND;
}

std::optional<int64_t> ChosenId(const wxChoice* choice, const std::vector<int64_t>& ids)
{
    const int entry = choice->GetSelection();
    if (entry == wxNOT_FOUND || static_cast<size_t>(entry) >= ids.size())
        return std::nullopt;
    return ids[static_cast<size_t>(entry)];
}

// The user's change shows through the reload of the topic on display. It
// is posted once the modal run has ended, so that no event loop of the
// dialog handles it: the reload rebuilds the documents list that may be
// the dialog's parent.
void PostTopicReload()
{
    if (g_MainFrame && g_RefreshTopicEvent)
        wxPostEvent(g_MainFrame, *g_RefreshTopicEvent);
}

// A refused write leaves the dialog open, so that the user may try again or
// cancel.
void SayRightsNotStored(wxWindow* parent)
{
    wxMessageBox(_("The access rights could not be saved !"), _("Error"), wxOK | wxICON_ERROR,
                 parent);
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
    m_escapeKey.Register();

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
    m_gridSizer->Add(new wxStaticText(m_panel, wxID_ANY, " "), blank);
    m_gridSizer->Add(m_othersRightsChoice, cell);
    m_gridSizer->Add(new wxStaticText(m_panel, wxID_ANY, " "), blank);
    m_buttonSizer->Add(m_cancelButton, wxSizerFlags(1).Border(wxALL, 10));

    EnsureGroupCache();
    EnsureUserCache();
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
    for (wxChoice* choice : {m_ownerRightsChoice, m_groupRightsChoice, m_othersRightsChoice}) {
        choice->Append(_("Not Allowed"));
        choice->Append(_("Allowed to Read"));
        choice->Append(_("Allowed to Modify"));
    }
    Bind(wxEVT_BUTTON, &DlgSecurity::OnCancel, this, wxID_CANCEL);
}

DlgSecurity::~DlgSecurity() { m_escapeKey.Unregister(); }

void DlgSecurity::OnHotKey(wxKeyEvent&) { m_escapeKey.Unregister(); }

void DlgSecurity::OnCancel(wxCommandEvent& event)
{
    m_escapeKey.Unregister();
    // The dialog's own handling ends the modal run.
    event.Skip();
}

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
    m_userChoice->SetSelection(IndexOf(m_userIds, owner));
    m_groupChoice->SetSelection(IndexOf(m_groupIds, group));
    wxChoice* choices[] = {m_ownerRightsChoice, m_groupRightsChoice, m_othersRightsChoice};
    for (size_t i = 0; i < 3; ++i) {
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

bool DlgSecurity::ChoicesEnabled() const { return m_userChoice->IsEnabled(); }

void DlgSecurity::FitToControls()
{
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

void DlgSecurity::WriteChosenValues(int64_t* owner, int64_t* group, char* rights) const
{
    if (const auto chosen = ChosenOwner())
        *owner = *chosen;
    if (const auto chosen = ChosenGroup())
        *group = *chosen;
    const std::string previous(rights, 3);
    const std::string chosen = ChosenRights(ChosenRightsPositions(), previous, false);
    for (size_t i = 0; i < 3; ++i)
        rights[i] = chosen[i];
    rights[3] = '\0';
}

void DlgSecurity::Finish(int code)
{
    m_escapeKey.Unregister();
    if (IsModal())
        EndModal(code);
    else
        Hide();
}

// ---------------------------------------------------------------------------

DlgTopicSecurity::DlgTopicSecurity(wxWindow* parent, const wxPoint& pos)
    : DlgSecurity(parent, pos)
{
    AddOkButton(&DlgTopicSecurity::OnOK, false);
    if (g_MainFrame) {
        const TopicRecord& topic = g_MainFrame->m_currentTopic;
        m_presetOwner = topic.user_id;
        m_presetGroup = topic.group_id;
        m_presetRights = topic.rights;
    }
    Preset(m_presetOwner, m_presetGroup, m_presetRights);
    EnableChoices(g_MainFrame && MayChangeTopicRights(m_presetOwner, m_presetRights));
    FitToControls();
    ShowModal();
    if (m_reload)
        PostTopicReload();
}

DlgTopicSecurity::~DlgTopicSecurity() = default;

void DlgTopicSecurity::OnOK(wxCommandEvent&)
{
    // Choices the user could not change store nothing.
    if (!ChoicesEnabled() || !g_MainFrame) {
        Finish(0);
        return;
    }
    const int64_t owner = ChosenOwner().value_or(m_presetOwner);
    const int64_t group = ChosenGroup().value_or(m_presetGroup);
    const std::string rights =
        ChosenRights(ChosenRightsPositions(), m_presetRights, g_CurrentTopicId == NodeIdRoot);
    if (store::SaveTopicRights(g_CurrentTopicId, owner, group, rights.c_str()) != 0) {
        SayRightsNotStored(this);
        return;
    }
    // An administrator's display is not reloaded; it shows the new values
    // all the same.
    TopicRecord& topic = g_MainFrame->m_currentTopic;
    if (topic.node_id == g_CurrentTopicId) {
        topic.user_id = owner;
        topic.group_id = group;
        topic.rights = rights;
    }
    m_reload = !g_IsAdmin;
    Finish(0);
}

// ---------------------------------------------------------------------------

DlgOccurrenceSecurity::DlgOccurrenceSecurity(wxWindow* parent, int64_t documentId, int64_t owner,
                                             int64_t group, const std::string& rights,
                                             const wxPoint& pos)
    : DlgSecurity(parent, pos),
      m_documentId(documentId),
      m_presetOwner(owner),
      m_presetGroup(group),
      m_presetRights(rights)
{
    AddOkButton(&DlgOccurrenceSecurity::OnOK, true);
    if (g_MainFrame)
        m_documentIndex = IndexOf(g_MainFrame->m_currentTopic.doc_ids, documentId);
    Preset(owner, group, rights);
    EnableChoices(MayChangeDocumentRights(owner));
    FitToControls();
    ShowModal();
    if (m_reload)
        PostTopicReload();
}

DlgOccurrenceSecurity::~DlgOccurrenceSecurity() = default;

void DlgOccurrenceSecurity::OnOK(wxCommandEvent&)
{
    if (!ChoicesEnabled()) {
        Finish(0);
        return;
    }
    const int64_t owner = ChosenOwner().value_or(m_presetOwner);
    const int64_t group = ChosenGroup().value_or(m_presetGroup);
    const std::string rights = ChosenRights(ChosenRightsPositions(), m_presetRights, false);
    if (store::SaveDocumentRights(m_documentId, owner, group, rights.c_str()) != 0) {
        SayRightsNotStored(this);
        return;
    }
    m_stored = true;
    m_storedOwner = owner;
    m_storedGroup = group;
    m_storedRights = rights;
    // The lists are parallel; the index holds in all four or in none.
    TopicRecord* topic = g_MainFrame ? &g_MainFrame->m_currentTopic : nullptr;
    const auto at = static_cast<size_t>(m_documentIndex);
    if (topic && m_documentIndex >= 0 && at < topic->doc_ids.size() &&
        topic->doc_ids[at] == m_documentId && at < topic->doc_owner_ids.size() &&
        at < topic->doc_group_ids.size() && at < topic->doc_rights.size()) {
        topic->doc_owner_ids[at] = owner;
        topic->doc_group_ids[at] = group;
        topic->doc_rights[at] = rights;
    }
    m_reload = !g_IsAdmin;
    Finish(0);
}

// ---------------------------------------------------------------------------

DlgNewTopicSecurity::DlgNewTopicSecurity(wxWindow* parent, const wxPoint& pos, int64_t* owner,
                                         int64_t* group, char* rights)
    : DlgSecurity(parent, pos), m_ownerTarget(owner), m_groupTarget(group), m_rightsTarget(rights)
{
    AddOkButton(&DlgNewTopicSecurity::OnOK, true);
    Preset(*owner, *group, std::string(rights, 3));
    FitToControls();
    ShowModal();
}

DlgNewTopicSecurity::~DlgNewTopicSecurity() = default;

void DlgNewTopicSecurity::OnOK(wxCommandEvent&)
{
    WriteChosenValues(m_ownerTarget, m_groupTarget, m_rightsTarget);
    Finish(0);
}

DlgImportSecurity::DlgImportSecurity(wxWindow* parent, const wxPoint& pos, int64_t* owner,
                                     int64_t* group, char* rights)
    : DlgSecurity(parent, pos), m_ownerTarget(owner), m_groupTarget(group), m_rightsTarget(rights)
{
    AddOkButton(&DlgImportSecurity::OnOK, true);
    Preset(*owner, *group, std::string(rights, 3));
    FitToControls();
}

DlgImportSecurity::~DlgImportSecurity() = default;

void DlgImportSecurity::OnOK(wxCommandEvent&)
{
    WriteChosenValues(m_ownerTarget, m_groupTarget, m_rightsTarget);
    Finish(0);
}
