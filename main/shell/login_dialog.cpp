/*
 * Runs the login through a dialog over a background panel: a connection choice, a configure
 * button, user and password rows, and OK and Cancel. The selected connection sets g_SingleUser,
 * which hides the credential rows, and g_LastLoginName, which fills the user field. OnConnect
 * hands the selection and the typed credentials to RunLoginRoad and turns its outcome into an
 * error message, or ends the modal loop with 0 on success. RunLoginDialog creates the dialog into
 * g_LoginDialog and runs it. A cancel leads to ExitApplication, which frees the topic tree, shuts
 * the store down and ends the process.
 */
#include "shell/login_dialog.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "shell/bitmap_panel.h"
#include "shell/connections_dialog.h"
#include "shell/globals.h"
#include "shell/store_notices.h"
#include "shell/login_road.h"
#include "shell/main_window_seam.h"
#include "shell/platform/process.h"
#include "shell/store_shutdown.h"
#include "shell/plugin_binding.h"
#include "shell/topic_tree.h"

// Enter in either text field acts as OK.
wxBEGIN_EVENT_TABLE(DlgLogin, wxDialog)
    EVT_BUTTON(DlgLogin::IdConnect, DlgLogin::OnConnect)
    EVT_TEXT_ENTER(DlgLogin::IdUser, DlgLogin::OnConnect)
    EVT_TEXT_ENTER(DlgLogin::IdPassword, DlgLogin::OnConnect)
    EVT_CHOICE(DlgLogin::IdConnection, DlgLogin::OnConnectionChoice)
    EVT_BUTTON(DlgLogin::IdConfigure, DlgLogin::OnConfigure)
    EVT_BUTTON(wxID_CANCEL, DlgLogin::OnCancel)
wxEND_EVENT_TABLE()

namespace {

// A choice with nothing selected gives wxNOT_FOUND (-1), which fails this test.
bool IsConnection(int index)
{
    return index >= 0 && static_cast<size_t>(index) < g_ConnectionNames.size();
}

// The full disk, and how much to free: rounded up to what the figure shows
// (whole MiB, or tenths of a GiB), so that freeing that much is enough.
wxString DiskFullMessage(uint64_t roomToFree)
{
    const wxString full = _("The disk holding the repository is full");
    if (roomToFree == 0)
        return full;
    constexpr uint64_t MiB = 1 << 20, GiB = 1 << 30;
    // Rounded up to whole MiB: 1,500,000 bytes becomes 2 MiB.
    uint64_t shown = (roomToFree + MiB - 1) / MiB * MiB;
    int precision = 0;
    if (shown >= GiB) {
        // From a GiB up, tenths are rounded up instead: 1.25 GiB gives 13 tenths, and the +9
        // rounds that division up so the figure is never below 1.3 GiB.
        const uint64_t tenths = (roomToFree * 10 + GiB - 1) / GiB;
        shown = (tenths * GiB + 9) / 10;
        precision = 1;
    }
    return full + "\n\n" +
           wxString::Format(_("Free at least %s on it, then try again."),
                            wxFileName::GetHumanReadableSize(wxULongLong(shown), wxEmptyString,
                                                             precision, wxSIZE_CONV_IEC));
}

wxBitmap PencilBitmap()
{
    wxImage pencil = DecodeImage(g_BitmapsFolder + "pencil.png");
    // Falls back to the stock edit icon when the file cannot be decoded.
    if (pencil.IsOk())
        return wxBitmap(pencil);
    return wxArtProvider::GetBitmap(wxART_EDIT, wxART_BUTTON);
}

}  // namespace

DlgLogin::DlgLogin(const wxString& title)
    : wxDialog(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
    , m_backgroundPath(g_BitmapsFolder + "background.png")
    , m_escapeKey(this, [this](wxKeyEvent& event) { OnHotKey(event); })
{
    // The panel gets the address of m_backgroundPath, a member already set in the initialiser
    // list.
    m_panel = new BitmapPanelLogin(this, wxID_ANY, &m_backgroundPath);
    auto* dialogSizer = new wxBoxSizer(wxVERTICAL);
    dialogSizer->Add(m_panel, 1, wxEXPAND);
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);

    auto* connectionRow = new wxBoxSizer(wxHORIZONTAL);
    connectionRow->Add(new wxStaticText(m_panel, wxID_ANY, _("Choose connection :")), 0,
                       wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_connectionChoice = new wxChoice(m_panel, IdConnection);
    connectionRow->Add(m_connectionChoice, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    connectionRow->Add(new wxBitmapButton(m_panel, IdConfigure, PencilBitmap()), 0,
                       wxALL | wxALIGN_CENTER_VERTICAL, 5);
    panelSizer->Add(connectionRow, 0, wxEXPAND | wxTOP | wxLEFT | wxRIGHT, 15);

    // With no valid last connection, nothing is selected: the user field starts empty and
    // g_SingleUser keeps its earlier value.
    FillConnectionChoice(g_LastConnection);
    const int selected = m_connectionChoice->GetSelection();
    if (IsConnection(selected))
        g_SingleUser = g_ConnectionSingleUser[selected];
    g_LastLoginName = IsConnection(selected) ? g_ConnectionLastLogins[selected].utf8_string()
                                             : std::string();

    // Adds a row to the panel's sizer with the label at proportion 1 and the field at 2, and
    // returns the row so UpdateCredentialRows can hide it.
    auto addCredentialRow = [&](const wxString& label, wxTextCtrl* field) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(m_panel, wxID_ANY, label + " :"), 1,
                 wxALL | wxALIGN_CENTER_VERTICAL, 5);
        row->Add(field, 2, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        panelSizer->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 50);
        return row;
    };
    m_userText = new wxTextCtrl(m_panel, IdUser, wxString::FromUTF8(g_LastLoginName),
                                wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    m_userRow = addCredentialRow(_("User"), m_userText);
    m_passwordText = new wxTextCtrl(m_panel, IdPassword, "", wxDefaultPosition, wxDefaultSize,
                                    wxTE_PASSWORD | wxTE_PROCESS_ENTER);
    m_passwordRow = addCredentialRow(_("Password"), m_passwordText);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(m_panel, IdConnect, _("OK"));
    ok->SetDefault();
    buttonRow->Add(ok, 1, wxALL, 10);
    buttonRow->Add(new wxButton(m_panel, wxID_CANCEL, _("Cancel")), 1, wxALL, 10);
    panelSizer->Add(buttonRow, 1, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, 80);

    m_panel->SetSizer(panelSizer);
    SetSizer(dialogSizer);
    // Sized before Centre, so the dialog is centred at its final size.
    UpdateCredentialRows();
    m_escapeKey.Register();
    Centre(wxBOTH);

    // Hidden fields cannot take the focus: OK then holds it.
    if (g_SingleUser)
        ok->SetFocus();
    else if (!g_LastLoginName.empty())
        m_passwordText->SetFocus();
    else
        m_userText->SetFocus();
}

DlgLogin::~DlgLogin() = default;

void DlgLogin::FillConnectionChoice(int selection)
{
    m_connectionChoice->Clear();
    for (const wxString& name : g_ConnectionNames)
        m_connectionChoice->Append(name);
    // An invalid index leaves the refilled choice with no selection.
    if (IsConnection(selection))
        m_connectionChoice->SetSelection(selection);
}

void DlgLogin::UpdateCredentialRows()
{
    wxSizer* rows = m_panel->GetSizer();
    // Hiding a row hides its children too (recursive); SetSizeHints and Fit then resize the dialog
    // to the visible rows.
    rows->Show(m_userRow, !g_SingleUser, true);
    rows->Show(m_passwordRow, !g_SingleUser, true);
    m_panel->Layout();
    GetSizer()->SetSizeHints(this);
    Fit();
}

void DlgLogin::SelectConnection()
{
    const int selected = m_connectionChoice->GetSelection();
    const bool valid = IsConnection(selected);
    // Switching connection replaces whatever was typed in the user field with that connection's
    // last login; with no valid selection the field is empty and single-user is off.
    g_LastLoginName = valid ? g_ConnectionLastLogins[selected].utf8_string() : std::string();
    // ChangeValue, unlike SetValue, sends no text event.
    m_userText->ChangeValue(wxString::FromUTF8(g_LastLoginName));
    g_SingleUser = valid && g_ConnectionSingleUser[selected];
    UpdateCredentialRows();
}

void DlgLogin::OnConnectionChoice(wxCommandEvent&) { SelectConnection(); }

void DlgLogin::OnConfigure(wxCommandEvent&)
{
    {
        // The inner scope destroys the configuration dialog before the choice is rebuilt from the
        // connection lists.
        DlgConfig connections(this, _("Velmora Configuration"));
        connections.ShowModal();
    }
    // Falls back to the first entry when g_LastConnection is out of range; with no connections,
    // nothing is selected.
    FillConnectionChoice(IsConnection(g_LastConnection) ? g_LastConnection : 0);
    SelectConnection();
}

void DlgLogin::EndLogin(int code)
{
    // The password goes with the fields it was typed in.
    m_passwordText->ChangeValue("");
    // Only a modal run is ended; otherwise just the password is cleared.
    if (IsModal())
        EndModal(code);
}

void DlgLogin::OnCancel(wxCommandEvent&) { EndLogin(Cancelled); }

// The escape key closes the dialog as Cancel does.
void DlgLogin::OnHotKey(wxKeyEvent&) { EndLogin(Cancelled); }

void DlgLogin::ShowError(const wxString& message, const wxString& caption)
{
    wxMessageBox(message, caption, wxOK | wxICON_ERROR, this);
}

void DlgLogin::OnConnect(wxCommandEvent&)
{
    const int selected = m_connectionChoice->GetSelection();
    // Without a valid connection, the click is ignored with no message.
    if (!IsConnection(selected))
        return;
    LoginCredentials credentials{m_userText->GetValue(), m_passwordText->GetValue()};
    // The callback asks whether to create a missing database and is true only on OK. The
    // credentials go by address and are written back to both fields afterwards.
    const LoginResult result = RunLoginRoad(selected, &credentials, [this] {
        return wxMessageBox(_("This database doesn't exist. Create it ?"), _("Connection Error"),
                            wxOK | wxCANCEL | wxICON_NONE, this) == wxOK;
    });
    m_userText->ChangeValue(credentials.user);
    m_passwordText->ChangeValue(credentials.password);

    switch (result.outcome) {
    case LoginOutcome::LoggedIn:
        // Renamed users are reported before the dialog closes.
        if (!result.renamedUsers.empty())
            wxMessageBox(RenamedUsersMessage(result.renamedUsers), _("Users"),
                         wxOK | wxICON_INFORMATION, this);
        // The escape hook is removed before the modal loop ends with 0.
        m_escapeKey.Unregister();
        if (IsModal())
            EndModal(0);
        return;
    case LoginOutcome::CannotConnect:
        ShowError(_("Unable to connect to the database."), _("Database connection error"));
        return;
    case LoginOutcome::FolderNotWritable:
        ShowError(wxString::Format(_("Unable to write in the folder \"%s\", which holds the "
                                     "database."),
                                   result.folder),
                  _("Database connection error"));
        return;
    case LoginOutcome::DiskFull:
        ShowError(DiskFullMessage(result.roomToFree), _("Database connection error"));
        return;
    case LoginOutcome::OpenElsewhere:
        ShowError(_("The database is already open in another Velmora window.\nClose that "
                    "window, then try again."),
                  _("Database connection error"));
        return;
    case LoginOutcome::ScriptMissing:
        ShowError(_("Unable to open the database initialization script (initMysqldb.sql)"),
                  _("Database initialization error"));
        return;
    case LoginOutcome::WrongVersion:
        ShowError(_("Wrong database version : ") + wxString::FromUTF8(result.foundVersion) +
                      _("\n\nPlease make sure the Database and the client software are at the "
                        "same version level."),
                  _("Error"));
        return;
    case LoginOutcome::UnknownUser:
        ShowError(_("Unknown user"), _("Error"));
        // The user field takes the focus for retyping.
        m_userText->SetFocus();
        return;
    case LoginOutcome::WrongPassword:
        ShowError(_("Wrong password"), _("Error"));
        // Only when the password row is shown, since hidden fields cannot take the focus.
        if (!g_SingleUser)
            m_passwordText->SetFocus();
        return;
    case LoginOutcome::Declined:
    // Nothing is shown for these outcomes; the dialog stays open for another try.
    case LoginOutcome::Unexplained: return;
    }
}

bool RunLoginDialog()
{
    // The dialog is kept in g_LoginDialog and is not deleted here.
    g_LoginDialog = new DlgLogin(_("Velmora Login"));
    const int code = g_LoginDialog->ShowModal();
    // The configuration store is released once the dialog closes, whatever the outcome.
    g_Config.reset();
    if (code == DlgLogin::Cancelled)
        ExitApplication();
    // A run that is not cancelled returns true.
    return true;
}

void ExitApplication()
{
    // The topic tree is freed only once start-up has built the main window.
    if (!g_StartingUp) {
        if (TopicRecord* topic = CurrentTopic())
            FreeTopicTree(topic, false);
    }
    // A failed attempt may have left the store running.
    ShutdownStore();
    // The process ends with code 0 in every case.
    EndProcess(0);
}
