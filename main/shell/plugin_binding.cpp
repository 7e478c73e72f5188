/*
 * Turns the export lists of the store header's macros into code: each list expands once into
 * names, once into dlsym lookups and once into null assignments, so the three stay in step.
 * LoadDatabasePlugin drives the order: clear the pointers, check and open the file, attach the
 * handle to a fresh g_PluginLibrary, then bind. A missing export clears the pointers and unloads
 * the library before the process ends through RefusePlugin.
 */
#include "shell/plugin_binding.h"

#include <dlfcn.h>

#include <wx/dynlib.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "shell/globals.h"
#include "shell/platform/process.h"

const std::vector<std::string>& BoundExportNames()
{
    // Built once, on the first call, from the same list BindStoreExports walks, so its order is
    // the order of the missing names.
    static const std::vector<std::string> names = {
#define VELMORA_EXPORT_NAME(name) #name,
        LODESTORE_BOUND_EXPORTS(VELMORA_EXPORT_NAME)
#undef VELMORA_EXPORT_NAME
    };
    return names;
}

wxString PluginFileName(const wxString& path, const wxString& pluginFolder)
{
    // Example: with the folder /opt/app/lib/database/, the path /opt/app/lib/database/libstore.so
    // gives "libstore.so", while .../database/sub/x.so is refused for its "/"; a folder that is
    // relative or lacks the trailing "/" refuses every path.
    if (!pluginFolder.StartsWith("/") || !pluginFolder.EndsWith("/"))
        return {};
    wxString name;
    if (!path.StartsWith(pluginFolder, &name))
        return {};
    if (name.empty() || name == "." || name == ".." || name.Contains("/") ||
        name.Contains(wxString(L'\0')))
        return {};
    return name;
}

void* OpenPluginLibrary(const wxString& path, wxString* error)
{
    if (PluginFileName(path, g_PluginFolder).empty()) {
        *error = wxString::Format(_("\"%s\" is not a file of the plug-in folder \"%s\"."), path,
                                  g_PluginFolder);
        return nullptr;
    }
    // Clears any earlier error, so the dlerror after a failure reports this dlopen; RTLD_NOW makes
    // an unresolved symbol fail the open here instead of at a later call.
    dlerror();
    // RTLD_NODELETE: the embedded server's threads run in the plug-in's code,
    // so a later dlclose must never unmap it.
    void* library = dlopen(path.fn_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) {
        // dlerror may answer null, and the fallback text keeps *error from staying empty.
        const char* reason = dlerror();
        *error = reason ? wxString(reason, *wxConvFileName) : wxString(_("unknown error"));
    }
    return library;
}

std::vector<std::string> BindStoreExports(void* library)
{
    std::vector<std::string> missing;
// Each bound export is looked up by its own name and cast to its function type name##Fn; lookups
// go on after a miss, so every missing name is reported at once.
#define VELMORA_BIND_EXPORT(name)                                                                  \
    store::name = reinterpret_cast<name##Fn*>(dlsym(library, #name));                              \
    if (!store::name)                                                                              \
        missing.push_back(#name);
    LODESTORE_BOUND_EXPORTS(VELMORA_BIND_EXPORT)
#undef VELMORA_BIND_EXPORT
#define VELMORA_BIND_OPTIONAL(name) store::name = reinterpret_cast<name##Fn*>(dlsym(library, #name));
    LODESTORE_OPTIONAL_EXPORTS(VELMORA_BIND_OPTIONAL)
#undef VELMORA_BIND_OPTIONAL
    return missing;
}

void ClearStoreExports()
{
#define VELMORA_CLEAR_EXPORT(name) store::name = nullptr;
    // Both lists are cleared, so no pointer from an earlier plug-in outlives a new binding or a
    // refusal.
    LODESTORE_BOUND_EXPORTS(VELMORA_CLEAR_EXPORT)
    LODESTORE_OPTIONAL_EXPORTS(VELMORA_CLEAR_EXPORT)
#undef VELMORA_CLEAR_EXPORT
}

namespace {

[[noreturn]] void RefusePlugin(const wxString& message)
{
    wxMessageBox(message, _("Error while connecting to the database"), wxOK | wxICON_ERROR);
    // EndProcess flushes g_Config and does not return, which is why LoadDatabasePlugin needs no
    // return after its calls here.
    EndProcess(1);
}

}  // namespace

void LoadDatabasePlugin()
{
    ClearStoreExports();
    // A fresh wrapper replaces the one of any earlier login attempt.
    g_PluginLibrary = std::make_unique<wxDynamicLibrary>();
    wxString error;
    void* library = OpenPluginLibrary(g_PluginPath, &error);
    if (!library) {
        wxLogError(_("Cannot load the database plug-in \"%s\": %s"), g_PluginPath, error);
        RefusePlugin(_("Database plug-in not found"));
    }
    // The wrapper takes over the handle, so IsDatabasePluginLoaded and UnloadDatabasePlugin see
    // this library.
    g_PluginLibrary->Attach(library);
    std::vector<std::string> missing = BindStoreExports(library);
    if (missing.empty())
        return;
    // A plug-in without all its exports would crash at the first call to a
    // missing one; refuse it now, as one that cannot be loaded.
    ClearStoreExports();
    // The pointers are already null when the library goes, so none of them points into unloaded
    // code while the message box is open.
    UnloadDatabasePlugin();
    wxString names;
    for (const std::string& name : missing)
        names << (names.empty() ? "" : ", ") << name;
    RefusePlugin(wxString::Format(_("The database plug-in \"%s\" lacks these functions: %s"),
                                  g_PluginPath, names));
}

void UnloadDatabasePlugin()
{
    // With no wrapper only the reset runs.
    if (g_PluginLibrary)
        g_PluginLibrary->Unload();
    g_PluginLibrary.reset();
}

bool IsDatabasePluginLoaded() { return g_PluginLibrary && g_PluginLibrary->IsLoaded(); }
