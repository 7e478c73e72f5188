#include "shell/login_road.h"

#include <wx/config.h>
#include <wx/filename.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <sstream>
#include <vector>

#include "shell/configuration.h"
#include "shell/connection_test.h"
#include "shell/globals.h"
#include "shell/history.h"
#include "shell/platform/config_store.h"
#include "shell/platform/folders.h"
#include "shell/plugin_binding.h"
#include "shell/rights.h"
#include "shell/store_notices.h"
#include "shell/timestamp.h"

namespace {

// The plug-in file of the current binding, kept so that a single-user
// plug-in left loaded by a failed attempt serves the next one.
wxString g_BoundPluginPath;

std::optional<std::vector<long>> VersionParts(const std::string& version)
{
    std::vector<long> parts;
    std::istringstream in(version);
    for (std::string part; std::getline(in, part, '.');) {
        if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        parts.push_back(std::stol(part));
    }
    if (parts.empty() || version.back() == '.')
        return std::nullopt;
    return parts;
}

LoginResult Failed(LoginOutcome outcome, const std::string& foundVersion = {})
{
    LoginResult failed;
    failed.outcome = outcome;
    failed.foundVersion = foundVersion;
    if (g_SingleUser)
        return failed;
    UnloadDatabasePlugin();
    g_BoundPluginPath.clear();
    return failed;
}

// Result 6 of a test: the plug-in's further text holds the bytes to free.
LoginResult DiskFull(const std::string& further)
{
    LoginResult refused = Failed(LoginOutcome::DiskFull);
    const char* const last = further.data() + further.size();
    uint64_t bytes = 0;
    const auto [end, error] = std::from_chars(further.data(), last, bytes);
    if (error == std::errc() && end == last)
        refused.roomToFree = bytes;
    return refused;
}

// What a database of the wrong version shows: the version found, or "?"
// when it holds none (the plug-in then leaves the expected one in place).
std::string ShownVersion(const std::string& found)
{
    return found.empty() || found == g_ClientVersion ? std::string("?") : found;
}

// Result 3 of a test: an older single-user database is upgraded; any other
// is refused. Nothing when the road goes on.
std::optional<LoginResult> CheckVersion(const std::string& found)
{
    const std::optional<int> order = CompareVersions(found, g_ClientVersion);
    if (g_SingleUser && order && *order < 0) {
        // A failed upgrade leaves the old version, which the final test
        // then reports.
        store::UpgradeDb();
        return std::nullopt;
    }
    return Failed(LoginOutcome::WrongVersion, ShownVersion(found));
}

void BindPlugin()
{
    if (IsDatabasePluginLoaded() && g_BoundPluginPath == g_PluginPath)
        return;
    LoadDatabasePlugin();
    g_BoundPluginPath = g_PluginPath;
}

// The connection and user of this login become the next start's defaults.
void RememberLogin(int connection)
{
    std::unique_ptr<wxConfigBase> own;
    wxConfigBase* config = g_Config.get();
    if (!config) {
        own = OpenConfigStore(g_ProfileName);
        config = own.get();
    }
    if (!config)
        return;
    config->Write(wxString::Format("CON%d_LASTLOGIN", connection + 1), wxString::FromUTF8(g_UserName));
    config->Write("LAST_CONNECTION", wxString::Format("%d", connection + 1));
    config->Flush();
}

}  // namespace

std::optional<int> CompareVersions(const std::string& a, const std::string& b)
{
    auto left = VersionParts(a);
    auto right = VersionParts(b);
    if (!left || !right)
        return std::nullopt;
    const size_t count = std::max(left->size(), right->size());
    left->resize(count, 0);
    right->resize(count, 0);
    if (*left == *right)
        return 0;
    return *left < *right ? -1 : 1;
}

int LoginIntoGlobals(const std::string& user)
{
    // Login appends to its lists and only ever sets the creation rights.
    g_ShortcutTopicIds.clear();
    g_ShortcutScopeIds.clear();
    g_ShortcutTitles.clear();
    g_UserGroupIds.clear();
    g_WindowLayouts.clear();
    g_CanCreateScopes = g_CanCreateAssocTypes = g_CanCreateRoles = false;
    return store::Login(user, &g_IsAdmin, &g_CurrentUserId, &g_CurrentTopicId, &g_UserLanguage,
                        &g_ShortcutTopicIds, &g_ShortcutScopeIds, &g_ShortcutTitles, &g_GroupsSql,
                        &g_UserGroupIds, &g_MainGroupId, &g_CanCreateScopes,
                        &g_CanCreateAssocTypes, &g_CanCreateRoles, IsInUserGroups, MakeTimestamp,
                        &g_WindowLayouts, &g_MaxAllowedPacket, &g_Perspective);
}

LoginResult RunLoginRoad(int connection, LoginCredentials* credentials,
                         const std::function<bool()>& confirmCreate)
{
    g_ConnectionIndex = connection;
    g_SingleUser = g_ConnectionSingleUser[connection];
    g_DatabaseName = g_ConnectionDatabases[connection];
    g_PluginPath = g_ConnectionPlugins[connection];
    g_ServerAddress = g_ConnectionServers[connection].utf8_string();
    g_LastLoginName = g_ConnectionLastLogins[connection].utf8_string();
    // The plug-in's own libraries are found through its link; no search
    // path needs extending.
    if (g_SingleUser)
        g_DatabaseName = g_DatabaseName.Lower();
    BindPlugin();

    if (g_SingleUser) {
        // The server keeps the repository there; without it, it cannot start.
        const wxString dataFolder = HomeFolder() + "/velmora.docs/datafiles";
        if (!MakePrivateFolder(dataFolder) || !wxFileName::IsDirWritable(dataFolder)) {
            LoginResult refused = Failed(LoginOutcome::FolderNotWritable);
            refused.folder = dataFolder;
            return refused;
        }
        credentials->user = kSingleUserAccount;
        credentials->password = kSingleUserAccount;
    }

    ConnectionTestRequest request;
    request.database = g_DatabaseName.utf8_string();
    request.server = g_ServerAddress;
    request.user = TestAccountName();
    request.password = TestAccountPassword();
    std::string version = g_ClientVersion;
    std::string further;
    switch (TestStoreConnection(store::TestConnection, request, &version, &further)) {
    case 1: return Failed(LoginOutcome::CannotConnect);
    case 5: return Failed(LoginOutcome::OpenElsewhere);
    case 6: return DiskFull(further);
    case 2: {
        if (!confirmCreate())
            return Failed(LoginOutcome::Declined);
        request.createIfMissing = true;
        switch (TestStoreConnection(store::TestConnection, request, &version, &further)) {
        case 0: break;
        case 3:
            if (auto refused = CheckVersion(version))
                return *refused;
            break;
        case 4: return Failed(LoginOutcome::ScriptMissing);
        case 6: return DiskFull(further);
        default: return Failed(LoginOutcome::CannotConnect);
        }
        break;
    }
    case 3:
        if (auto refused = CheckVersion(version))
            return *refused;
        break;
    case 4: return Failed(LoginOutcome::ScriptMissing);
    default: break;
    }

    version = g_ClientVersion;
    request.user = credentials->user.Lower().utf8_string();
    request.password = credentials->password.utf8_string();
    request.testOnly = false;
    request.createIfMissing = false;
    further.clear();  // the last call hands back the users it renamed
    switch (TestStoreConnection(store::TestConnection, request, &version, &further)) {
    case 0: break;
    case 1: return Failed(LoginOutcome::UnknownUser);
    case 2: return Failed(LoginOutcome::WrongPassword);
    case 3: return Failed(LoginOutcome::WrongVersion, ShownVersion(version));
    case 4: return Failed(LoginOutcome::ScriptMissing);
    case 6: return DiskFull(further);
    default: return Failed(LoginOutcome::Unexplained);
    }

    g_LoginPassword = credentials->password.utf8_string();
    const int found = LoginIntoGlobals(credentials->user.utf8_string());
    if (found != 0)
        return Failed(LoginOutcome::UnknownUser);
    g_UserName = credentials->user.Lower().utf8_string();
    RememberLogin(connection);
    for (int64_t scope : g_ShortcutScopeIds)
        AddShortcutGroup(scope);
    LoginResult loggedIn;
    loggedIn.renamedUsers = ParseRenamedUsers(further);
    return loggedIn;
}
