// The process-wide state of the program's one login: login state, lookup
// caches, history and shortcuts, connection settings, folders, window
// layouts, the upload queue and the handles of the main window and of the
// store plug-in.
//
// Ownership and threads: the GUI thread reads and writes all of it. The
// login fills the login state once, before any other thread exists; after
// that only the functions of login_state.h change it. The upload thread
// reads the login state and touches the upload lists only while holding
// g_UploadMutex (through UploadLock); the clean-up thread reads the two
// clean-up settings only while holding g_TmpFilesCleanupMutex (through
// CleanupSettingsLock), and every later writer of them holds it too. Both
// mutexes exist for the whole process.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lodestore.h"

class DlgLogin;
class MyFrame;
class SearchDlgClass;
class wxConfigBase;
class wxDynamicLibrary;
class wxLocale;

// ---------------------------------------------------------------------------
// Start-up and application.

extern bool g_StartingUp;  // true until start-up has built the main window
extern MyFrame* g_MainFrame;
extern wxLocale** g_AppLocale;  // the application's locale member, after login
extern int g_DefaultCharHeight;  // pixels: the height of a default push button
extern const std::string g_ClientVersion;  // the database version this program expects
extern wxString g_ProfileName;  // the configuration profile

// The program's own event types and the ids their events carry.
wxDECLARE_EVENT(g_EventTypeRefreshProperties, wxCommandEvent);
wxDECLARE_EVENT(g_EventTypeRestoreWindows, wxCommandEvent);
wxDECLARE_EVENT(g_EventTypeUploadsFinished, wxCommandEvent);
inline constexpr int EventRefreshProperties = 20000;
inline constexpr int EventRestoreWindows = 20001;
inline constexpr int EventUploadsFinished = 20005;

// Ready-made events, built once by start-up and posted (as copies) to the
// main window.
extern wxCommandEvent* g_RefreshTopicEvent;
extern wxCommandEvent* g_LanguageChangedEvent;
extern wxCommandEvent* g_UploadsFinishedEvent;
extern wxCommandEvent* g_RefreshPropertiesEvent;
extern wxCommandEvent* g_RestoreWindowsEvent;

// The open search windows; a closed window leaves a null entry.
extern std::vector<SearchDlgClass*> g_SearchWindows;

// ---------------------------------------------------------------------------
// Store plug-in binding (the pointer table itself is in plugin_binding.h).

// The library of the current binding; empty, or unloaded, after a failed
// attempt.
extern std::unique_ptr<wxDynamicLibrary> g_PluginLibrary;
// The plug-in file to load: the plug-in folder followed by a bare file name.
extern wxString g_PluginPath;

// ---------------------------------------------------------------------------
// Configuration. The per-connection lists are parallel: one entry per
// connection, in configuration order, index = connection number - 1.

// The open configuration store during start-up and login; later writers open
// their own and put it here while they write.
extern std::unique_ptr<wxConfigBase> g_Config;
extern int g_ConnectionCount;
extern int g_LastConnection;  // 0-based connection to preselect, -1 for none

extern std::vector<wxString> g_ConnectionNames;
extern std::vector<wxString> g_ConnectionPlugins;  // plug-in folder + file name
extern std::vector<wxString> g_ConnectionServers;
extern std::vector<wxString> g_ConnectionDatabases;
extern std::vector<wxString> g_ConnectionLastLogins;
extern std::vector<bool> g_ConnectionSingleUser;
extern std::vector<bool> g_ConnectionCustomColors;
extern std::vector<bool> g_ConnectionColorBitmap;

// Background colour components (0 to 255) and images, per window family.
extern std::vector<int> g_LabelsColorRed, g_LabelsColorGreen, g_LabelsColorBlue;
extern std::vector<int> g_HeaderColorRed, g_HeaderColorGreen, g_HeaderColorBlue;
extern std::vector<int> g_ClassesColorRed, g_ClassesColorGreen, g_ClassesColorBlue;
extern std::vector<int> g_InstancesColorRed, g_InstancesColorGreen, g_InstancesColorBlue;
extern std::vector<int> g_AssociationsColorRed, g_AssociationsColorGreen, g_AssociationsColorBlue;
extern std::vector<int> g_NotesColorRed, g_NotesColorGreen, g_NotesColorBlue;
extern std::vector<int> g_DefaultColorRed, g_DefaultColorGreen, g_DefaultColorBlue;
extern std::vector<wxString> g_HeaderBitmaps, g_ClassesBitmaps, g_InstancesBitmaps,
    g_AssociationsBitmaps, g_NotesBitmaps, g_DefaultBitmaps;

// The key suffixes of the colour and image settings, in the order every
// reader and writer walks them: 21 colour components (family by family, red,
// green, blue), then the six images.
inline constexpr int ColorKeyCount = 21;
inline constexpr int BitmapKeyCount = 6;
// clang-format off
inline constexpr std::array<const char*, ColorKeyCount + BitmapKeyCount> g_ColorKeyNames = {
    "LABELSCOLOR_RED",       "LABELSCOLOR_GREEN",       "LABELSCOLOR_BLUE",
    "HEADERCOLOR_RED",       "HEADERCOLOR_GREEN",       "HEADERCOLOR_BLUE",
    "CLASSESCOLOR_RED",      "CLASSESCOLOR_GREEN",      "CLASSESCOLOR_BLUE",
    "INSTANCESCOLOR_RED",    "INSTANCESCOLOR_GREEN",    "INSTANCESCOLOR_BLUE",
    "ASSOCIATIONSCOLOR_RED", "ASSOCIATIONSCOLOR_GREEN", "ASSOCIATIONSCOLOR_BLUE",
    "NOTESCOLOR_RED",        "NOTESCOLOR_GREEN",        "NOTESCOLOR_BLUE",
    "DEFAULTCOLOR_RED",      "DEFAULTCOLOR_GREEN",      "DEFAULTCOLOR_BLUE",
    "HEADERBITMAP",          "CLASSESBITMAP",           "INSTANCESBITMAP",
    "ASSOCIATIONSBITMAP",    "NOTESBITMAP",             "DEFAULTBITMAP",
};
// clang-format on

// File types and the applications that open them, parallel.
extern std::vector<wxString> g_MimeTypes;
extern std::vector<wxString> g_MimeApplications;

// Clean-up of the temporary folder: 0 none, 1 by folder size, 2 by file age;
// the limits are indexed by type ([1] megabytes, [2] days).
inline constexpr int TmpFilesCleanupNone = 0;
inline constexpr int TmpFilesCleanupBySize = 1;
inline constexpr int TmpFilesCleanupByAge = 2;
extern int g_TmpFilesCleanupType;
extern std::array<int, 3> g_TmpFilesCleanupLimits;
extern std::mutex g_TmpFilesCleanupMutex;  // guards the two settings above

// Holds g_TmpFilesCleanupMutex for its scope: every read and write of the
// clean-up settings after start-up.
class CleanupSettingsLock {
public:
    CleanupSettingsLock() : m_lock(g_TmpFilesCleanupMutex) {}

private:
    std::lock_guard<std::mutex> m_lock;
};

// ---------------------------------------------------------------------------
// Login state.

extern DlgLogin* g_LoginDialog;
extern int g_ConnectionIndex;  // the connection chosen at login
extern bool g_SingleUser;
extern wxString g_DatabaseName;  // lower case on single-user connections
extern std::string g_ServerAddress;
extern std::string g_LastLoginName;
extern std::string g_UserName;
extern std::string g_LoginPassword;
extern std::string g_PasswordPrefix;  // stays empty
extern int64_t g_CurrentUserId;
extern bool g_IsAdmin;
extern std::string g_GroupsSql;  // "(" group ids joined by "," ") "
extern std::vector<int64_t> g_UserGroupIds;
extern int64_t g_MainGroupId;
extern std::string g_UserLanguage;
extern std::string g_Perspective;  // the stored pane layout
extern bool g_CanCreateScopes;
extern bool g_CanCreateAssocTypes;
extern bool g_CanCreateRoles;
extern int64_t g_MaxAllowedPacket;
extern int64_t g_CurrentTopicId;
extern std::vector<WindowLayout> g_WindowLayouts;

// ---------------------------------------------------------------------------
// Lookup caches, parallel per group; the plug-in refills them in place.

extern std::vector<int64_t> g_RoleIds;
extern std::vector<std::string> g_RoleNames;
extern std::vector<int64_t> g_AssocTypeIds;
extern std::vector<std::string> g_AssocTypeNames;
extern std::vector<int64_t> g_ScopeIds;
extern std::vector<std::string> g_ScopeNames;
// The class tree depth-first, with each class's level and whether its note
// is a template.
extern std::vector<int> g_ClassLevels;
extern std::vector<int64_t> g_ClassIds;
extern std::vector<std::string> g_ClassNames;
extern std::vector<bool> g_ClassNoteInheritable;
extern std::vector<ConstraintRecord> g_Constraints;
// The user cache, filled on first use (GetUserNameById).
extern std::vector<int64_t> g_UserIds;
extern std::vector<std::string> g_UserNames;
extern std::vector<bool> g_UserAdminFlags;
extern std::vector<int64_t> g_GroupIds;
extern std::vector<std::string> g_GroupNames;

// ---------------------------------------------------------------------------
// History and shortcuts.

extern std::vector<int64_t> g_HistoryTopicIds;
extern std::vector<int64_t> g_HistoryScopeIds;  // the scope filter at the visit
extern std::vector<std::string> g_HistoryTitles;
extern int g_HistoryPosition;
extern std::vector<int64_t> g_ShortcutTopicIds;
extern std::vector<int64_t> g_ShortcutScopeIds;  // 0: any scope
extern std::vector<std::string> g_ShortcutTitles;
extern std::vector<int64_t> g_ShortcutGroupScopeIds;
extern std::vector<bool> g_ShortcutGroupExpanded;

// ---------------------------------------------------------------------------
// Folders (with a trailing "/" where they are prefixes of file names).

extern wxString g_RootFolder;  // the installation root
extern wxString g_PluginFolder;  // root + "lib/database/"
extern wxString g_BitmapsFolder;  // root + "bitmaps/"
extern wxString g_LocaleFolder;  // the translation catalogs, beside the program
extern wxString g_DocsFolder;  // home + "/velmora.docs"
extern wxString g_ProgramFilesFolder;  // where the application chooser starts
extern wxString g_PluginExtension;  // the extension of plug-in files
extern wxString g_ConfigBackground;
extern wxString g_LastBitmapFolder;
extern wxString g_UploadFolder;
extern wxString g_XtmImportFolder;
extern wxString g_XtmExportFolder;
// The last folders of the other choosers; empty until one is chosen.
extern wxString g_ImageFolder;
extern wxString g_ReportImageFolder;
extern wxString g_SaveIntoFolder;
extern wxString g_CheckInFolder;

// ---------------------------------------------------------------------------
// Upload queue and results, all guarded by g_UploadMutex.

extern std::mutex g_UploadMutex;

// Holds g_UploadMutex for its scope: every read and write of the queue and
// result lists below (and of the upload thread's own state) once the main
// window exists. Held for a few list operations, never across a file read,
// a plug-in call or a dialog.
class UploadLock {
public:
    UploadLock() : m_lock(g_UploadMutex) {}

private:
    std::lock_guard<std::mutex> m_lock;
};

// The queue, parallel: full path, document title, topic.
extern std::vector<std::string> g_UploadPaths;
extern std::vector<std::string> g_UploadNames;
extern std::vector<int64_t> g_UploadTopicIds;
// One entry per processed file, parallel.
extern std::vector<int64_t> g_UploadStatusCodes;
extern std::vector<int64_t> g_UploadStatusSizes;
extern std::vector<std::string> g_UploadStatusNames;
// One entry per uploaded document, parallel.
extern std::vector<int64_t> g_UploadedTopicIds;
extern std::vector<int64_t> g_UploadedDocIds;
extern std::vector<int64_t> g_UploadedSizes;
extern std::vector<int64_t> g_UploadedGroupIds;
extern std::vector<int64_t> g_UploadedOwnerIds;
extern std::vector<std::string> g_UploadedOwnerNames;
extern std::vector<std::string> g_UploadedTitles;
extern std::vector<std::string> g_UploadedRights;
extern std::vector<std::string> g_UploadedCreationDates;
extern std::vector<std::string> g_UploadedModifDates;
