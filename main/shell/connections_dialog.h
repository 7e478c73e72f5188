// The connections dialog: lists, creates, edits, deletes and tests the
// connections before a login. It edits a working copy; OK puts the copy in
// the process-wide lists and rewrites the store (g_Config), Cancel keeps
// nothing. Its Test button loads the chosen plug-in on its own for one
// TestConnection call with the test account; the plug-in bound for the
// login is not touched. GUI thread, while the login dialog waits.
#pragma once

#include <wx/dialog.h>

#include <vector>

#include "shell/configuration.h"

class BitmapPanel;
class wxButton;
class wxChoice;
class wxCommandEvent;
class wxListBox;
class wxTextCtrl;

class DlgConfig : public wxDialog {
public:
    // Control ids; the name field and the description share 114.
    enum {
        IdDescription = 114,
        IdName = 114,
        IdPluginChoice = 115,
        IdDatabase = 116,
        IdServer = 117,
        IdNew = 118,
        IdDelete = 119,
        IdTest = 120,
        IdOK = 121,
        IdConnectionList = 122,
    };

    DlgConfig(wxWindow* parent, const wxString& title);
    ~DlgConfig() override;

    // The connections as edited so far, in list order.
    const std::vector<ConnectionSettings>& Connections() const { return m_connections; }

private:
    void OnConnectionSelected(wxCommandEvent& event);
    void OnPluginChoice(wxCommandEvent& event);
    void OnNew(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnTest(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    // The fields into the current connection; false, with a message and the
    // selection back on the current connection, when the name is another's.
    bool StoreFields();
    // The current connection's values into the fields.
    void LoadFields();
    // Applies the plug-in shown to the fields and the current connection.
    void ApplyPluginChoice();
    // Whether another connection than the current one has this name, same case.
    bool IsNameTaken(const wxString& name) const;
    void ReportNameTaken();
    void EnableFields(bool enable);
    void FillPluginChoice();

    wxChoice* m_pluginChoice;
    wxTextCtrl* m_databaseText;
    wxTextCtrl* m_serverText;
    wxTextCtrl* m_descriptionText;
    wxButton* m_deleteButton;
    wxButton* m_testButton;
    wxListBox* m_connectionList;
    wxTextCtrl* m_nameText;
    int m_currentConnection = -1;
    BitmapPanel* m_backgroundPanel;

    std::vector<ConnectionSettings> m_connections;
    int m_white = 255;  // the panel's colour components: white
};
