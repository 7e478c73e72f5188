/*
 * Keeps the connection settings as parallel global lists, one entry per connection, and moves them
 * to and from the profile's configuration store. In the store, connection n (1-based) lives under
 * keys CON<n>_<name>. Every path that fills the lists (reading, first run and ReplaceConnections)
 * clears them all and appends exactly one entry per list per connection. The lists therefore stay
 * the same length, and index i is the same connection in every list. InitConfiguration opens the
 * store and either writes a first-run connection or reads everything. SortConnections goes through
 * a copy in ConnectionSettings and back, and StoreConnections writes the lists and removes keys of
 * numbers no longer used.
 */
#include "shell/configuration.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <climits>

#include "shell/plugin_binding.h"
#include "shell/platform/config_store.h"

namespace {

// First-run values; also what an absent key of a stored connection reads as.
constexpr const char* DefaultConnectionName = "Default";
constexpr const char* DefaultServer = "Localhost";
constexpr const char* DefaultDatabase = "VelmoraDefault";
constexpr int DefaultColor = 255;
// Clean-up limits by type when the store holds none: megabytes, days.
constexpr std::array<int, 3> DefaultCleanupLimits = {0, 100, 30};
// The account of connection tests, name and password alike, unless the
// store sets another.
constexpr const char* DefaultTestAccount = "quandrilpox";
// The most rows a stored count brings in: more than any list of the program
// can show, and few enough that an edited count cannot stall the start or
// exhaust memory. Rows beyond it are ignored.
constexpr int MaxStoredRows = 1000;

wxString ConnectionKey(size_t number, const char* suffix)
{
    // For example, number 3 and suffix "NAME" give "CON3_NAME". Numbers are 1-based, one more than
    // the list index.
    return wxString::Format("CON%zu_%s", number, suffix);
}

// The value of the decimal number a text begins with (after blanks, with an
// optional sign), 0 when it begins with none; clamped to the range of int.
int LeadingDecimal(const wxString& text)
{
    size_t i = 0;
    while (i < text.length() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.length() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), INT_MAX + 1LL);
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// A stored count of rows: its leading decimal, at least 0 and at most
// MaxStoredRows.
int StoredRowCount(const wxConfigBase& config, const char* key)
{
    // For example, a missing key or "abc" gives 0, "-3" gives 0, and "5000" gives 1000.
    return std::clamp(LeadingDecimal(config.Read(key, "")), 0, MaxStoredRows);
}

// Calls visit on every per-connection list.
template <typename Visit> void ForEachConnectionList(Visit visit)
{
    // The lists differ in element type, so each group has its own loop and visit is called as a
    // generic lambda.
    for (auto* list : {&g_ConnectionNames, &g_ConnectionPlugins, &g_ConnectionServers,
                       &g_ConnectionDatabases, &g_ConnectionLastLogins})
        visit(*list);
    for (auto* list :
         {&g_ConnectionSingleUser, &g_ConnectionCustomColors, &g_ConnectionColorBitmap})
        visit(*list);
    for (auto* list : ConnectionColorLists())
        visit(*list);
    for (auto* list : ConnectionBitmapLists())
        visit(*list);
}

void AppendConnectionTexts(const wxString& name, const wxString& pluginFile, const wxString& server,
                           const wxString& database, const wxString& lastLogin)
{
    g_ConnectionNames.push_back(name);
    // Single-user is judged on the bare file name, before the plug-in folder is put in front of it
    // for the stored list.
    g_ConnectionSingleUser.push_back(IsSingleUserPlugin(pluginFile));
    g_ConnectionPlugins.push_back(g_PluginFolder + pluginFile);
    g_ConnectionServers.push_back(server);
    g_ConnectionDatabases.push_back(database);
    g_ConnectionLastLogins.push_back(lastLogin);
}

void ReadConnection(const wxConfigBase& config, size_t number)
{
    auto text = [&](const char* suffix, const char* fallback) {
        return config.Read(ConnectionKey(number, suffix), fallback);
    };
    auto value = [&](const char* suffix, long fallback) {
        return config.ReadLong(ConnectionKey(number, suffix), fallback);
    };
    // The fallbacks make any missing key read as the first-run connection's value.
    AppendConnectionTexts(text("NAME", DefaultConnectionName), text("DBTYPE", DefaultPluginFile),
                          text("ADRSRV", DefaultServer), text("DBNAME", DefaultDatabase),
                          text("LASTLOGIN", kSingleUserAccount));

    auto colors = ConnectionColorLists();
    auto bitmaps = ConnectionBitmapLists();
    // The customizing key marks a connection stored with one value per component of each family
    // and one image per family. These are read in g_ColorKeyNames order: the colour keys first,
    // then the image keys.
    if (config.Exists(ConnectionKey(number, "DEFAULTSYSTEMCOLORS_CUSTOMIZE"))) {
        g_ConnectionCustomColors.push_back(value("DEFAULTSYSTEMCOLORS_CUSTOMIZE", 0) != 0);
        g_ConnectionColorBitmap.push_back(value("COLOR_BITMAP", 0) != 0);
        for (int i = 0; i < ColorKeyCount; ++i)
            colors[i]->push_back(value(g_ColorKeyNames[i], DefaultColor));
        for (int i = 0; i < BitmapKeyCount; ++i)
            bitmaps[i]->push_back(text(g_ColorKeyNames[ColorKeyCount + i], ""));
        return;
    }
    // Stored before colours were kept per window family: one colour for all,
    // shown only once the user turns customizing on.
    g_ConnectionCustomColors.push_back(false);
    g_ConnectionColorBitmap.push_back(false);
    // Without even the single stored colour, every family gets 255 for each component and no
    // image.
    if (!config.Exists(ConnectionKey(number, "BACKGROUNDCOLOUR_RED"))) {
        SetDefaultConnectionColours(DefaultColor);
        return;
    }
    const int legacy[3] = {
        static_cast<int>(value("BACKGROUNDCOLOUR_RED", DefaultColor)),
        static_cast<int>(value("BACKGROUNDCOLOUR_GREEN", DefaultColor)),
        static_cast<int>(value("BACKGROUNDCOLOUR_BLUE", DefaultColor)),
    };
    for (int i = 0; i < ColorKeyCount; ++i)
        colors[i]->push_back(legacy[i % 3]);
    for (auto* list : bitmaps)
        list->push_back(wxString());
}

void ReadCleanupSettings(const wxConfigBase& config)
{
    // -1 remains when the key is absent or not a number, and it fails the range test below.
    long type = -1;
    // A type outside the three the clean-up knows would index beyond its
    // limits: it reads as no stored setting.
    if (config.Read("TmpFilesCleanupType", &type) && type >= TmpFilesCleanupNone &&
        type <= TmpFilesCleanupByAge) {
        g_TmpFilesCleanupType = static_cast<int>(type);
        // Only the limit of the stored type is read; the other limits keep what they held before.
        g_TmpFilesCleanupLimits[type] =
            static_cast<int>(config.ReadLong("TmpFilesCleanupLimit", DefaultCleanupLimits[type]));
        return;
    }
    // With no valid setting, clean-up goes by age and all limits return to their defaults.
    g_TmpFilesCleanupType = TmpFilesCleanupByAge;
    g_TmpFilesCleanupLimits = DefaultCleanupLimits;
}

// The 0-based connection to preselect, -1 for none.
int ReadLastConnection(const wxConfigBase& config)
{
    wxString text;
    if (!config.Read("LAST_CONNECTION", &text))
        return -1;
    int number = LeadingDecimal(text);
    // The store keeps a 1-based number, so with five connections "3" preselects index 2, while "0"
    // or "6" preselects none. g_ConnectionCount must already be read.
    return number >= 1 && number <= g_ConnectionCount ? number - 1 : -1;
}

void WriteFirstRun(wxConfigBase& config)
{
    // Clearing first keeps the lists the same length even when they held entries before.
    ForEachConnectionList([](auto& list) { list.clear(); });
    AppendConnectionTexts(DefaultConnectionName, DefaultPluginFile, DefaultServer, DefaultDatabase,
                          kSingleUserAccount);
    g_ConnectionCustomColors.push_back(false);
    g_ConnectionColorBitmap.push_back(false);
    SetDefaultConnectionColours(DefaultColor);
    g_ConnectionCount = 1;

    // The count is written as text, which StoredRowCount parses back through LeadingDecimal.
    config.Write("NB_CONNECTIONS", wxString("1"));
    WriteConnectionTexts(config, 0);
    WriteConnectionColours(config, 0);
    config.Flush();
    // The default connection is preselected, though LAST_CONNECTION stays
    // unwritten until a login succeeds.
    g_LastConnection = 0;
}

}  // namespace

bool IsSingleUserPlugin(const wxString& pluginFileName)
{
    // This is a prefix match, so file names that extend InProcessPluginName also count as
    // single-user.
    return pluginFileName.StartsWith(InProcessPluginName);
}

std::array<std::vector<int>*, ColorKeyCount> ConnectionColorLists()
{
    // Order matters: family by family, then red, green, blue. It must match the colour key names
    // read and written here and the 3 * family + component indexing of the colours page.
    return {&g_LabelsColorRed,       &g_LabelsColorGreen,       &g_LabelsColorBlue,
            &g_HeaderColorRed,       &g_HeaderColorGreen,       &g_HeaderColorBlue,
            &g_ClassesColorRed,      &g_ClassesColorGreen,      &g_ClassesColorBlue,
            &g_InstancesColorRed,    &g_InstancesColorGreen,    &g_InstancesColorBlue,
            &g_AssociationsColorRed, &g_AssociationsColorGreen, &g_AssociationsColorBlue,
            &g_NotesColorRed,        &g_NotesColorGreen,        &g_NotesColorBlue,
            &g_DefaultColorRed,      &g_DefaultColorGreen,      &g_DefaultColorBlue};
}

std::array<std::vector<wxString>*, BitmapKeyCount> ConnectionBitmapLists()
{
    // These are the six families that have images, Header to Default; the Labels family has none.
    return {&g_HeaderBitmaps,       &g_ClassesBitmaps, &g_InstancesBitmaps,
            &g_AssociationsBitmaps, &g_NotesBitmaps,   &g_DefaultBitmaps};
}

void SetDefaultConnectionColours(int value)
{
    // Appends rather than sets: it adds one more entry for a connection being added, with every
    // component at value and no image.
    for (auto* list : ConnectionColorLists())
        list->push_back(value);
    for (auto* list : ConnectionBitmapLists())
        list->push_back(wxString());
}

void WriteConnectionTexts(wxConfigBase& config, size_t index)
{
    const size_t number = index + 1;
    // The store keeps the bare file name; the plug-in folder is put in front
    // of it when it is read.
    wxString pluginFile = PluginFileName(g_ConnectionPlugins[index], g_PluginFolder);
    // When PluginFileName gives nothing, the last part of the full path is stored instead.
    if (pluginFile.empty())
        pluginFile = wxFileName(g_ConnectionPlugins[index]).GetFullName();
    config.Write(ConnectionKey(number, "NAME"), g_ConnectionNames[index]);
    config.Write(ConnectionKey(number, "DBTYPE"), pluginFile);
    config.Write(ConnectionKey(number, "ADRSRV"), g_ConnectionServers[index]);
    config.Write(ConnectionKey(number, "DBNAME"), g_ConnectionDatabases[index]);
    config.Write(ConnectionKey(number, "LASTLOGIN"), g_ConnectionLastLogins[index]);
}

void WriteConnectionColours(wxConfigBase& config, size_t index)
{
    const size_t number = index + 1;
    // Switches are stored as 0 or 1, and ReadConnection reads any non-zero value back as on.
    config.Write(ConnectionKey(number, "DEFAULTSYSTEMCOLORS_CUSTOMIZE"),
                 long(g_ConnectionCustomColors[index] ? 1 : 0));
    config.Write(ConnectionKey(number, "COLOR_BITMAP"),
                 long(g_ConnectionColorBitmap[index] ? 1 : 0));
    auto colors = ConnectionColorLists();
    for (int i = 0; i < ColorKeyCount; ++i)
        config.Write(ConnectionKey(number, g_ColorKeyNames[i]), long((*colors[i])[index]));
    auto bitmaps = ConnectionBitmapLists();
    for (int i = 0; i < BitmapKeyCount; ++i)
        config.Write(ConnectionKey(number, g_ColorKeyNames[ColorKeyCount + i]),
                     (*bitmaps[i])[index]);
}

bool InitConfiguration()
{
    g_Config = OpenConfigStore(g_ProfileName);
    // A null store is reported as a refused profile name and ends start-up with false.
    if (!g_Config) {
        wxLogError(
            _("The profile name \"%s\" is not allowed: it may hold neither \"/\" nor \"..\"."),
            g_ProfileName);
        return false;
    }
    g_PluginPath.clear();
    // No connection count at all means a first run, whereas a stored count of 0 is read as zero
    // connections.
    if (!g_Config->Exists("NB_CONNECTIONS")) {
        WriteFirstRun(*g_Config);
        return true;
    }
    ReadConfiguration();
    // This must follow ReadConfiguration, which sets the g_ConnectionCount used by the bound
    // check.
    g_LastConnection = ReadLastConnection(*g_Config);
    return true;
}

void ReadConfiguration()
{
    const wxConfigBase& config = *g_Config;
    ForEachConnectionList([](auto& list) { list.clear(); });
    // Keys of numbers beyond the clamped count are left in the store unread.
    g_ConnectionCount = StoredRowCount(config, "NB_CONNECTIONS");
    for (int number = 1; number <= g_ConnectionCount; ++number)
        ReadConnection(config, number);

    g_MimeTypes.clear();
    g_MimeApplications.clear();
    const int rows = StoredRowCount(config, "NB_MIMETYPES");
    for (int row = 0; row < rows; ++row) {
        // Rows are 0-based here, unlike connections. A missing key reads as an empty string, which
        // keeps both lists the same length.
        g_MimeTypes.push_back(config.Read(wxString::Format("MIMETYPE%d", row), ""));
        g_MimeApplications.push_back(config.Read(wxString::Format("MIMEAPPLICATION%d", row), ""));
    }

    ReadCleanupSettings(config);
}

void SortConnections()
{
    // The copy records each connection's old index in origin, and ReplaceConnections rebuilds
    // every list from the sorted copy.
    std::vector<ConnectionSettings> connections = CopyConnections();
    SortConnectionsByName(&connections);
    ReplaceConnections(connections);
}

std::vector<ConnectionSettings> CopyConnections()
{
    auto colors = ConnectionColorLists();
    auto bitmaps = ConnectionBitmapLists();
    // The copy is sized by the name list, relying on all lists having the same length.
    std::vector<ConnectionSettings> connections(g_ConnectionNames.size());
    for (size_t i = 0; i < connections.size(); ++i) {
        ConnectionSettings& c = connections[i];
        c.name = g_ConnectionNames[i];
        c.plugin = g_ConnectionPlugins[i];
        c.server = g_ConnectionServers[i];
        c.database = g_ConnectionDatabases[i];
        c.lastLogin = g_ConnectionLastLogins[i];
        c.singleUser = g_ConnectionSingleUser[i];
        c.customColors = g_ConnectionCustomColors[i];
        c.colorBitmap = g_ConnectionColorBitmap[i];
        for (int k = 0; k < ColorKeyCount; ++k)
            c.colors[k] = (*colors[k])[i];
        for (int k = 0; k < BitmapKeyCount; ++k)
            c.bitmaps[k] = (*bitmaps[k])[i];
        c.origin = static_cast<int>(i);
    }
    return connections;
}

void ReplaceConnections(const std::vector<ConnectionSettings>& connections)
{
    ForEachConnectionList([](auto& list) { list.clear(); });
    auto colors = ConnectionColorLists();
    auto bitmaps = ConnectionBitmapLists();
    for (const ConnectionSettings& c : connections) {
        g_ConnectionNames.push_back(c.name);
        g_ConnectionPlugins.push_back(c.plugin);
        g_ConnectionServers.push_back(c.server);
        g_ConnectionDatabases.push_back(c.database);
        g_ConnectionLastLogins.push_back(c.lastLogin);
        g_ConnectionSingleUser.push_back(c.singleUser);
        g_ConnectionCustomColors.push_back(c.customColors);
        g_ConnectionColorBitmap.push_back(c.colorBitmap);
        for (int k = 0; k < ColorKeyCount; ++k)
            colors[k]->push_back(c.colors[k]);
        for (int k = 0; k < BitmapKeyCount; ++k)
            bitmaps[k]->push_back(c.bitmaps[k]);
    }
    g_ConnectionCount = static_cast<int>(connections.size());
}

void SortConnectionsByName(std::vector<ConnectionSettings>* connections)
{
    std::stable_sort(connections->begin(), connections->end(),
                     [](const ConnectionSettings& a, const ConnectionSettings& b) {
                         // The comparison ignores case, and the sort is stable so equal names keep
                         // their order. For example, "beta", "Alpha", "alpha" become "Alpha",
                         // "alpha", "beta".
                         return a.name.CmpNoCase(b.name) < 0;
                     });
}

void StoreConnections(wxConfigBase& config)
{
    const size_t count = g_ConnectionNames.size();
    config.Write("NB_CONNECTIONS", wxString::Format("%zu", count));
    for (size_t index = 0; index < count; ++index) {
        WriteConnectionTexts(config, index);
        WriteConnectionColours(config, index);
    }
    // Keys under numbers beyond the list would come back as part of a
    // connection added later.
    std::vector<wxString> unused;
    wxString key;
    long cookie = 0;
    for (bool more = config.GetFirstEntry(key, cookie); more; more = config.GetNextEntry(key, cookie)) {
        wxString rest;
        unsigned long number = 0;
        // For example, with three connections "CON5_NAME" and "CON0_NAME" are collected while
        // "CON2_NAME" stays. "CONFIG" has no digits before any "_" and fails ToULong, and the "_"
        // test leaves a bare "CON12" alone.
        if (key.StartsWith("CON", &rest) && rest.BeforeFirst('_').ToULong(&number) &&
            rest.Contains("_") && (number == 0 || number > count))
            unused.push_back(key);
    }
    // Deletion waits until the enumeration has finished, so no entry is removed while the cookie
    // is still in use.
    for (const wxString& name : unused)
        config.DeleteEntry(name, false);
    // An absent LAST_CONNECTION is not created here. An existing one is updated to the 1-based
    // number, or removed when g_LastConnection lies outside the list.
    if (config.Exists("LAST_CONNECTION")) {
        if (g_LastConnection >= 0 && static_cast<size_t>(g_LastConnection) < count)
            config.Write("LAST_CONNECTION", wxString::Format("%d", g_LastConnection + 1));
        else
            config.DeleteEntry("LAST_CONNECTION", false);
    }
    config.Flush();
}

std::string TestAccountName()
{
    // A missing store or key gives the default, for the name and the password alike.
    return g_Config ? g_Config->Read("TEST_ACCOUNT_NAME", DefaultTestAccount).utf8_string()
                    : std::string(DefaultTestAccount);
}

std::string TestAccountPassword()
{
    return g_Config ? g_Config->Read("TEST_ACCOUNT_PASSWORD", DefaultTestAccount).utf8_string()
                    : std::string(DefaultTestAccount);
}

void SaveFileTypes()
{
    // The open store is written when there is one, so that its copy in
    // memory cannot later flush stale file types over these.
    std::unique_ptr<wxConfigBase> own;
    wxConfigBase* config = g_Config.get();
    if (!config) {
        // With no open store, a temporary one is opened here and released when the function
        // returns.
        own = OpenConfigStore(g_ProfileName);
        config = own.get();
    }
    if (!config)
        return;
    // Only rows present in both lists are written; for example, 4 types and 3 applications write 3
    // rows.
    const size_t rows = std::min(g_MimeTypes.size(), g_MimeApplications.size());
    config->Write("NB_MIMETYPES", wxString::Format("%zu", rows));
    for (size_t row = 0; row < rows; ++row) {
        config->Write(wxString::Format("MIMETYPE%zu", row), g_MimeTypes[row]);
        config->Write(wxString::Format("MIMEAPPLICATION%zu", row), g_MimeApplications[row]);
    }
    config->Flush();
}
