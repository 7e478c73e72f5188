/*
 * Edits a working copy of the connections, sorted by name, in a list beside fields for name,
 * plug-in, database and server. m_currentConnection marks the copy entry the fields show: before
 * the selection moves, StoreFields writes the fields back, then LoadFields and ApplyPluginChoice
 * show the new entry. The plug-in choice lists the plug-in folder's files, and picking the
 * in-process one fixes the server and disables it and the Test button. OK validates, maps the
 * remembered connection indexes to the new order by each entry's origin, replaces the lists and
 * rewrites the store.
 */
#include "shell/connections_dialog.h"

#include <dlfcn.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>

#include "shell/bitmap_panel.h"
#include "shell/connection_test.h"
#include "shell/globals.h"
#include "shell/platform/config_store.h"
#include "shell/plugin_binding.h"

namespace {

// A new connection's background colour, in every family.
constexpr int NewColor[3] = {221, 153, 20};

// The plug-in files of the plug-in folder, by name.
std::vector<wxString> PluginFiles()
{
    // A missing or unreadable folder sets error instead of throwing, which leaves the list empty.
    std::vector<wxString> files;
    std::error_code error;
    const std::filesystem::path folder(g_PluginFolder.fn_str().data());
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code ignored;
        if (!entry.is_regular_file(ignored))
            continue;
        const wxString name(entry.path().filename().c_str(), *wxConvFileName);
        // AfterLast gives the whole name when it has no dot, so the dot test keeps out a file
        // called just the extension; with "so", "Lodestore.so" is kept and "libx.so.1" is not.
        if (name.AfterLast('.') == g_PluginExtension && name.Contains("."))
            files.push_back(name);
    }
    // wxString compares case-sensitively, so upper case sorts before lower case.
    std::sort(files.begin(), files.end());
    return files;
}

void ShowMandatory(wxWindow* parent)
{
    wxMessageBox(_("Every field is mandatory !"), _("No selection"), wxOK | wxICON_WARNING, parent);
}

}  // namespace

DlgConfig::DlgConfig(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxCAPTION, "dialog")
{
    g_ConfigBackground = g_BitmapsFolder + "background.png";
    // The panel is given addresses and reads them at paint time, so g_ConfigBackground and m_white
    // must outlive it; all three components point at m_white.
    m_backgroundPanel =
        new BitmapPanel(this, wxID_ANY, &g_ConfigBackground, &m_white, &m_white, &m_white);
    wxWindow* panel = m_backgroundPanel;

    m_connectionList = new wxListBox(panel, IdConnectionList, wxDefaultPosition, wxSize(100, -1),
                                     0, nullptr, wxLB_SINGLE);
    m_nameText = new wxTextCtrl(panel, IdName, "", wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "connectionName");
    m_pluginChoice = new wxChoice(panel, IdPluginChoice);
    m_descriptionText =
        new wxTextCtrl(panel, IdDescription, "", wxDefaultPosition, wxSize(-1, 60),
                       wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "description");
    m_databaseText = new wxTextCtrl(panel, IdDatabase, "");
    m_serverText = new wxTextCtrl(panel, IdServer, "");

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto addRow = [&](const wxString& label, wxWindow* field) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(panel, wxID_ANY, label), 0, wxEXPAND | wxALL, 5);
        row->Add(field, 1, wxEXPAND | wxALL, 5);
        column->Add(row, 0, wxEXPAND);
    };
    addRow(_("Connection name :"), m_nameText);
    addRow(_("Database plugin-in :"), m_pluginChoice);
    column->Add(m_descriptionText, 1, wxEXPAND | wxALL, 5);
    addRow(_("Database name :"), m_databaseText);
    addRow(_("Server address :"), m_serverText);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_connectionList, 1, wxEXPAND | wxALL, 5);
    top->Add(column, 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto addButton = [&](int id, const wxString& label) {
        auto* button = new wxButton(panel, id, label);
        buttons->Add(button, 1, wxALL, 10);
        return button;
    };
    addButton(IdNew, _("New"));
    m_deleteButton = addButton(IdDelete, _("Delete"));
    m_testButton = addButton(IdTest, _("Test"));
    addButton(IdOK, _("OK"));
    addButton(wxID_CANCEL, _("Cancel"));

    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    panelSizer->Add(top, 3, wxEXPAND | wxALL, 10);
    panelSizer->Add(buttons, 1, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxBOTTOM, 10);
    m_backgroundPanel->SetSizer(panelSizer);

    Bind(wxEVT_BUTTON, &DlgConfig::OnNew, this, IdNew);
    Bind(wxEVT_BUTTON, &DlgConfig::OnDelete, this, IdDelete);
    Bind(wxEVT_BUTTON, &DlgConfig::OnTest, this, IdTest);
    Bind(wxEVT_BUTTON, &DlgConfig::OnOK, this, IdOK);

    // The choice is filled first so that LoadFields can find the connection's plug-in file in it.
    FillPluginChoice();
    // Each copy keeps its origin index, which OnOK needs after the sort to find where the
    // remembered connections went.
    m_connections = CopyConnections();
    SortConnectionsByName(&m_connections);
    for (const ConnectionSettings& connection : m_connections)
        m_connectionList->Append(connection.name);
    if (!m_connections.empty()) {
        m_connectionList->SetSelection(0);
        m_currentConnection = 0;
        LoadFields();
        ApplyPluginChoice();
    } else {
        // With no connection there is nothing to edit or test until New.
        EnableFields(false);
        m_deleteButton->Disable();
        m_testButton->Disable();
    }

    Bind(wxEVT_LISTBOX, &DlgConfig::OnConnectionSelected, this, IdConnectionList);
    Bind(wxEVT_CHOICE, &DlgConfig::OnPluginChoice, this, IdPluginChoice);
    auto* dialogSizer = new wxBoxSizer(wxVERTICAL);
    dialogSizer->Add(m_backgroundPanel, 1, wxEXPAND);
    SetSizerAndFit(dialogSizer);
    Centre(wxBOTH);
    Layout();
}

DlgConfig::~DlgConfig() = default;

void DlgConfig::FillPluginChoice()
{
    for (const wxString& file : PluginFiles())
        m_pluginChoice->Append(file);
}

// The current entry is skipped, so a connection may keep its own name.
bool DlgConfig::IsNameTaken(const wxString& name) const
{
    for (size_t i = 0; i < m_connections.size(); ++i)
        if (static_cast<int>(i) != m_currentConnection && m_connections[i].name == name)
            return true;
    return false;
}

void DlgConfig::ReportNameTaken()
{
    wxMessageBox(_("This connection name is already used !"), _("Wrong connection name"),
                 wxOK | wxICON_ERROR);
    m_connectionList->SetSelection(m_currentConnection);
}

bool DlgConfig::StoreFields()
{
    // With no current connection there are no fields to keep, which counts as success.
    if (m_connections.empty() || m_currentConnection < 0)
        return true;
    const wxString name = m_nameText->GetValue();
    if (IsNameTaken(name)) {
        ReportNameTaken();
        return false;
    }
    ConnectionSettings& connection = m_connections[m_currentConnection];
    connection.name = name;
    m_connectionList->SetString(m_currentConnection, name);
    // Only the file name is chosen; the folder is prefixed here, and LoadFields strips it again
    // through PluginFileName.
    connection.plugin = g_PluginFolder + m_pluginChoice->GetStringSelection();
    connection.server = m_serverText->GetValue();
    connection.database = m_databaseText->GetValue();
    return true;
}

void DlgConfig::LoadFields()
{
    const ConnectionSettings& connection = m_connections[m_currentConnection];
    // ChangeValue sets the text without sending a text-changed event.
    m_nameText->ChangeValue(connection.name);
    m_databaseText->ChangeValue(connection.database);
    m_serverText->ChangeValue(connection.server);
    // A plug-in no longer in the folder leaves the choice on what it shows.
    const wxString file = PluginFileName(connection.plugin, g_PluginFolder);
    // An empty plug-in, as in a new connection, keeps whatever entry the choice already shows.
    const int entry = file.empty() ? wxNOT_FOUND : m_pluginChoice->FindString(file, true);
    if (entry != wxNOT_FOUND)
        m_pluginChoice->SetSelection(entry);
}

void DlgConfig::ApplyPluginChoice()
{
    const bool singleUser = IsSingleUserPlugin(m_pluginChoice->GetStringSelection());
    const bool hasCurrent =
        m_currentConnection >= 0 && static_cast<size_t>(m_currentConnection) < m_connections.size();
    if (singleUser) {
        // The server field is overwritten so that StoreFields saves "Localhost" for an in-process
        // connection.
        m_serverText->ChangeValue("Localhost");
        m_descriptionText->ChangeValue(
            _("Use this plugin to connect to a single-user repository located on this computer"));
    } else {
        m_descriptionText->ChangeValue(_("Use this plugin to connect to a multi-user repository "
                                         "located on a remote Mysql database server"));
    }
    // The in-process plug-in's server is this computer, and its test would
    // start the embedded server in this process.
    m_serverText->Enable(!singleUser && hasCurrent);
    m_testButton->Enable(!singleUser && hasCurrent);
    // The flag is kept on the copy so that ReplaceConnections carries it into the lists.
    if (hasCurrent)
        m_connections[m_currentConnection].singleUser = singleUser;
}

void DlgConfig::EnableFields(bool enable)
{
    m_nameText->Enable(enable);
    m_pluginChoice->Enable(enable);
    m_databaseText->Enable(enable);
    m_serverText->Enable(enable);
}

void DlgConfig::OnConnectionSelected(wxCommandEvent&)
{
    const int selection = m_connectionList->GetSelection();
    // Reselecting the current entry does nothing, so its unsaved edits stay in the fields.
    if (selection == wxNOT_FOUND || selection == m_currentConnection)
        return;
    StoreFields();
    // A refused name has put the selection back on the current connection,
    // whose stored values then come back into the fields.
    m_currentConnection = m_connectionList->GetSelection();
    LoadFields();
    ApplyPluginChoice();
}

void DlgConfig::OnPluginChoice(wxCommandEvent&) { ApplyPluginChoice(); }

void DlgConfig::OnNew(wxCommandEvent&)
{
    // The edits of the connection left behind are kept first; if its name is refused, those edits
    // are lost once the new connection's values are loaded.
    StoreFields();
    ConnectionSettings connection;
    connection.name = _("New Conn.");
    // Entry k takes NewColor[k % 3]: k = 4 takes 153, k = 20 takes 20.
    for (int k = 0; k < ColorKeyCount; ++k)
        connection.colors[k] = NewColor[k % 3];
    m_connections.push_back(connection);
    m_connectionList->Append(connection.name);
    // The new entry's origin stays -1, so no remembered connection is mapped to it.
    m_currentConnection = static_cast<int>(m_connections.size()) - 1;
    m_connectionList->SetSelection(m_currentConnection);
    LoadFields();
    m_nameText->SetFocus();
    m_nameText->SelectAll();
    m_deleteButton->Enable();
    // ApplyPluginChoice below disables Test again when the choice shows the in-process plug-in.
    m_testButton->Enable();
    EnableFields(true);
    ApplyPluginChoice();
}

void DlgConfig::OnDelete(wxCommandEvent&)
{
    if (m_currentConnection < 0 || static_cast<size_t>(m_currentConnection) >= m_connections.size())
        return;
    m_connections.erase(m_connections.begin() + m_currentConnection);
    m_connectionList->Delete(m_currentConnection);
    if (m_connections.empty()) {
        m_currentConnection = -1;
        m_deleteButton->Disable();
        m_testButton->Disable();
        EnableFields(false);
        m_nameText->ChangeValue("");
        m_databaseText->ChangeValue("");
        m_serverText->ChangeValue("");
        return;
    }
    // The selection moves to the entry before the deleted one: deleting index 2 shows index 1,
    // deleting index 0 shows the entry that moved up to 0.
    m_currentConnection = std::max(0, m_currentConnection - 1);
    m_connectionList->SetSelection(m_currentConnection);
    LoadFields();
    ApplyPluginChoice();
}

void DlgConfig::OnTest(wxCommandEvent&)
{
    // The fields are tested as typed; nothing is stored into the working copy.
    if (m_databaseText->IsEmpty() || m_serverText->IsEmpty()) {
        ShowMandatory(this);
        return;
    }
    // Loaded apart from the binding of the login, for this one call; a
    // plug-in is never unmapped, so threads it leaves running are safe.
    wxString error;
    void* library = OpenPluginLibrary(g_PluginFolder + m_pluginChoice->GetStringSelection(), &error);
    auto* testConnection =
        library ? reinterpret_cast<TestConnectionFn*>(dlsym(library, "TestConnection")) : nullptr;
    // A library that opens but lacks the symbol is closed and reported like a missing one.
    if (!testConnection) {
        if (library)
            dlclose(library);
        wxMessageBox(_("Database plug-in not found"), _("Error while connecting to the database"),
                     wxOK | wxICON_ERROR);
        return;
    }
    ConnectionTestRequest request;
    request.database = m_databaseText->GetValue().utf8_string();
    request.server = m_serverText->GetValue().utf8_string();
    request.user = TestAccountName();
    request.password = TestAccountPassword();
    // The program's schema version goes in as the expected one; the plug-in may replace it with
    // the one it found.
    std::string version = g_ClientVersion;
    std::string further;
    const int result = TestStoreConnection(testConnection, request, &version, &further);
    dlclose(library);
    // Zero is success; the returned version is not shown.
    if (result == 0) {
        wxMessageBox(_("YEAH :-))"), _("Testing"), wxOK | wxICON_NONE, this);
        return;
    }
    // A plug-in that gives no description of its own still gets one.
    const wxString text =
        further.empty() ? _("Unable to connect to the database.") : wxString::FromUTF8(further);
    wxMessageBox(text, _("Testing"), wxOK | wxICON_ERROR, this);
}

void DlgConfig::OnOK(wxCommandEvent&)
{
    // Only the fields of the current connection are checked here.
    if (m_pluginChoice->GetSelection() == wxNOT_FOUND || m_databaseText->IsEmpty() ||
        m_serverText->IsEmpty()) {
        ShowMandatory(this);
        return;
    }
    // Checking the name first means the StoreFields below cannot be refused.
    if (IsNameTaken(m_nameText->GetValue())) {
        ReportNameTaken();
        return;
    }
    StoreFields();

    // The remembered connections follow their connection to its new place.
    auto newIndex = [this](int oldIndex) {
        for (size_t i = 0; i < m_connections.size(); ++i)
            if (oldIndex >= 0 && m_connections[i].origin == oldIndex)
                return static_cast<int>(i);
        return -1;
    };
    g_LastConnection = newIndex(g_LastConnection);
    // The login's connection falls back to the first one when it was deleted.
    g_ConnectionIndex = std::max(0, newIndex(g_ConnectionIndex));
    ReplaceConnections(m_connections);

    // Without the process's store, one is opened just for this write and closed when own goes out
    // of scope.
    std::unique_ptr<wxConfigBase> own;
    wxConfigBase* config = g_Config.get();
    if (!config) {
        own = OpenConfigStore(g_ProfileName);
        config = own.get();
    }
    // If no store opens, the lists are still replaced but nothing is written.
    if (config)
        StoreConnections(*config);
    EndModal(0);
}
