/*
 * Shared steps for creating a topic by name: escaping the name for the store, asking what to do
 * when the name exists, checking write rights, and calling the plug-in's NewNode with the session
 * globals. CreateTopicNamed either forces a new topic or takes the existing one. It gives that
 * existing topic the template, class and scopes only when MayModifyTopic allows it.
 */
#include "shell/topic_creation.h"

#include <wx/msgdlg.h>

#include <algorithm>
#include <vector>

#include "shell/globals.h"
#include "shell/main_window_seam.h"
#include "shell/plugin_binding.h"
#include "shell/rights.h"
#include "shell/timestamp.h"
#include "shell/topic_tree.h"

std::vector<int64_t> StorableScopes(std::vector<int64_t> scopes)
{
    // Removes every 0, not only the first.
    scopes.erase(std::remove(scopes.begin(), scopes.end(), int64_t{0}), scopes.end());
    return scopes;
}

void SayTopicNotCreated(wxWindow* parent)
{
    wxMessageBox(_("The topic could not be created."), _("Error"), wxOK | wxICON_ERROR, parent);
}

namespace {

int64_t CallNewNode(const std::string& escapedName, bool alwaysCreate, int64_t owner,
                    int64_t group, const char* rights, int64_t noteTemplate, int64_t classId,
                    std::vector<int64_t> scopes)
{
    MainWindowServices* mainWindow = MainWindow();
    // A result of 0 means failure, as when the plug-in lacks NewNode or there is no main window.
    if (!store::NewNode || !mainWindow)
        return 0;
    return store::NewNode(owner, group, rights, escapedName.c_str(), CurrentScopeFilter(),
                          mainWindow->ShownTopic(), alwaysCreate, noteTemplate, classId,
                          std::move(scopes), &g_RoleIds, &g_RoleNames, g_GroupsSql, g_IsAdmin,
                          &g_ScopeIds, &g_ScopeNames, &g_AssocTypeIds, &g_AssocTypeNames,
                          MakeTimestamp);
}

}  // namespace

std::string EscapedTopicName(const wxString& name)
{
    const wxScopedCharBuffer utf8 = name.utf8_str();
    const size_t length = utf8.length();
    // Every byte may double, and the escape ends with a NUL.
    std::vector<char> buffer(2 * length + 1, '\0');
    std::copy(utf8.data(), utf8.data() + length, buffer.begin());
    // Without store::Mysql_Real_Escape, the bytes are returned as they were copied.
    if (store::Mysql_Real_Escape)
        store::Mysql_Real_Escape(buffer.data(), static_cast<int>(length));
    // The copy stops at the first NUL, which the zero-filled buffer supplies right after the
    // escaped text.
    return std::string(buffer.data());
}

bool MayModifyTopic(int64_t topicId)
{
    // An administrator may modify any topic, so the store is not read.
    if (g_IsAdmin)
        return true;
    if (!store::GetNode)
        return false;
    TopicRecord record;
    std::string note;
    const bool read = store::GetNode(topicId, &record, 0, &note, &g_RoleIds, &g_RoleNames,
                                     g_CurrentUserId, g_GroupsSql, g_IsAdmin, 0) == TopicRead;
    const bool mayWrite =
        read && CheckRights(record.user_id, record.group_id, record.rights) == AccessWrite;
    // Called on every path after GetNode, whether the topic was read or not.
    FreeTopicTree(&record, false);
    return mayWrite;
}

ExistingName AskAboutExistingName(const std::string& escapedName, const wxString& question,
                                  wxWindow* parent)
{
    // When the check is missing or answers zero or less, no question is asked.
    if (!store::CheckNodeExistenceByName ||
        store::CheckNodeExistenceByName(g_CurrentUserId, g_MainGroupId, escapedName.c_str(),
                                        g_GroupsSql, g_IsAdmin) <= 0)
        return ExistingName::None;
    switch (wxMessageBox(question, _("A topic with this name already exists"),
                         wxYES_NO | wxCANCEL | wxICON_QUESTION, parent)) {
    case wxYES:
        return ExistingName::Reuse;
    case wxNO:
        return ExistingName::MakeAnother;
    // Any other answer, such as Cancel, gives Cancelled.
    default:
        return ExistingName::Cancelled;
    }
}

CreatedTopic CreateTopicNamed(const std::string& escapedName, bool reuse, int64_t owner,
                              int64_t group, const char* rights, int64_t noteTemplate,
                              int64_t classId, std::vector<int64_t> scopes)
{
    scopes = StorableScopes(std::move(scopes));
    // "None" in the template list is -1.
    noteTemplate = std::max<int64_t>(noteTemplate, 0);
    CreatedTopic created;
    if (!reuse) {
        // alwaysCreate is true here, so a new topic is made even when the name already exists.
        created.id = CallNewNode(escapedName, true, owner, group, rights, noteTemplate, classId,
                                 scopes);
        created.made = created.writable = created.id != 0;
        return created;
    }
    // The topic of that name, taken as it is; only then given what the
    // dialog chose, when the user may change it.
    created.id = CallNewNode(escapedName, false, owner, group, rights, 0, 0, {});
    if (created.id == 0)
        return created;
    created.writable = MayModifyTopic(created.id);
    // The second call happens only when there is something to give. It passes alwaysCreate false
    // again, like the first call.
    if (created.writable && (noteTemplate != 0 || classId != 0 || !scopes.empty()))
        created.id = CallNewNode(escapedName, false, owner, group, rights, noteTemplate, classId,
                                 scopes);
    return created;
}

