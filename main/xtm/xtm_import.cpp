#include "xtm/xtm_import.h"

#include <algorithm>
#include <string>

#include "shell/globals.h"
#include "shell/lookup_caches.h"
#include "shell/main_window_seam.h"
#include "shell/plugin_binding.h"
#include "xtm/xtm_feeders.h"
#include "xtm/xtm_reader.h"
#include "xtm/xtm_references.h"

namespace {

void LogCounts(const XtmImport& import)
{
    import.Log("    " + std::to_string(import.topic_count) + " topics,");
    import.Log("    " + std::to_string(import.association_count) + " associations,");
    import.Log("    " + std::to_string(import.document_count) + " documents,");
    import.Log("    " + std::to_string(import.property_count) + " properties.");
}

}  // namespace

void RunXtmImport(XtmImport& import, std::string_view text)
{
    import.topic_count = import.association_count = 0;
    import.document_count = import.property_count = 0;
    if (!ParseXtmText(import, text)) {
        FreeXtmRecords(import);
        return;
    }
    import.Log("Calculating dependencies between objects");
    ResolveXtmDependencies(import);
    LogXtmUndefinedIds(import);
    LogXtmOutsideReferences(import);
    import.Log("Feeding the Topic Map into the Database");
    // A full disk the store told of before is not this import's to report.
    if (store::WasDiskFull)
        store::WasDiskFull();
    // Where the plug-in can, the store commits the writes of a few hundred
    // topics or associations at once, not once for every call; each call
    // still stores whole or not at all.
    OpenXtmBatch(import);
    FeedXtmTopics(import);
    // Also after a write refused for lack of room: what was stored before
    // it is kept.
    const bool kept = CommitXtmBatch(import);
    if (kept && import.disk_full)
        LogXtmWritesLeft(import);
    import.Log("Cleaning up memory");
    FreeXtmRecords(import);

    if (!kept || import.disk_full) {
        // The roles and types the import named are in the caches too; the
        // store took back or refused some of them.
        FillLookupCaches();
        const std::string stopped =
            import.disk_full ? "The import stopped: the disk holding the repository is full; "
                             : "The import stopped: ";
        if (kept) {
            LogCounts(import);
            import.Log(stopped + "what is counted above stays stored");
        } else if (import.batch_committed) {
            import.Log(stopped + "its last writes could not be stored, those stored before "
                                 "them stay");
        } else {
            import.Log(import.disk_full ? stopped + "the repository is left as it was"
                                        : "The import could not be stored: the repository is "
                                          "left as it was");
        }
        return;
    }
    // Scopes the import made are offered at once.
    g_ScopeIds.clear();
    g_ScopeNames.clear();
    store::FillBuffer(NodeIdScopeClass, &g_ScopeIds, &g_ScopeNames, g_CurrentUserId, g_GroupsSql,
                      g_IsAdmin);

    LogCounts(import);
    import.Log("XTM Import successfully completed");
}

void ImportXtm(std::string_view text, std::vector<int64_t> scopes, XtmLogCallback log,
               int64_t owner, int64_t group, const char* rights)
{
    XtmImport import;
    import.owner = owner;
    import.group = group;
    import.rights = rights && *rights ? rights : "wr-";
    import.log = log;
    // An id of 0 is no scope: it must never reach the store as one.
    std::erase(scopes, 0);
    import.chosen_scopes = std::move(scopes);
    // New objects are made in the first chosen scope; the main window's
    // filter itself is left as it is.
    import.scope_filter =
        import.chosen_scopes.empty() ? CurrentScopeFilter() : import.chosen_scopes.front();
    RunXtmImport(import, text);
}
