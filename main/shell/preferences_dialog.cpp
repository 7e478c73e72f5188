/*
 * Builds the modal "User Preferences" dialog as three notebook pages on a background panel, with
 * OK and Cancel below them. The temporary-files page keeps a limit for each rule in
 * m_cleanupLimits, so switching rules brings back the value last typed for that rule. OK runs
 * CheckBeforeStoring, then ReadChoice, then the opener's store function. The dialog only ends,
 * with 0, once the store accepts, and the choice is kept for Choice(). The escape key is
 * registered at construction and unregistered on OK, Cancel and close.
 */
#include "shell/preferences_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <cstdint>
#include <utility>

#include "shell/bitmap_panel.h"
#include "shell/colors_panel.h"
#include "shell/globals.h"
#include "shell/preferences.h"

namespace {

// Nine digits cap the limit at 999999999, which fits a 32-bit int.
constexpr int CleanupLimitDigits = 9;

// A background panel of the Default family of the connection.
BitmapPanel* DefaultPanel(wxWindow* parent)
{
    // g_ConnectionIndex selects one entry in each of the parallel default arrays, and the panel
    // receives pointers to those entries.
    const size_t i = static_cast<size_t>(g_ConnectionIndex);
    return new BitmapPanel(parent, wxID_ANY, &g_DefaultBitmaps[i], &g_DefaultColorRed[i],
                           &g_DefaultColorGreen[i], &g_DefaultColorBlue[i]);
}

void ShowRefusal(const wxString& message, const wxString& caption, wxWindow* parent)
{
    wxMessageBox(message, caption, wxOK | wxCENTRE | wxICON_ERROR, parent);
}

// TRANSLATORS: the unit of a folder size limit, megabytes.
wxString MegabytesUnit() { return _("MB"); }

wxString FormatLimit(int limit) { return wxString::Format("%d", limit); }

// A password longer than the store can take with its prefix is refused
// before anything is stored, instead of being dropped by the store.
bool RefuseTooLongPassword(const wxString& password, wxWindow* parent)
{
    // The limit is in bytes, so the UTF-8 length is compared, not the character count; "é" counts
    // as 2. An empty password always passes.
    if (password.utf8_string().size() <= PasswordRoom())
        return false;
    ShowPreferencesRefusal(PreferencesRefusal::PasswordTooLong, parent);
    return true;
}

}  // namespace

// The checkbox and the rule choice are routed by their fixed IDs. OK and Cancel are bound
// dynamically in the constructor.
wxBEGIN_EVENT_TABLE(DlgPrefs, wxDialog)
    EVT_CHECKBOX(PrefsCleanupCheckId, DlgPrefs::OnCleanupCheck)
    EVT_CHOICE(PrefsCleanupTypeId, DlgPrefs::OnCleanupTypeChoice)
wxEND_EVENT_TABLE()

DlgPrefs::DlgPrefs(wxWindow* parent, StoreFunction store)
    : wxDialog(parent, wxID_ANY, _("User Preferences"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
    , m_store(std::move(store))
    , m_escapeKey(this, [this](wxKeyEvent& event) { OnEscapeHotKey(event); })
{
    // The background panel is the parent of the notebook and both buttons, and it is the only item
    // in the dialog's sizer.
    m_background = DefaultPanel(this);
    auto* dialogSizer = new wxBoxSizer(wxVERTICAL);
    dialogSizer->Add(m_background, wxSizerFlags(1).Expand());

    m_notebook = new wxNotebook(m_background, wxID_ANY);
    // The pages are added in this order, which is the order of the tabs.
    BuildPasswordPage();
    BuildTmpFilesPage();
    m_colorsPanel = new ColorsPanel(m_notebook);
    m_notebook->AddPage(m_colorsPanel, _("Colors"));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(m_background, PrefsOkId, _("OK"));
    auto* cancel = new wxButton(m_background, wxID_CANCEL, _("Cancel"));
    buttons->Add(ok, wxSizerFlags(1).Border(wxALL, 5));
    buttons->Add(cancel, wxSizerFlags(1).Border(wxALL, 5));
    // OK runs the dialog's own checks and store, never the toolkit's
    // validation and transfer.
    ok->Bind(wxEVT_BUTTON, &DlgPrefs::OnOK, this);
    // OnCancel skips the event, so the default dialog handling of wxID_CANCEL still ends the modal
    // loop.
    Bind(wxEVT_BUTTON, &DlgPrefs::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &DlgPrefs::OnClose, this);

    auto* backgroundSizer = new wxBoxSizer(wxVERTICAL);
    backgroundSizer->Add(m_notebook, wxSizerFlags(1).Border(wxALL, 3));
    backgroundSizer->Add(buttons, wxSizerFlags(0).Border(wxALL, 3).Center());
    m_background->SetSizer(backgroundSizer);
    SetSizer(dialogSizer);

    // The key is registered before Fit and Centre. Every way out of the dialog unregisters it.
    m_escapeKey.Register();
    Fit();
    Centre(wxBOTH);
}

DlgPrefs::~DlgPrefs() = default;

void DlgPrefs::BuildPasswordPage()
{
    m_passwordPage = DefaultPanel(m_notebook);
    // Two columns are used, each row a label followed by its field.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    auto addRow = [&](wxWindow* label, wxWindow* field) {
        grid->Add(label, wxSizerFlags(1).Expand().Border(wxALL, 3));
        grid->Add(field, wxSizerFlags(1).Expand().Border(wxALL, 3));
    };
    auto* passwordLabel = new wxStaticText(m_passwordPage, wxID_ANY, _("Type new password :"));
    m_password = new wxTextCtrl(m_passwordPage, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                wxDefaultSize, wxTE_PASSWORD);
    auto* confirmLabel = new wxStaticText(m_passwordPage, wxID_ANY, _("Re-type new password :"));
    m_passwordConfirm = new wxTextCtrl(m_passwordPage, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                       wxDefaultSize, wxTE_PASSWORD);
    m_languageChoice = new wxChoice(m_passwordPage, wxID_ANY);
    addRow(passwordLabel, m_password);
    addRow(confirmLabel, m_passwordConfirm);
    addRow(new wxStaticText(m_passwordPage, wxID_ANY, _("Language :")), m_languageChoice);
    m_passwordPage->SetSizer(grid);
    // The single-user account has no password of its own.
    if (g_SingleUser) {
        // For a single user these fields stay empty and disabled. ReadChoice and
        // CheckBeforeStoring also skip the password when g_SingleUser is set.
        for (wxWindow* control : {static_cast<wxWindow*>(passwordLabel),
                                  static_cast<wxWindow*>(m_password),
                                  static_cast<wxWindow*>(confirmLabel),
                                  static_cast<wxWindow*>(m_passwordConfirm)})
            control->Disable();
    }

    LanguageList languages = ListLanguages(g_LocaleFolder);
    const wxLocale* locale = wxGetLocale();
    // The stored user language and the canonical name of the active locale, or an empty string
    // without a locale, pick the entry in force. A negative result leaves the choice unselected.
    const int current = FindLanguageInForce(languages, g_UserLanguage,
                                            locale ? locale->GetCanonicalName() : wxString());
    m_languageDescriptions = std::move(languages.descriptions);
    m_languageNames = std::move(languages.names);
    for (const wxString& description : m_languageDescriptions)
        m_languageChoice->Append(description);
    if (current >= 0)
        m_languageChoice->SetSelection(current);
    // m_initialLanguage records the starting selection, which is wxNOT_FOUND when nothing matched.
    // ReadChoice compares against it to detect a change.
    m_initialLanguage = m_languageChoice->GetSelection();
    m_notebook->AddPage(m_passwordPage, _("Password / Language"));
}

void DlgPrefs::BuildTmpFilesPage()
{
    m_tmpFilesPage = DefaultPanel(m_notebook);
    // The page works on a copy of the limits. The globals only change later, in ApplyCleanup.
    m_cleanupLimits = g_TmpFilesCleanupLimits;

    m_cleanupCheck = new wxCheckBox(m_tmpFilesPage, PrefsCleanupCheckId,
                                    _("Automatic cleanup of the temporary files directory"));
    m_cleanupTypeChoice = new wxChoice(m_tmpFilesPage, PrefsCleanupTypeId);
    // The items follow the order of the rules, so the selection index plus 1 gives the rule: 0 is
    // by size, 1 is by age.
    m_cleanupTypeChoice->Append(_("Limit directory size to .."),
                                reinterpret_cast<void*>(intptr_t(TmpFilesCleanupBySize)));
    m_cleanupTypeChoice->Append(_("Delete files older than .."),
                                reinterpret_cast<void*>(intptr_t(TmpFilesCleanupByAge)));
    // The validator limits typing to digits, and SetMaxLength below caps the count.
    wxTextValidator digits(wxFILTER_INCLUDE_CHAR_LIST);
    digits.SetCharIncludes("0123456789");
    m_cleanupLimit = new wxTextCtrl(m_tmpFilesPage, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, 0, digits);
    m_cleanupLimit->SetMaxLength(CleanupLimitDigits);
    m_cleanupUnit = new wxStaticText(m_tmpFilesPage, wxID_ANY, MegabytesUnit());

    auto* page = new wxBoxSizer(wxVERTICAL);
    page->Add(m_cleanupCheck, wxSizerFlags(0).Border(wxALL, 5));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_cleanupTypeChoice, wxSizerFlags(2).Border(wxALL, 5));
    row->Add(m_cleanupLimit, wxSizerFlags(1).Border(wxALL, 5));
    row->Add(m_cleanupUnit, wxSizerFlags(1).Border(wxALL, 5).CenterVertical());
    page->Add(row, wxSizerFlags(0).Center());
    m_tmpFilesPage->SetSizer(page);

    // Only the two rules have a limit; any other stored value shows as no
    // clean-up.
    const int rule = g_TmpFilesCleanupType;
    // Starting at -1 means the first OnCleanupTypeChoice only takes up the rule, and does not save
    // the field into a limit.
    m_selectedCleanupType = -1;
    wxCommandEvent none;
    // For a stored rule, the page checks the box, selects the rule and shows its limit. For
    // example, rule 2 selects item 1, shows m_cleanupLimits[2] and sets the unit to "days".
    if (rule == TmpFilesCleanupBySize || rule == TmpFilesCleanupByAge) {
        m_cleanupCheck->SetValue(true);
        m_cleanupTypeChoice->SetSelection(rule - 1);
        m_cleanupLimit->ChangeValue(FormatLimit(m_cleanupLimits[rule]));
        OnCleanupTypeChoice(none);
    } else {
        // With no rule stored, the first rule is selected so m_selectedCleanupType becomes 1. The
        // box is then unchecked, and OnCleanupCheck disables the controls, leaving the field
        // empty.
        m_cleanupTypeChoice->SetSelection(0);
        OnCleanupTypeChoice(none);
        m_cleanupCheck->SetValue(false);
        OnCleanupCheck(none);
    }
    m_notebook->AddPage(m_tmpFilesPage, _("Temporary Files"));
}

void DlgPrefs::OnEscapeHotKey(wxKeyEvent& event) { m_escapeKey.PassOn(event); }

void DlgPrefs::OnCleanupCheck(wxCommandEvent&)
{
    // When the box is unchecked, m_selectedCleanupType keeps the last rule, so checking it again
    // resumes on the same rule.
    const bool on = m_cleanupCheck->IsChecked();
    m_cleanupTypeChoice->Enable(on);
    m_cleanupLimit->Enable(on);
    m_cleanupUnit->Enable(on);
    if (on)
        m_selectedCleanupType = m_cleanupTypeChoice->GetSelection() + 1;
    m_cleanupTypeChoice->SetFocus();
}

void DlgPrefs::OnCleanupTypeChoice(wxCommandEvent&)
{
    // The selection index plus 1 gives the rule number: 1 is by size, 2 is by age.
    const int rule = m_cleanupTypeChoice->GetSelection() + 1;
    if (m_selectedCleanupType == -1) {
        m_selectedCleanupType = rule;
    } else {
        // Each rule keeps the last value typed for it.
        m_cleanupLimits[m_selectedCleanupType] = ParseCleanupLimit(m_cleanupLimit->GetValue());
        m_selectedCleanupType = rule;
        m_cleanupLimit->ChangeValue(FormatLimit(m_cleanupLimits[rule]));
    }
    // Any rule other than by size is shown in days.
    m_cleanupUnit->SetLabel(rule == TmpFilesCleanupBySize ? MegabytesUnit() : _("days"));
    m_cleanupLimit->SetFocus();
    m_cleanupLimit->SelectAll();
}

bool DlgPrefs::CheckBeforeStoring()
{
    if (!g_SingleUser && !m_password->IsEmpty() &&
        m_passwordConfirm->GetValue() != m_password->GetValue()) {
        ShowRefusal(_("The Passwords don't match !"), _("Error"), this);
        return false;
    }
    // The byte-length check runs here, so the message appears before anything reaches the store.
    if (!g_SingleUser && RefuseTooLongPassword(m_password->GetValue(), this))
        return false;
    // A limit of 0 is only refused while the clean-up is on. With it off, the field is ignored.
    if (m_cleanupCheck->IsChecked() && ParseCleanupLimit(m_cleanupLimit->GetValue()) == 0) {
        ShowRefusal(_("The value entered must be > 0"), _("Temporary files automatic cleanup"),
                    this);
        return false;
    }
    return true;
}

PreferencesChoice DlgPrefs::ReadChoice() const
{
    PreferencesChoice choice;
    if (!g_SingleUser)
        choice.password = m_password->GetValue();
    // A language is stored when it was changed, or when the user had none.
    const int selection = m_languageChoice->GetSelection();
    // The selection is bounds-checked against m_languageNames. The name is sent when the selection
    // changed, or when the user had no stored language at all.
    if (selection != wxNOT_FOUND && static_cast<size_t>(selection) < m_languageNames.size() &&
        (selection != m_initialLanguage || g_UserLanguage.empty()))
        choice.language = m_languageNames[selection];
    if (m_cleanupCheck->IsChecked()) {
        choice.cleanupType = m_selectedCleanupType;
        choice.cleanupLimits = m_cleanupLimits;
        // The field only reaches m_cleanupLimits when the rule changes, so the value currently
        // shown is put into the choice here.
        choice.cleanupLimits[m_selectedCleanupType] = ParseCleanupLimit(m_cleanupLimit->GetValue());
    } else {
        choice.cleanupType = TmpFilesCleanupNone;
        // With the clean-up off, the rule is None and every limit is 0.
        choice.cleanupLimits = {0, 0, 0};
    }
    choice.colours = m_colorsPanel->Choice();
    return choice;
}

void DlgPrefs::OnOK(wxCommandEvent&)
{
    // Every check comes before the store, and a refused store leaves the
    // dialog open.
    if (!CheckBeforeStoring())
        return;
    PreferencesChoice choice = ReadChoice();
    // The store function reports its own refusal, so this just returns and the dialog stays open
    // for another try.
    if (!m_store(choice, this))
        return;
    // The choice is kept so the opener can read it through Choice() once the modal loop has ended.
    m_choice = std::move(choice);
    m_escapeKey.Unregister();
    EndModal(0);
}

void DlgPrefs::OnCancel(wxCommandEvent& event)
{
    m_escapeKey.Unregister();
    // Skipping lets the default dialog handling end the modal loop with wxID_CANCEL.
    event.Skip();
}

void DlgPrefs::OnClose(wxCloseEvent& event)
{
    m_escapeKey.Unregister();
    // Skipping lets the default close handling go ahead once the key has been released.
    event.Skip();
}
