/*
 * Defines and initialises the process-wide state declared in globals.h: start-up flags and event
 * types, the store with its per-connection lists, the login and session values, cached repository
 * records, history and shortcuts, folders, clean-up settings and upload bookkeeping. Everything
 * starts empty, zero, null or false except the values set below.
 */
#include "shell/globals.h"

#include <wx/config.h>
#include <wx/dynlib.h>

bool g_StartingUp = true;
MyFrame* g_MainFrame = nullptr;
wxLocale** g_AppLocale = nullptr;
int g_DefaultCharHeight = 0;
// Copied from kSchemaVersion; the connection test sends it as the version the plug-in should find.
const std::string g_ClientVersion = kSchemaVersion;
wxString g_ProfileName;

wxDEFINE_EVENT(g_EventTypeRefreshProperties, wxCommandEvent);
wxDEFINE_EVENT(g_EventTypeRestoreWindows, wxCommandEvent);
wxDEFINE_EVENT(g_EventTypeUploadsFinished, wxCommandEvent);

// Null here; nothing in this file creates them.
wxCommandEvent* g_RefreshTopicEvent = nullptr;
wxCommandEvent* g_LanguageChangedEvent = nullptr;
wxCommandEvent* g_UploadsFinishedEvent = nullptr;
wxCommandEvent* g_RefreshPropertiesEvent = nullptr;
wxCommandEvent* g_RestoreWindowsEvent = nullptr;

std::vector<SearchDlgClass*> g_SearchWindows;

// No plug-in is bound at start; the connections dialog's test loads one apart without using this.
std::unique_ptr<wxDynamicLibrary> g_PluginLibrary;
wxString g_PluginPath;

// Null until InitConfiguration opens the store; the dialog's OK opens a store of its own while it
// is null.
std::unique_ptr<wxConfigBase> g_Config;
int g_ConnectionCount = 0;
// Starts at the first connection; the dialog's OK sets it to -1 when its connection is deleted.
int g_LastConnection = 0;

// Parallel lists: entry i of each one belongs to the same connection.
std::vector<wxString> g_ConnectionNames;
std::vector<wxString> g_ConnectionPlugins;
std::vector<wxString> g_ConnectionServers;
std::vector<wxString> g_ConnectionDatabases;
std::vector<wxString> g_ConnectionLastLogins;
std::vector<bool> g_ConnectionSingleUser;
std::vector<bool> g_ConnectionCustomColors;
std::vector<bool> g_ConnectionColorBitmap;

// Seven families of red, green and blue lists, 21 in all, with six image lists below; panels hold
// pointers into their entries, so these lists must not be resized while a panel paints.
std::vector<int> g_LabelsColorRed, g_LabelsColorGreen, g_LabelsColorBlue;
std::vector<int> g_HeaderColorRed, g_HeaderColorGreen, g_HeaderColorBlue;
std::vector<int> g_ClassesColorRed, g_ClassesColorGreen, g_ClassesColorBlue;
std::vector<int> g_InstancesColorRed, g_InstancesColorGreen, g_InstancesColorBlue;
std::vector<int> g_AssociationsColorRed, g_AssociationsColorGreen, g_AssociationsColorBlue;
std::vector<int> g_NotesColorRed, g_NotesColorGreen, g_NotesColorBlue;
std::vector<int> g_DefaultColorRed, g_DefaultColorGreen, g_DefaultColorBlue;
std::vector<wxString> g_HeaderBitmaps, g_ClassesBitmaps, g_InstancesBitmaps, g_AssociationsBitmaps,
    g_NotesBitmaps, g_DefaultBitmaps;

std::vector<wxString> g_MimeTypes;
std::vector<wxString> g_MimeApplications;

int g_TmpFilesCleanupType = TmpFilesCleanupNone;
std::array<int, 3> g_TmpFilesCleanupLimits = {0, 0, 0};
// Constant-initialised, before any code runs, and never torn down early: a
// detached thread may hold it to the end of the process.
std::mutex g_TmpFilesCleanupMutex;

DlgLogin* g_LoginDialog = nullptr;
// The index into the lists above of the connection chosen at login; background panels read the
// entries at this index.
int g_ConnectionIndex = 0;
bool g_SingleUser = false;
wxString g_DatabaseName;
std::string g_ServerAddress;
std::string g_LastLoginName;
std::string g_UserName;
std::string g_LoginPassword;
// Passed by address to every TestConnection call made through TestStoreConnection.
std::string g_PasswordPrefix;
int64_t g_CurrentUserId = 0;
bool g_IsAdmin = false;
std::string g_GroupsSql;
std::vector<int64_t> g_UserGroupIds;
int64_t g_MainGroupId = 0;
std::string g_UserLanguage;
std::string g_Perspective;
bool g_CanCreateScopes = false;
bool g_CanCreateAssocTypes = false;
bool g_CanCreateRoles = false;
int64_t g_MaxAllowedPacket = 0;
int64_t g_CurrentTopicId = 0;
std::vector<WindowLayout> g_WindowLayouts;

std::vector<int64_t> g_RoleIds;
std::vector<std::string> g_RoleNames;
std::vector<int64_t> g_AssocTypeIds;
std::vector<std::string> g_AssocTypeNames;
std::vector<int64_t> g_ScopeIds;
std::vector<std::string> g_ScopeNames;
std::vector<int> g_ClassLevels;
std::vector<int64_t> g_ClassIds;
std::vector<std::string> g_ClassNames;
std::vector<bool> g_ClassNoteInheritable;
std::vector<ConstraintRecord> g_Constraints;
std::vector<int64_t> g_UserIds;
std::vector<std::string> g_UserNames;
std::vector<bool> g_UserAdminFlags;
std::vector<int64_t> g_GroupIds;
std::vector<std::string> g_GroupNames;

std::vector<int64_t> g_HistoryTopicIds;
std::vector<int64_t> g_HistoryScopeIds;
std::vector<std::string> g_HistoryTitles;
int g_HistoryPosition = 0;
std::vector<int64_t> g_ShortcutTopicIds;
std::vector<int64_t> g_ShortcutScopeIds;
std::vector<std::string> g_ShortcutTitles;
std::vector<int64_t> g_ShortcutGroupScopeIds;
std::vector<bool> g_ShortcutGroupExpanded;

wxString g_RootFolder;
wxString g_PluginFolder;
wxString g_BitmapsFolder;
wxString g_LocaleFolder;
wxString g_DocsFolder;
// Where programs live on this platform; a library of plug-ins is ".so".
wxString g_ProgramFilesFolder = L"/usr/bin";
// Compared with the text after a file name's last dot, so it carries no dot.
wxString g_PluginExtension = L"so";
// Set by the connections dialog to the background image of the bitmaps folder.
wxString g_ConfigBackground;
wxString g_LastBitmapFolder;
// Relative to the working directory until changed.
wxString g_UploadFolder = L".";
wxString g_XtmImportFolder = L".";
wxString g_XtmExportFolder = L".";
wxString g_ImageFolder;
wxString g_ReportImageFolder;
wxString g_SaveIntoFolder;
wxString g_CheckInFolder;

// Made as g_TmpFilesCleanupMutex is.
std::mutex g_UploadMutex;
std::vector<std::string> g_UploadPaths;
std::vector<std::string> g_UploadNames;
std::vector<int64_t> g_UploadTopicIds;
std::vector<int64_t> g_UploadStatusCodes;
std::vector<int64_t> g_UploadStatusSizes;
std::vector<std::string> g_UploadStatusNames;
std::vector<int64_t> g_UploadedTopicIds;
std::vector<int64_t> g_UploadedDocIds;
std::vector<int64_t> g_UploadedSizes;
std::vector<int64_t> g_UploadedGroupIds;
std::vector<int64_t> g_UploadedOwnerIds;
std::vector<std::string> g_UploadedOwnerNames;
std::vector<std::string> g_UploadedTitles;
std::vector<std::string> g_UploadedRights;
std::vector<std::string> g_UploadedCreationDates;
std::vector<std::string> g_UploadedModifDates;
