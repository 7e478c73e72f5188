/*
 * Implements the frame that both management windows derive from. The constructor subscribes to
 * admin changes and forwards only those of the other subject to OnOtherSaved; the destructor
 * unsubscribes and clears the registered global. A derived constructor builds its content, then
 * calls AddButtonRow and ShowBuilt in that order, because ShowBuilt fits the frame around what
 * AddButtonRow laid out. OK and Update both end in the derived Save, which calls SaveInMode to
 * reach SaveNew, SaveLoaded or DeleteLoaded.
 */
#include "admin/management_window.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "admin/admin_forms.h"
#include "shell/bitmap_panel.h"
#include "shell/program_images.h"

ManagementWindow::ManagementWindow(wxWindow* parent, const wxString& title,
                                   const wxPoint& position, long style,
                                   AdminChange::Subject subject, int layoutSlot,
                                   wxWindow*& registered)
    : wxFrame(parent, wxID_ANY, title, position, wxDefaultSize, style, "frame"),
      m_subject(subject),
      m_layoutSlot(layoutSlot),
      m_registered(registered)
{
    SetIcon(ProgramIcon());
    m_panel = NewDefaultBackgroundPanel(this);
    ListenToAdminChanges(this, [this](const AdminChange& change) {
        if (change.subject != m_subject)
            OnOtherSaved(change);
    });
}

ManagementWindow::~ManagementWindow()
{
    StopListeningToAdminChanges(this);
    // If another window is already registered, the global is left alone.
    if (m_registered == this)
        m_registered = nullptr;
}

void ManagementWindow::AddButtonRow(wxSizer* content)
{
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    // The content takes all spare height, while the button row keeps its natural height.
    panelSizer->Add(content, 5, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_newButton = new wxButton(m_panel, ManagementNewId, _("New"));
    m_deleteButton = new wxButton(m_panel, ManagementDeleteId, _("Delete"));
    m_updateButton = new wxButton(m_panel, ManagementUpdateId, _("Update"));
    m_okButton = new wxButton(m_panel, ManagementOkId, _("OK"));
    m_cancelButton = new wxButton(m_panel, wxID_CANCEL, _("Cancel"));
    for (wxButton* each : {m_newButton, m_deleteButton, m_updateButton, m_okButton, m_cancelButton})
        buttons->Add(each, 1, wxALL, 5);
    panelSizer->Add(buttons, 0, wxALIGN_CENTER);
    m_panel->SetSizer(panelSizer);

    m_newButton->Bind(wxEVT_BUTTON, &ManagementWindow::OnNew, this);
    m_deleteButton->Bind(wxEVT_BUTTON, &ManagementWindow::OnDelete, this);
    m_updateButton->Bind(wxEVT_BUTTON, &ManagementWindow::OnUpdate, this);
    m_okButton->Bind(wxEVT_BUTTON, &ManagementWindow::OnSave, this);
    m_cancelButton->Bind(wxEVT_BUTTON, &ManagementWindow::OnCancel, this);
}

void ManagementWindow::ShowBuilt(wxWindow* focus)
{
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(m_panel, 1, wxEXPAND);
    SetSizer(frameSizer);
    // The panel's needs become the frame's minimum size before Fit.
    frameSizer->SetSizeHints(this);
    Fit();
    Show();
    focus->SetFocus();
}

void ManagementWindow::ShowFormButtons()
{
    m_newButton->Disable();
    m_deleteButton->Disable();
    m_updateButton->Disable();
    m_okButton->Enable();
    m_cancelButton->Enable();
}

void ManagementWindow::ShowListButtons(bool loaded, bool mayDelete)
{
    m_newButton->Enable();
    m_deleteButton->Enable(mayDelete);
    m_updateButton->Enable(loaded);
    m_okButton->Disable();
    m_cancelButton->Disable();
}

void ManagementWindow::OnUpdate(wxCommandEvent&)
{
    m_mode = 'U';
    Save();
}

void ManagementWindow::OnSave(wxCommandEvent&) { Save(); }

void ManagementWindow::OnClose(wxCloseEvent&)
{
    CloseManagementWindow(this, m_layoutSlot, m_registered);
}

std::optional<AdminChange> ManagementWindow::SaveInMode()
{
    // Nothing is saved when MayAdministerNow is false, and Save then returns false.
    if (!MayAdministerNow())
        return std::nullopt;
    AdminChange change;
    change.subject = m_subject;
    change.mode = m_mode;
    bool saved = false;
    // The mode set by OnNew, OnDelete, a load or OnUpdate picks the save; an unknown mode stores
    // nothing.
    switch (m_mode) {
    case 'A': saved = SaveNew(change); break;
    case 'U': saved = SaveLoaded(change); break;
    case 'D': saved = DeleteLoaded(change); break;
    default: break;
    }
    return saved ? std::optional(change) : std::nullopt;
}

bool ManagementWindow::RefusedEmptyName(const std::string& name, wxWindow* nameField)
{
    if (!name.empty())
        return false;
    const Wording words = Words();
    RefuseSave(words.nameMandatory, words.noName);
    nameField->SetFocus();
    return true;
}

bool ManagementWindow::RefusedTakenName(bool taken)
{
    if (!taken)
        return false;
    const Wording words = Words();
    RefuseSave(words.nameUsed, words.wrongName);
    SelectLoadedLine();
    return true;
}

bool ManagementWindow::RefusedNoReplacementGroup(int64_t* group)
{
    *group = SelectedId(m_replaceGroupChoice);
    // SelectedId gives 0 when no replacement group is chosen; *group is written either way.
    if (*group != 0)
        return false;
    RefuseSave(_("Please select a replacement group."), _("No replacement group defined"));
    return true;
}

void ManagementWindow::RefuseFailedSave(bool nameInOtherCase)
{
    const Wording words = Words();
    if (nameInOtherCase)
        RefuseSave(words.nameUsed, words.wrongName);
    else
        RefuseSave(words.notSaved, _("Error"));
}

void ManagementWindow::RefuseFailedDelete() { RefuseSave(Words().notDeleted, _("Error")); }
