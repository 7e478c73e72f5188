// The login dialog: the user picks a connection, types a user name and
// password (multi-user connections only) and connects. Each OK is one
// attempt along the login road; a failed one shows its message and leaves
// the dialog open. It ends with 0 once logged in, or 1 when cancelled (the
// Cancel button, the close box or the Escape key). GUI thread.
#pragma once

#include <wx/dialog.h>

#include "shell/platform/escape_key.h"

class BitmapPanelLogin;
class wxBoxSizer;
class wxChoice;
class wxTextCtrl;

class DlgLogin : public wxDialog {
public:
    enum {
        IdConnect = 109,
        IdConfigure = 111,
        IdUser = 116,
        IdPassword = 117,
        IdConnection = 118,
    };
    enum { Cancelled = 1 };

    explicit DlgLogin(const wxString& title);
    ~DlgLogin() override;

    // Shows the user and password rows for multi-user connections and hides
    // them for single-user ones (g_SingleUser), then fits the dialog.
    void UpdateCredentialRows();

private:
    void OnConnect(wxCommandEvent& event);
    void OnConnectionChoice(wxCommandEvent& event);
    void OnConfigure(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnHotKey(wxKeyEvent& event);

    void FillConnectionChoice(int selection);
    void SelectConnection();
    void EndLogin(int code);
    void ShowError(const wxString& message, const wxString& caption);

    wxString m_backgroundPath;
    wxTextCtrl* m_passwordText;
    wxTextCtrl* m_userText;
    wxChoice* m_connectionChoice;
    BitmapPanelLogin* m_panel;
    wxBoxSizer* m_userRow;
    wxBoxSizer* m_passwordRow;
    EscapeKey m_escapeKey;

    wxDECLARE_EVENT_TABLE();
};

// Shows the login dialog modally (kept in g_LoginDialog; it is never
// destroyed), then releases g_Config. A cancelled login ends the program
// with code 0 through ExitApplication; otherwise true, with the plug-in
// bound and the login state filled.
bool RunLoginDialog();

// Ends the program with code 0: frees the link chains of the main window's
// topic once start-up is over, stops the store when a plug-in is loaded and
// flushes the settings. Does not return.
[[noreturn]] void ExitApplication();
