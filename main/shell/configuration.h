// The configuration store at start-up: the connections with their colours
// and background images, the file types and the clean-up settings, kept
// under the profile name (g_ProfileName) and read into the process-wide
// lists of globals.h. GUI thread only.
//
// Keys lie flat. Per connection (numbered from 1): "CON<n>_" + NAME, DBTYPE
// (the plug-in's bare file name), ADRSRV, DBNAME, LASTLOGIN (texts),
// DEFAULTSYSTEMCOLORS_CUSTOMIZE and COLOR_BITMAP (0 or 1), the 27 suffixes of
// g_ColorKeyNames (colour components, then image files), and the legacy
// BACKGROUNDCOLOUR_RED/_GREEN/_BLUE, read only when
// DEFAULTSYSTEMCOLORS_CUSTOMIZE is absent. Global: NB_CONNECTIONS and
// LAST_CONNECTION (1-based) as decimal text, NB_MIMETYPES with the rows
// MIMETYPE<k> and MIMEAPPLICATION<k> (from 0), TmpFilesCleanupType and
// TmpFilesCleanupLimit.
#pragma once

#include <wx/string.h>

#include <array>
#include <string>
#include <vector>

#include "shell/globals.h"

class wxConfigBase;

// The in-process plug-in: a connection whose plug-in file name begins with
// this (exact case) is single-user.
inline constexpr const char* InProcessPluginName = "Lodestore";
inline constexpr const char* DefaultPluginFile = "Lodestore.so";

// Opens the store of g_ProfileName into g_Config and reads it; on the very
// first run (no NB_CONNECTIONS) writes one default connection instead. False
// only when the profile name is refused (it holds "/" or "..").
bool InitConfiguration();

// Reads every connection, the file types and the clean-up settings from
// g_Config into the lists, replacing what they held.
void ReadConfiguration();

// Orders the connections by name without regard to case, stably, each
// connection keeping all its values.
void SortConnections();

// One connection with every value the lists keep of it: a working copy that
// the connections dialog edits and puts back as a whole.
struct ConnectionSettings {
    wxString name;
    wxString plugin;  // plug-in folder + file name
    wxString server;
    wxString database;
    wxString lastLogin;
    bool singleUser = false;
    bool customColors = false;
    bool colorBitmap = false;
    std::array<int, ColorKeyCount> colors{};  // in the order of g_ColorKeyNames
    std::array<wxString, BitmapKeyCount> bitmaps;
    int origin = -1;  // its index in the lists when copied; -1 for a new one
};

// The connections of the lists, in their order.
std::vector<ConnectionSettings> CopyConnections();
// Makes the lists (and g_ConnectionCount) hold exactly these connections.
void ReplaceConnections(const std::vector<ConnectionSettings>& connections);
// Orders by name without regard to case, stably.
void SortConnectionsByName(std::vector<ConnectionSettings>* connections);

// Rewrites every connection in the store from the lists, under its number
// there: NB_CONNECTIONS and all keys of each connection. Keys of numbers no
// longer in use are removed; LAST_CONNECTION, when stored, becomes
// g_LastConnection + 1, or goes when that is -1. Flushes.
void StoreConnections(wxConfigBase& config);

// The account that connection tests log in with before the user's own:
// settings TEST_ACCOUNT_NAME and TEST_ACCOUNT_PASSWORD of g_Config, both
// "quandrilpox" unless set.
std::string TestAccountName();
std::string TestAccountPassword();

// Appends value to each of the 21 colour lists and an empty text to each of
// the six image lists.
void SetDefaultConnectionColours(int value);

// The colour lists in the order of g_ColorKeyNames' first 21 entries, and
// the image lists in the order of its last six.
std::array<std::vector<int>*, ColorKeyCount> ConnectionColorLists();
std::array<std::vector<wxString>*, BitmapKeyCount> ConnectionBitmapLists();

// Write the keys of connection index (0-based) from the lists: its five
// texts (DBTYPE as the plug-in's bare file name), and its two flags with its
// colours and images. The caller flushes.
void WriteConnectionTexts(wxConfigBase& config, size_t index);
void WriteConnectionColours(wxConfigBase& config, size_t index);

// Whether a plug-in file name names the in-process plug-in.
bool IsSingleUserPlugin(const wxString& pluginFileName);

// Writes g_MimeTypes and g_MimeApplications as the file-type keys, into the
// open store or, without one, a store of the program's profile opened for
// the purpose, and flushes it.
void SaveFileTypes();
