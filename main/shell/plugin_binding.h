// Binding the store plug-in: the program never links against it. At each
// login attempt it loads the connection's plug-in file from the plug-in
// folder and looks up its exports by name into the pointers below, through
// which every part of the program reaches the store.
//
// The plug-in's own dependencies (the embedded server library) are found
// through the plug-in's link, not through any search path the program sets.
#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

#include "lodestore.h"

// One pointer per bound export, named and typed as the export: call
// store::GetNode(...). Empty until the first binding. Written only by the
// binding, on the GUI thread before any other thread exists; read from any
// thread afterwards.
namespace store {
#define VELMORA_STORE_POINTER(name) inline name##Fn* name = nullptr;
LODESTORE_BOUND_EXPORTS(VELMORA_STORE_POINTER)
LODESTORE_OPTIONAL_EXPORTS(VELMORA_STORE_POINTER)
#undef VELMORA_STORE_POINTER
}  // namespace store

// The bound export names, in lookup order.
const std::vector<std::string>& BoundExportNames();

// The plug-in file name that path names when it is the plug-in folder
// (absolute, as g_PluginFolder holds it) followed by a bare file name: no
// "/", not "." or "..". Empty for anything else.
wxString PluginFileName(const wxString& path, const wxString& pluginFolder);

// Opens a plug-in file of the plug-in folder for good: loaded with every
// symbol resolved, and never really unloaded, since a plug-in may have
// started server threads. The handle, or null with *error saying why.
void* OpenPluginLibrary(const wxString& path, wxString* error);

// Looks up every bound and optional export in the library and sets its
// pointer; a name the library lacks leaves its pointer null. The missing
// bound names, in lookup order; a missing optional one is no fault.
std::vector<std::string> BindStoreExports(void* library);

// Sets every pointer to null.
void ClearStoreExports();

// Loads the plug-in g_PluginPath names into a new g_PluginLibrary and binds
// every export. A plug-in that cannot be loaded, is not in the plug-in
// folder or lacks exports ends the process with exit code 1 after a message
// (naming the missing exports). GUI thread.
void LoadDatabasePlugin();

// After a failed login attempt: unloads g_PluginLibrary and releases it.
void UnloadDatabasePlugin();

// Whether g_PluginLibrary holds a loaded library.
bool IsDatabasePluginLoaded();
